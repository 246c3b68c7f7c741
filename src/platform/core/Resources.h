#pragma once

#include "platform/core/Geometry.h"

#include <cstddef>
#include <string>

namespace platform {

/// Finds the game's images and sounds by base name in the assets folder: "Menu2.jpg" is
/// found as Menu2.png when that is the file there. The folder is $XALVOR_ASSETS, else the
/// installed ../share/games/xalvor/assets or the build tree's ../assets next to the program, else
/// ./assets, unless set explicitly.
class Resources {
public:
    /// Uses this folder for every lookup from now on.
    static void setAssetsFolder(const std::string& folder);
    /// The folder in use ("" when none was found).
    static std::string assetsFolder();
    /// Records the running program's path (argv[0]) to find ../assets next to it.
    static void setProgramPath(const std::string& argv0);
    /// Full path of the named image (PNG preferred), or "" with a message once on stderr.
    static std::string imagePath(const std::string& name);
    /// Full path of the named sound, or "" with a message once on stderr.
    static std::string soundPath(const std::string& name);
    /// Natural size of the named image in points (its pixel size); 0 x 0 when missing.
    static Size imageSize(const std::string& name);
    /// Largest picture or sound file read from the assets.
    static constexpr std::size_t kAssetFileCap = 32u * 1024u * 1024u;
    /// Reads the pixel size of a PNG or JPEG file from its header; false when unreadable or
    /// without pixels, with the reason in `problem` when given.
    static bool readImageSize(const std::string& path, int& width, int& height, std::string* problem = nullptr);
    /// Says on stderr that the picture at `path` cannot be read and why, once per file
    /// whoever asks (its size, then its pixels): one line for one broken picture.
    static void reportUnreadable(const std::string& path, const std::string& problem);
    /// "Menu2.jpg" -> "Menu2".
    static std::string baseName(const std::string& name);
};

}  // namespace platform
