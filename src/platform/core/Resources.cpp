/*
 * Resolves picture and sound names to files in one assets folder and reads picture sizes from file
 * headers. All lookups share one State. The first lookup finds the folder, indexes every regular
 * file under it by stem and sorts each stem's files shallowest first. Later lookups reuse that
 * index until setAssetsFolder or setProgramPath clears resolved. Each missing folder, name or
 * unreadable picture is written to standard error once per key kept in reported.
 */
#include "platform/core/Resources.h"
#include "platform/core/SafeRead.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <iostream>
#include <map>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

#ifdef XALVOR_INSTALLED_ASSETS
constexpr const char* kInstalledAssets = XALVOR_INSTALLED_ASSETS;
#else
constexpr const char* kInstalledAssets = "../share/games/xalvor/assets";
#endif

struct State {
    bool resolved = false;
    std::string folder;
    std::string programPath;
    std::map<std::string, std::vector<std::string>> byBase;  // base name -> files
    std::map<std::string, Size> sizes;
    // Keys of problems already written to standard error, so each is said once until
    // setAssetsFolder clears them.
    std::set<std::string> reported;
    std::vector<std::string> looked;  // the folders tried when none was set
    bool present = false;             // the folder is there
};

State& state() {
    static State s;
    return s;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

std::string findFolder(State& s) {
    s.looked.clear();
    // A non-empty XALVOR_ASSETS wins outright, even if it names no folder; index then finds the
    // folder absent, and the report names the variable.
    if (const char* env = std::getenv("XALVOR_ASSETS"); env && *env) return env;
    // Beside the program: installed (bin/ -> share/games/xalvor/assets) or in the build tree
    // (bin/ -> assets/); then ./assets.
    std::vector<fs::path> programFolders;
    std::error_code ec;
    // This is Linux's link to the running program; on failure the error code is set and this
    // folder is skipped.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) programFolders.push_back(exe.parent_path());
    if (!s.programPath.empty()) programFolders.push_back(fs::absolute(s.programPath, ec).parent_path());
    std::vector<fs::path> candidates;
    for (const auto& folder : programFolders) {
        // std::filesystem replaces the left side when the joined path is absolute, so an absolute
        // installed path is used as it stands.
        candidates.push_back(folder / kInstalledAssets);
        candidates.push_back(folder / ".." / "assets");
    }
    candidates.push_back(fs::current_path(ec) / "assets");
    for (auto& c : candidates) {
        if (isDir(c)) return fs::weakly_canonical(c, ec).string();
        const std::string tried = c.lexically_normal().string();
        // Each path tried is listed once, since the program link and argv[0] often lead to the
        // same folder.
        if (std::find(s.looked.begin(), s.looked.end(), tried) == s.looked.end()) s.looked.push_back(tried);
    }
    return {};
}

// Without a folder every picture and sound is missing: that is said once, not once for each.
void reportMissingFolder(State& s) {
    if (!s.reported.insert("folder").second) return;
    std::cerr << "xalvor: ";
    if (s.folder.empty()) {
        std::cerr << "no assets folder found (looked for";
        for (std::size_t i = 0; i < s.looked.size(); ++i) std::cerr << (i ? ", " : " ") << s.looked[i];
        std::cerr << ")";
    } else {
        const char* env = std::getenv("XALVOR_ASSETS");
        std::cerr << "the assets folder \"" << s.folder << "\""
                  << (env && s.folder == env ? " (XALVOR_ASSETS)" : "") << " is missing";
    }
    std::cerr << "; set XALVOR_ASSETS to the folder of the game's pictures and sounds; going on without them\n";
}

void index(State& s) {
    if (s.resolved) return;
    // Set before the search so that a missing folder is not searched again on every lookup.
    s.resolved = true;
    if (s.folder.empty()) s.folder = findFolder(s);
    s.byBase.clear();
    s.present = !s.folder.empty() && isDir(s.folder);
    if (!s.present) return;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(s.folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Files are keyed by stem, so hero.png and hd/hero.jpg share the entry hero.
        s.byBase[it->path().stem().string()].push_back(it->path().string());
    }
    // A name found at several depths resolves to the shallowest file, whatever the directory
    // order: subfolders such as "hd" hold enlarged variants that the renderer picks itself.
    auto depth = [](const std::string& path) { return std::count(path.begin(), path.end(), '/'); };
    // Example: assets/hero.png and assets/hd/hero.png are one slash apart, so the first stays
    // ahead whatever order the directory listed them in.
    for (auto& [base, files] : s.byBase)
        std::stable_sort(files.begin(), files.end(),
                         [&](const std::string& a, const std::string& b) { return depth(a) < depth(b); });
}

std::string find(const std::string& name, const std::vector<std::string>& extensions, const char* what) {
    State& s = state();
    index(s);
    if (!s.present) {
        reportMissingFolder(s);
        return {};
    }
    // The name may carry a folder and an extension; both are dropped, so ui/hero.jpg looks up
    // hero.
    auto it = s.byBase.find(Resources::baseName(name));
    if (it != s.byBase.end()) {
        // Extensions are tried in the caller's order across all depths: with .png before .jpg, a
        // deeper hero.png beats a shallow hero.jpg. The file's extension is lowercased, so .PNG
        // matches.
        for (const auto& ext : extensions)
            for (const auto& file : it->second)
                if (lower(fs::path(file).extension().string()) == ext) return file;
    }
    std::string key = std::string(what) + ":" + name;
    if (s.reported.insert(key).second) {
        std::cerr << "xalvor: " << what << " \"" << name << "\" not found in " << s.folder << '\n';
    }
    return {};
}

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool readJpegSize(std::istream& in, int& w, int& h) {
    // Walk the markers up to a start-of-frame, whose header holds height then width.
    in.seekg(2);
    unsigned char m[4];
    while (in.read(reinterpret_cast<char*>(m), 4)) {
        if (m[0] != 0xFF) return false;
        unsigned marker = m[1];
        // The big-endian segment length counts its own two bytes, hence the skip of len - 2 below.
        unsigned len = (unsigned{m[2]} << 8) | m[3];
        if (len < 2) return false;
        // Only markers from 0xC0 to 0xCF, less the three listed, are taken as a start-of-frame.
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            unsigned char f[5];
            if (!in.read(reinterpret_cast<char*>(f), 5)) return false;
            // The frame header opens with one precision byte, then holds height and width as
            // big-endian 16-bit values.
            h = (f[1] << 8) | f[2];
            w = (f[3] << 8) | f[4];
            return true;
        }
        in.seekg(len - 2, std::ios::cur);
    }
    return false;
}

