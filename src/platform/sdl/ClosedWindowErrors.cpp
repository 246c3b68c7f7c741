#include "platform/sdl/ClosedWindowErrors.h"

#include <dlfcn.h>

// Last: Xlib's macros (None, Bool, Status...) stay out of the headers above.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace platform::sdl {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

ErrorHandler previousHandler = nullptr;

int onXError(Display* display, XErrorEvent* error) {
    if (isSendToClosedWindow(error->error_code, error->request_code)) return 0;
    return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

bool isSendToClosedWindow(int errorCode, int requestCode) { return errorCode == BadWindow && requestCode == X_SendEvent; }

void ignoreSendsToClosedWindows() {
    // The library SDL loads by the same name, hence the same handler; kept loaded for good.
    static void* const x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11) return;
    const auto setHandler = reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(::dlsym(x11, "XSetErrorHandler"));
    if (!setHandler) return;
    const ErrorHandler before = setHandler(onXError);
    if (before != onXError) previousHandler = before;
}

}  // namespace platform::sdl
