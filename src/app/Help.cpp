/*
 * Builds the texts printed for --help and --version. helpText joins the platform's usage text, the
 * scene names and a fixed description of the environment variables. Scene names come from
 * SceneRegistry when helpText runs, so only scenes registered by then are listed. versionText puts
 * the program name before the compile-time XALVOR_VERSION, and the #error stops any build that
 * does not define it.
 */
#include "app/Help.h"

#include "platform/core/App.h"
#include "platform/core/SceneRegistry.h"

#ifndef XALVOR_VERSION
#error "XALVOR_VERSION comes from the project's version in CMake"
#endif

namespace app {

namespace {

// Every environment variable the game reads, with what it changes.
constexpr const char* kEnvironment =
    "\n"
    "environment:\n"
    "  XALVOR_ASSETS          folder of the game's pictures and sounds\n"
    "                         (default: installed beside the program, or the build tree's)\n"
    "  XALVOR_NETWORK         where the game network's service is (default: the one on this\n"
    "                         machine, started when needed)\n"
    "  XALVOR_NETWORK_CA      certificate of the service's authority, for a service reached over TLS\n"
    "  XALVOR_NETWORK_PING    the service's ping interval in seconds when it runs with --ping\n"
    "                         (default 15): the game takes its link for lost after 35/15 of it\n"
    "  XALVOR_PLAYER          your name on the game network, without asking at the first\n"
    "                         sign-in (default: asked, proposing your login name); once\n"
    "                         accepted it is kept in player.alias, and another one renames you\n"
    "  XALVOR_PLAYER_PHOTO    a PNG photo of at most 256 KiB and 4096x4096 pixels (4 Mpixels),\n"
    "                         shown to your opponents and to you in your player picture\n"
    "  XALVOR_INVITE          the id of a player to invite in place of random matchmaking\n"
    "                         (a player's own id: xalvor --player-id)\n"
    "  XALVOR_STORE_URL       the web page the \"more games\" button opens\n"
    "  XALVOR_VERBOSE=1       also print the details a healthy start keeps quiet about\n"
    "  XALVOR_EXIT_AFTER_FIRST_FRAME=1\n"
    "                         quit once the first frame is shown (start-up timing)\n"
    "  XDG_DATA_HOME          the data folder is $XDG_DATA_HOME/xalvor (default: ~/.local/share/xalvor)\n"
    "  XDG_CONFIG_HOME        the reminder's systemd user units go in $XDG_CONFIG_HOME/systemd/user\n"
    "                         (default: ~/.config/systemd/user)\n"
    "  HOME                   the base of both defaults above (with neither HOME nor\n"
    "                         XDG_DATA_HOME, the game needs --data DIR)\n"
    "  XDG_CACHE_HOME         the keyboard's compose table (dead keys, Compose) is kept parsed\n"
    "                         in $XDG_CACHE_HOME/xalvor/compose (default: ~/.cache/xalvor/compose)\n"
    "                         unless XCOMPOSECACHE names a folder of your own\n"
    "  USER                   the name proposed on the game network when the system knows\n"
    "                         no login name for you\n"
    "  LANGUAGE               preferred languages, a colon list such as fr:en; else the first\n"
    "  LC_ALL, LC_MESSAGES, LANG  of these that is set (--lang overrides them all)\n"
    "  DBUS_SESSION_BUS_ADDRESS   the session bus that shows reminders and the badge\n"
    "                         (default: $XDG_RUNTIME_DIR/bus)\n"
    "  DISPLAY, WAYLAND_DISPLAY   the display the window opens on\n"
    "  SDL_VIDEODRIVER        x11 or wayland opens the window only there; another driver\n"
    "                         (offscreen, dummy) draws without a display\n";

// The names --scene takes: the scenes registered when the help is asked for.
std::string sceneNames() {
    // Read on every call rather than cached, so scenes registered after an earlier call still
    // appear.
    const auto names = platform::SceneRegistry::names();
    // With no scene registered, the whole section and its heading are left out, so the help never
    // shows an empty heading.
    if (names.empty()) return {};
    // The heading ends in a newline and one space, and each name adds its own leading space.
    // Example: names menu and game give "\nscenes (--scene NAME):\n  menu game\n", so the names
    // sit two spaces in.
    std::string text = "\nscenes (--scene NAME):\n ";
    // Names are separated by single spaces on one line, in the order SceneRegistry::names returns
    // them.
    for (const auto& name : names) text += " " + name;
    // The closing newline keeps the environment section, which itself starts with a newline,
    // separated from the names by a blank line.
    return text + "\n";
}

}  // namespace

// The order is usage, then scenes, then environment. Because kEnvironment begins with a newline,
// it is set apart even when the scene section is empty.
std::string helpText() { return platform::appUsage() + sceneNames() + kEnvironment; }

// XALVOR_VERSION must expand to something a std::string can be appended with, such as a string
// literal. A version V prints as "xalvor V" followed by a newline.
std::string versionText() { return std::string("xalvor ") + XALVOR_VERSION + "\n"; }

}  // namespace app
