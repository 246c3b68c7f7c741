// The generated pictures and sounds: every name the game uses is served, and
// the board's holes sit where the game's tokens come to rest.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <SDL_image.h>

#include "BoardGeometry.h"
#include "scene/Layout.h"
#include "scene/ZonesPlateau.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> listedNames() {
  std::vector<std::string> names;
  std::ifstream in(XALVOR_ASSET_NAMES);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') names.push_back(line);
  return names;
}

TEST(Assets, EveryNameTheGameUsesIsServedByAFileOfThatBaseName) {
  const auto names = listedNames();
  ASSERT_GE(names.size(), 59u);  // 39 pictures and 20 sounds
  std::set<std::string> stems;
  for (const auto& entry : fs::directory_iterator(XALVOR_ASSETS_DIR))
    if (entry.is_regular_file() && entry.file_size() > 0)
      stems.insert(entry.path().stem().string());
  for (const auto& name : names)
    EXPECT_TRUE(stems.count(fs::path(name).stem().string())) << name << " has no file";
}

TEST(Assets, TheElevenFlagsAndAllSoundsOfTheScenesAreListed) {
  const auto names = listedNames();
  const std::set<std::string> listed(names.begin(), names.end());
  for (const char* n : {"br.png", "de.png", "es.png", "fr.png", "it.png", "mx.png", "nl.png",
                        "pt.png", "se.png", "uk.png", "us.png", "Chute.mp3", "Bouton.mp3",
                        "Menu2.jpg", "Plateau.png", "JetonJaune.png", "JetonRouge.png"})
    EXPECT_TRUE(listed.count(n)) << n;
}

