#pragma once
// SDL's X11 driver wakes its event wait by sending a message, over a second connection, to
// the window that waits. Sent just before that window closes, the message can reach the X
// server after the window is gone; the server answers with an error that comes back when SDL
// closes that connection, and Xlib's default handler ends the program for it.

namespace platform::sdl {

/// True for the X error a message sent to a window that is gone gets: BadWindow of a
/// SendEvent request. The game sends nothing else to windows that may close.
bool isSendToClosedWindow(int errorCode, int requestCode);

/// Installs, once per process, an X error handler that drops the errors of
/// isSendToClosedWindow() and passes every other one to the handler that was there before.
/// Call before SDL starts its X11 driver: SDL keeps the handler it finds and puts it back
/// before it closes its connections. Does nothing where the X library is not installed.
void ignoreSendsToClosedWindows();

}  // namespace platform::sdl
