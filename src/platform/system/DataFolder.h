#pragma once

#include <span>
#include <string>

#include "platform/system/SafeFiles.h"  // readFile

namespace platform {

/// What is said when there is no data folder to use.
inline constexpr const char* kNoDataFolder = "no data folder: HOME and XDG_DATA_HOME are unset; choose one with --data DIR";

/// The folder holding the database, photos and reminder schedule: the one set by
/// setDataFolder (--data), else $XDG_DATA_HOME/xalvor, else ~/.local/share/xalvor; "" when
/// none of them is set. Created on first use; a folder that cannot be created, or none, is
/// reported once on stderr.
std::string dataFolder();
/// The folder dataFolder() uses when none is set: the user's own, whatever --data says.
std::string defaultDataFolder();
/// dataFolder()'s path without making the folder or saying anything ("" when there is none).
std::string dataFolderPath();
/// Uses `path` as the data folder from now on ("" returns to the default).
void setDataFolder(const std::string& path);
/// Full path of a file in the data folder. `name` must be a plain file name: names with a
/// slash, "." or ".." are refused with "" (so outside input never escapes the folder), and so
/// is any name when there is no data folder.
std::string dataFile(const std::string& name);

/// True when a regular file exists at `path`.
bool fileExists(const std::string& path);
/// Removes the file at `path`; true when it is gone afterwards (also when it never existed).
bool removeFile(const std::string& path);
/// Moves the file (or whatever else) at `path` out of the way to `path` + ".damaged" (or, when
/// that name is taken by an older one, ".damaged.2", ".damaged.3"...), so that a file the game
/// cannot use is kept for the player rather than overwritten. The new name, or "" with the reason in `problem` when it could not be moved.
std::string setAside(const std::string& path, std::string& problem);
/// Sets aside a file the game cannot use and says so in one line on stderr: "PATH WHY; LOST
/// (set aside as ...)", or, when it cannot be moved, "PATH WHY; LOST, and it cannot be set
/// aside (...): KEPT". True when it was moved.
bool setAsideSaying(const std::string& path, const std::string& why, const std::string& lost, const std::string& kept);
/// Writes `content` to `path` through a temporary file in the same folder that is then
/// renamed over it, so readers see the old or the new file, never half of one. The file gets
/// mode 0666 less the umask, like any file the program makes.
bool writeFileAtomic(const std::string& path, const std::string& content);
/// Removes the temporary files of writeFileAtomic(path) that a killed program left behind
/// (those written in the last minute may belong to a write in progress and stay). Returns
/// how many went.
int removeStaleTemporaries(const std::string& path);
/// The same for the data folder's `files` (plain names): the files the game writes there by
/// renaming or linking such a temporary file into place. Temporary-looking files of any
/// other name, or with any other tail, are not the game's and stay.
int removeStaleDataTemporaries(std::span<const char* const> files);

}  // namespace platform