// The pixel size a PNG or JPEG file's header declares; false when it is neither.
bool sizeFromHeader(const std::string& bytes, int& width, int& height) {
    std::istringstream in(bytes);
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), 4)) return false;
    static constexpr unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (head[0] == 0x89) {
        // The 24 bytes hold the 8-byte signature, the first chunk's length, its type at bytes 12
        // to 15, then the width at 16 and the height at 20.
        if (!in.read(reinterpret_cast<char*>(head.data()) + 4, 20)) return false;
        if (!std::equal(std::begin(png), std::end(png), head.begin())) return false;
        if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return false;
        std::uint32_t w = be32(&head[16]), h = be32(&head[20]);
        // Sizes above 1 << 20 (1048576) are refused, which also keeps the casts to int in range.
        if (w > 1u << 20 || h > 1u << 20) return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
    if (head[0] == 0xFF && head[1] == 0xD8) return readJpegSize(in, width, height);
    return false;
}

}  // namespace

void Resources::setAssetsFolder(const std::string& folder) {
    State& s = state();
    s.folder = folder;
    s.resolved = false;
    s.sizes.clear();
    s.reported.clear();
}

std::string Resources::assetsFolder() {
    State& s = state();
    index(s);
    return s.folder;
}

void Resources::setProgramPath(const std::string& argv0) {
    State& s = state();
    s.programPath = argv0;
    // While no folder is set or found, the next lookup searches again using this path; once a
    // folder is known, it stays.
    if (s.folder.empty()) s.resolved = false;
}

std::string Resources::baseName(const std::string& name) {
    fs::path p(name);
    return p.stem().string();
}

std::string Resources::imagePath(const std::string& name) { return find(name, {".png", ".jpg", ".jpeg"}, "image"); }

std::string Resources::soundPath(const std::string& name) {
    return find(name, {".wav", ".ogg", ".mp3", ".flac"}, "sound");
}

bool Resources::readImageSize(const std::string& path, int& width, int& height, std::string* problem) {
    std::string why;
    const auto bytes = readFile(path, Resources::kAssetFileCap, &why);
    if (!bytes) {
        // Uses readFile's reason when it gives one; otherwise the file is taken as absent.
        if (problem) *problem = why.empty() ? "no such file" : why;
        return false;
    }
    if (!sizeFromHeader(*bytes, width, height)) {
        if (problem) *problem = "not a PNG or JPEG picture";
        return false;
    }
    // A header with a zero side is refused with its numbers in the message, for example "0x32
    // pixels: no picture".
    if (width == 0 || height == 0) {
        if (problem) *problem = std::to_string(width) + "x" + std::to_string(height) + " pixels: no picture";
        return false;
    }
    return true;
}

void Resources::reportUnreadable(const std::string& path, const std::string& problem) {
    if (state().reported.insert("unreadable:" + path).second)
        std::cerr << "xalvor: cannot read picture \"" << path << "\": " << problem << '\n';
}

Size Resources::imageSize(const std::string& name) {
    State& s = state();
    // The cache is keyed by the name as given, so hero and hero.png are read and cached
    // separately.
    if (auto it = s.sizes.find(name); it != s.sizes.end()) return it->second;
    Size size;
    std::string path = imagePath(name);
    int w = 0, h = 0;
    if (!path.empty()) {
        if (std::string problem; readImageSize(path, w, h, &problem))
            size = {static_cast<double>(w), static_cast<double>(h)};
        else
            reportUnreadable(path, problem);
    }
    // A failure is cached as an empty size too, so a missing or unreadable picture is looked up
    // and reported only once until setAssetsFolder clears the cache.
    s.sizes[name] = size;
    return size;
}

}  // namespace platform
