#include "platform/sdl/FontFallback.h"

#include <unicode/uscript.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace platform::sdl {

namespace {

// Where Debian's fonts-noto-core, fonts-droid-fallback and fonts-dejavu install their files,
// and fonts-noto-cjk or fonts-nanum when a player installed them for Korean.
const char* const kDirs[] = {
    "/usr/share/fonts/truetype/noto/",   "/usr/share/fonts/truetype/droid/",
    "/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/opentype/noto/",
    "/usr/share/fonts/truetype/nanum/",
};

// Fonts for the characters every script shares (digits, punctuation, symbols), and the last
// resorts, tried after the script's own font.
const char* const kBroad[] = {"NotoSans", "DejaVuSans", "NotoSansSymbols", "NotoSansSymbols2", "NotoSansMath"};

bool isHanOrKana(UScriptCode s) {
    return s == USCRIPT_HAN || s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA || s == USCRIPT_HANGUL ||
           s == USCRIPT_BOPOMOFO || s == USCRIPT_KATAKANA_OR_HIRAGANA;
}

// The installed path of a file name, "" when none of the folders has it (looked up once).
const std::string& installed(const std::string& file) {
    static std::map<std::string, std::string> found;
    auto [it, fresh] = found.try_emplace(file);
    if (fresh)
        for (const char* dir : kDirs) {
            std::error_code ec;
            if (std::filesystem::exists(dir + file, ec)) {
                it->second = dir + file;
                break;
            }
        }
    return it->second;
}

}  // namespace

std::vector<std::string> fallbackFontFiles(char32_t character, bool bold) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(character), &status);
    std::vector<std::string> families;
    if (U_SUCCESS(status) && isHanOrKana(script)) {
        families = {"DroidSansFallbackFull", "DroidSansFallback", "NotoSansCJK", "NanumGothic"};
    } else if (U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED) {
        // Noto names its fonts after the script's English name without spaces or underscores.
        std::string name = uscript_getName(script);
        std::erase(name, '_');
        families = {"NotoSans" + name, "NotoSerif" + name, "Noto" + name};
    }
    for (const char* broad : kBroad) families.push_back(broad);
    families.push_back("DroidSansFallbackFull");

    std::vector<std::string> files;
    for (const std::string& family : families) {
        static const std::vector<const char*> regular{"-Regular.ttf", "-Regular.ttc", ".ttf"};
        static const std::vector<const char*> boldFirst{"-Bold.ttf", "-Bold.ttc", "-Regular.ttf", "-Regular.ttc", ".ttf"};
        for (const char* style : bold ? boldFirst : regular) {
            const std::string& path = installed(family + style);
            if (!path.empty() && std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
        }
    }
    return files;
}

}  // namespace platform::sdl
