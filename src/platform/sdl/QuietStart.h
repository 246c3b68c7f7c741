#pragma once
// Keeps SDL's start from doing slow work the game has no use for.

namespace platform::sdl {

/// While alive: when no session bus address is set and dbus-launch cannot be found, the bus
/// library is not left to fork a child that is bound to fail; and for a window, X's input
/// method keeps the locale's compose table (dead keys, Compose) parsed in the game's cache
/// folder for the next start, unless the user has a compose cache of their own. Wrap
/// SDL_Init / SDL_InitSubSystem in one; the environment is put back as it was when it ends.
class QuietSdlStart {
public:
    enum class For { Window, Sound };
    explicit QuietSdlStart(For what = For::Window);
    ~QuietSdlStart();
    QuietSdlStart(const QuietSdlStart&) = delete;
    QuietSdlStart& operator=(const QuietSdlStart&) = delete;

private:
    bool composeCache_ = false;
    bool bus_ = false;
};

}  // namespace platform::sdl
