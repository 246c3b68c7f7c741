#pragma once
// Opening and reading a file named from outside the program without hanging or running out of
// memory: only regular files of a bounded size, opened without blocking (a FIFO, a device or a
// folder is refused at once). Every file the game reads from a variable, an option or the data
// folder goes through here.

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

/// Largest file readFile() takes when the caller names no cap.
inline constexpr std::size_t kReadFileCap = 64u * 1024u * 1024u;

/// The whole content of the file at `path` when it is a regular file (symbolic links to one are
/// fine) of at most `maxBytes` bytes. Special files (FIFOs, devices, folders, sockets) are
/// refused without blocking. On failure `problem`, when given, receives a short reason such as
/// "is not a regular file"; it is left empty when the file simply does not exist.
std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes = kReadFileCap,
                                    std::string* problem = nullptr);

/// How readFile() vets a file before reading it.
struct ReadRules {
    std::size_t maxBytes = kReadFileCap;  ///< larger files are refused
    bool followLinks = true;              ///< false: a symbolic link is refused, not followed
    bool ownerOnly = false;               ///< true: only a file of this user that no one else can read
};

/// readFile() under `rules`. Besides the reasons above, `problem` may be "is a symbolic link"
/// or "is not a private file of this user (mode 0600)".
std::optional<std::string> readFile(const std::string& path, const ReadRules& rules,
                                    std::string* problem = nullptr);

/// Opens `path` for reading after the checks readFile() makes (no blocking open, a regular
/// file within `rules`): a descriptor the caller closes, or -1 with `problem` as readFile() says
/// it. For readers that stream a large file themselves (fonts, sounds, pictures).
int openFile(const std::string& path, const ReadRules& rules, std::string* problem = nullptr);

}  // namespace platform
