#pragma once
// Keeps SDL's start from doing slow work the game has no use for.

namespace platform::sdl {

/// While alive: no X compose table is read (the game reads no typed text) and, when no session
/// bus address is set and dbus-launch cannot be found, the bus library is not left to fork a
/// child that is bound to fail. Wrap SDL_Init / SDL_InitSubSystem in one; the environment is put
/// back as it was when it ends.
class QuietSdlStart {
public:
    QuietSdlStart();
    ~QuietSdlStart();
    QuietSdlStart(const QuietSdlStart&) = delete;
    QuietSdlStart& operator=(const QuietSdlStart&) = delete;

private:
    bool compose_ = false;
    bool bus_ = false;
};

}  // namespace platform::sdl
