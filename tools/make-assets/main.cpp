// make-assets OUTDIR NAMES_FILE
// make-assets --icons OUTDIR
// Draws every picture and synthesises every sound of the game into OUTDIR
// (PNG and WAV files named by the game's base names; pictures shown much larger or
// smaller than their size also get a copy at the shown resolution in OUTDIR/drawn), writes
// OUTDIR/manifest.txt, and fails when what it makes differs from NAMES_FILE.
// With --icons it draws the program's icon as OUTDIR/hicolor/NxN/apps/xalvor.png.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "Draw.h"

namespace fs = std::filesystem;
using namespace assets;

namespace {

// The surface is p.width·factor by p.height·factor rounded, with at least one pixel per side, and
// cairo_scale lets paint keep drawing in picture units. For 100×40 at 2.5 that gives 250×100 and a
// scale of 2.5. Only the PNG write can make it return false.
bool writePng(const Picture& p, double factor, const fs::path& file) {
  const int w = std::max(1, static_cast<int>(std::lround(p.width * factor)));
  const int h = std::max(1, static_cast<int>(std::lround(p.height * factor)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  // The scale comes from the rounded size, so each axis can differ slightly from factor.
  cairo_scale(cr, static_cast<double>(w) / p.width, static_cast<double>(h) / p.height);
  p.paint(cr, p.width, p.height);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

// Little-endian, low byte first, as the RIFF format requires.
void put16(std::ofstream& out, uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  out.write(b, 2);
}
void put32(std::ofstream& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v & 0xffff));
  put16(out, static_cast<uint16_t>(v >> 16));
}

bool writeWav(const Sound& s, const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  // Two bytes per 16-bit sample.
  const uint32_t bytes = static_cast<uint32_t>(s.samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size counts everything after this field: the 36 header bytes still to come plus the
  // data.
  put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kSampleRate);
  // Byte rate is samples per second times two bytes; the next fields are block alignment (2) and
  // bits per sample (16).
  put32(out, kSampleRate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, bytes);
  for (float v : s.samples) {
    // Mixed tones can exceed ±1, so values are clamped first, then scaled by 32000 to stay under
    // 32767. For example, 0.5 becomes 16000 and -1 becomes -32000, stored in two's complement.
    const float c = std::fmax(-1.0f, std::fmin(1.0f, v));
    put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32000.0f))));
  }
  return static_cast<bool>(out);
}

// Base names listed in the names file (comments and blank lines skipped).
std::set<std::string> listedNames(const fs::path& file, std::set<std::string>& full) {
  std::set<std::string> names;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // full keeps each line as written and names keeps only its stem, so "a/Beep11.wav" yields
    // "Beep11"; lines with the same stem collapse into one name.
    full.insert(line);
    names.insert(fs::path(line).stem().string());
  }
  return names;
}

int writeIcons(const fs::path& outDir) {
  // Writes one PNG per size, painted directly at that pixel size, and stops with status 1 at the
  // first failure. A folder that could not be created shows up as a failed write.
  for (int size : kIconSizes) {
    const std::string edge = std::to_string(size);
    const fs::path folder = outDir / "hicolor" / (edge + "x" + edge) / "apps";
    std::error_code ec;
    fs::create_directories(folder, ec);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    paintIcon(cr, size);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, (folder / "xalvor.png").c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) {
      std::cerr << "make-assets: could not write the icon into " << folder << '\n';
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // --icons is tested before the argument count, so "--icons DIR" never reaches the names-file
  // path.
  if (argc == 3 && std::string(argv[1]) == "--icons") return writeIcons(argv[2]);
  if (argc != 3) {
    std::cerr << "usage: make-assets OUTDIR NAMES_FILE | make-assets --icons OUTDIR\n";
    return 2;
  }
  const fs::path outDir = argv[1];
  std::set<std::string> fullNames;
  const std::set<std::string> wanted = listedNames(argv[2], fullNames);
  // An unreadable names file also ends up here, since it yields no lines.
  if (wanted.empty()) {
    std::cerr << "make-assets: no names in " << argv[2] << '\n';
    return 1;
  }

  std::vector<Picture> pictures = gamePictures();
  for (auto list : {menuPictures(), flagPictures()})
    pictures.insert(pictures.end(), list.begin(), list.end());
  const std::vector<Sound> sounds = allSounds();

  std::set<std::string> made;
  for (const auto& p : pictures) made.insert(p.name);
  for (const auto& s : sounds) made.insert(s.name);
  // Mismatches in both directions are all reported before returning 1, and nothing is written in
  // that case.
  bool same = true;
  for (const auto& n : wanted)
    if (!made.count(n)) {
      std::cerr << "make-assets: nothing makes the listed resource " << n << '\n';
      same = false;
    }
  for (const auto& n : made)
    if (!wanted.count(n)) {
      std::cerr << "make-assets: " << n << " is made but not listed in " << argv[2] << '\n';
      same = false;
    }
  if (!same) return 1;

  std::error_code ec;
  // ec is reused and later overwritten by the rename, so only the rename's outcome reaches the
  // final check.
  fs::remove_all(outDir / "hd", ec);
  fs::create_directories(outDir / "drawn", ec);
  // The manifest goes to a temporary file that is renamed only at the end, so manifest.txt appears
  // only once complete.
  std::ofstream manifest(outDir / "manifest.txt.tmp");
  manifest << "# name the game uses -> file that serves it\n";
  bool ok = true;
  for (const auto& p : pictures) {
    const fs::path file = outDir / (p.name + ".png");
    // The call comes before && ok so every file is still attempted after a failure.
    ok = writePng(p, 1, file) && ok;
    if (p.drawScale > 0) ok = writePng(p, p.drawScale, outDir / "drawn" / (p.name + ".png")) && ok;
  }
  for (const auto& s : sounds) ok = writeWav(s, outDir / (s.name + ".wav")) && ok;
  // Each listed line maps to its stem plus .wav when a sound has that name, otherwise .png;
  // "x/Point.mp3" gives "x/Point.mp3 Point.wav".
  for (const auto& full : fullNames) {
    const std::string stem = fs::path(full).stem().string();
    bool isSound = false;
    for (const auto& s : sounds) isSound = isSound || s.name == stem;
    manifest << full << ' ' << stem << (isSound ? ".wav" : ".png") << '\n';
  }
  manifest.close();
  fs::rename(outDir / "manifest.txt.tmp", outDir / "manifest.txt", ec);
  if (!ok || ec) {
    std::cerr << "make-assets: could not write every file into " << outDir << '\n';
    return 1;
  }
  return 0;
}
