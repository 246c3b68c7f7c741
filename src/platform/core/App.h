#pragma once

#include "platform/core/Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class View;

/// The program's command line.
struct AppOptions {
    bool headless = false;
    std::string dataDir;                 ///< --data DIR ("" = default folder / temp headless)
    Size size{375, 667};                 ///< --size WxH in points
    bool sizeGiven = false;              ///< true when --size was on the command line
    std::vector<std::string> languages;  ///< --lang TAG[,TAG...]
    std::string scene;                   ///< --scene NAME
    std::optional<std::uint64_t> seed;   ///< --seed N
    std::string script;                  ///< --script FILE ("" or "-" = standard input)
    bool help = false;                   ///< --help
    bool version = false;                ///< --version
    bool remind = false;                 ///< --remind: show the due reminder and exit
    bool playerId = false;               ///< --player-id: print the data folder's player id and exit
};

/// Parses the arguments after the program name; false with `error` set on a bad option.
bool parseAppOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error);
/// The usage line and one line per option.
std::string appUsage();

/// Runs once the view exists, before the first frame, in windowed and headless runs alike:
/// the application's start-up (it typically presents the first scene).
using StartHook = std::function<void(View&, const AppOptions&)>;
/// Installs the start-up hook.
void setStartHook(StartHook hook);
/// The start-up hook (may be empty).
const StartHook& startHook();

/// Runs the windowed game until it ends and returns the exit status; installed by the
/// window backend from main().
using WindowRunner = std::function<int(const AppOptions&)>;
/// Installs the window runner.
void setWindowRunner(WindowRunner runner);
/// The window runner (empty until a backend installs one).
const WindowRunner& windowRunner();

}  // namespace platform