TEST(Assets, PicturesArePngOfTheirDesignedSize) {
  auto pngSize = [](const fs::path& file, uint32_t& w, uint32_t& h) {
    std::ifstream in(file, std::ios::binary);
    unsigned char b[24] = {};
    in.read(reinterpret_cast<char*>(b), 24);
    if (!in || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return false;
    w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return true;
  };
  const fs::path dir = XALVOR_ASSETS_DIR;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(pngSize(dir / "JetonJaune.png", w, h));
  EXPECT_EQ(w, static_cast<uint32_t>(assets::kTokenSize));
  EXPECT_EQ(h, static_cast<uint32_t>(assets::kTokenSize));
  ASSERT_TRUE(pngSize(dir / "Plateau.png", w, h));
  EXPECT_EQ(w, static_cast<uint32_t>(assets::kBoardWidth));
  EXPECT_EQ(h, static_cast<uint32_t>(assets::kBoardHeight));
  ASSERT_TRUE(pngSize(dir / "Menu2.png", w, h));  // the game asks for "Menu2.jpg"
  ASSERT_TRUE(pngSize(dir / "drawn" / "JetonRouge.png", w, h));  // the sharper copy
  EXPECT_EQ(w, 3u * assets::kTokenSize);
  ASSERT_TRUE(pngSize(dir / "drawn" / "Parametre.png", w, h));  // shown small: a smaller copy
  EXPECT_LT(w, 200u);
}

TEST(Assets, SoundsArePlayableWaveFiles) {
  std::ifstream in(fs::path(XALVOR_ASSETS_DIR) / "Chute.wav", std::ios::binary);
  char head[12] = {};
  in.read(head, 12);
  EXPECT_EQ(std::string(head, 4), "RIFF");
  EXPECT_EQ(std::string(head + 8, 4), "WAVE");
}

// On every usual screen, a token resting in any cell shows inside its hole:
// its centre is within 3 board pixels of the hole's centre.
TEST(BoardGeometry, RestingTokensSitInTheirHolesOnEveryUsualScreen) {
  for (const auto& s : assets::kScreens) {
    const auto l = assets::layoutFor(s[0], s[1]);
    for (int c = 1; c <= 7; ++c)
      for (int r = 1; r <= 6; ++r) {
        const auto at = assets::cellOnBoard(l, c, r);
        const auto hole = assets::holeCentre(c, r);
        EXPECT_LT(std::hypot(at.x - hole.x, at.y - hole.y), 3.0)
            << s[0] << "x" << s[1] << " cell " << c << r;
      }
  }
}

TEST(BoardGeometry, HolePitchEqualsTheTokenStepOnScreen) {
  // 1024 x 768: the board is scaled 1.9776 and a token 3.00736 times.
  const auto l = assets::layoutFor(1024, 768);
  EXPECT_NEAR(assets::boardScale(l), 1.9776, 1e-4);
  EXPECT_NEAR(assets::tokenScale(l), 3.00736, 1e-4);
  const double step = assets::kTokenSize * assets::tokenScale(l) / assets::boardScale(l);
  const double pitch = assets::holeCentre(1, 4).y - assets::holeCentre(1, 3).y;
  EXPECT_NEAR(pitch, step, 0.6);
  // The disc covers its hole.
  EXPECT_GT(assets::kTokenDisc / 2 * assets::tokenScale(l) / assets::boardScale(l),
            assets::kHoleRadius);
}

// A highlighted column shows no white strip around the board: on every usual screen the
// picture is opaque all along the edges of the column highlights as the game places them,
// but where a top-row slot lets the highlight show through.
TEST(BoardGeometry, TheBoardCoversEveryColumnHighlightOnEveryUsualScreen) {
  SDL_Surface* loaded = IMG_Load((fs::path(XALVOR_ASSETS_DIR) / "Plateau.png").c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(img->w, assets::kBoardWidth);
  ASSERT_EQ(img->h, assets::kBoardHeight);
  auto alpha = [img](int x, int y) {
    return static_cast<const uint8_t*>(img->pixels)[y * img->pitch + 4 * x + 3];
  };
  for (const auto& s : assets::kScreens) {
    const auto l = assets::layoutFor(s[0], s[1]);
    const auto u = scene::Unites::Calcul(s[0], s[1]);
    const double k = assets::boardScale(l);
    // Scene points to picture pixels (x right, y down from the picture's top-left corner).
    auto px = [&](double x) { return (x - assets::boardX(l)) / k + assets::kBoardWidth / 2.0; };
    auto py = [&](double y) { return assets::kBoardHeight / 2.0 - (y - assets::boardY(l)) / k; };
    const int bas = static_cast<int>(std::floor(py(u(scene::kBasPlateau))));
    const int haut = static_cast<int>(std::ceil(py(u(scene::kHautPlateau))));
    ASSERT_LT(bas, assets::kBoardHeight) << s[0] << "x" << s[1];
    const int gauche = static_cast<int>(std::floor(px(u(scene::kBordsColonne[0]))));
    const int droite = static_cast<int>(std::ceil(px(u(scene::kBordsColonne[7])))) - 1;
    ASSERT_GE(gauche, 0) << s[0] << "x" << s[1];
    ASSERT_LT(droite, assets::kBoardWidth) << s[0] << "x" << s[1];
    auto fente = [](int x) {
      for (int c = 1; c <= 7; ++c) {
        const double centre = assets::kBoardWidth / 2.0 + assets::holeCentre(c, 1).x;
        if (std::abs(x + 0.5 - centre) < assets::kHoleRadius + 1) return true;
      }
      return false;
    };
    int trousBas = 0, trousHaut = 0;
    for (int x = gauche; x <= droite; ++x) {
      trousBas += alpha(x, bas) < 250;
      trousHaut += !fente(x) && alpha(x, haut) < 250;
    }
    EXPECT_EQ(trousBas, 0) << s[0] << "x" << s[1] << ": highlight bottom at row " << bas;
    EXPECT_EQ(trousHaut, 0) << s[0] << "x" << s[1] << ": highlight top at row " << haut;
    for (int y = haut; y <= bas; ++y) {
      EXPECT_GE(alpha(gauche, y), 250) << s[0] << "x" << s[1] << " left side, row " << y;
      EXPECT_GE(alpha(droite, y), 250) << s[0] << "x" << s[1] << " right side, row " << y;
    }
  }
  SDL_FreeSurface(img);
}

}  // namespace
