#pragma once
// The SDL2 backend: the game's window, its input and sound, and off-screen screenshots.
// The only part of the program (besides tools/) that uses SDL or Cairo.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/App.h"
#include "platform/core/Image.h"
#include "platform/core/Renderer.h"

namespace platform::sdl {

/// How the window is opened, beyond the command line.
struct WindowSettings {
    /// Window pixels per scene point at opening; 0 fits the window to the display.
    double scale = 0;
    /// The window's title.
    std::string title = "Xalvor";
    /// Closes the window right after the first presented frame (start-up timing); also
    /// turned on by the environment variable XALVOR_EXIT_AFTER_FIRST_FRAME=1.
    bool exitAfterFirstFrame = false;
    /// Opens the audio device (off: silent without a message).
    bool audio = true;
    /// Draws with SDL's software renderer even when SDL_RENDER_DRIVER asks for another one
    /// (without it, the software renderer is the default as well).
    bool softwareRenderer = false;
};

/// Runs the game in a resizable window until the window is closed: makes the view at
/// options.size, runs the start-up hook, presents options.scene (or the registry's first
/// scene when nothing was presented), then turns mouse presses into touches and draws every
/// frame. Returns the exit status (1 when no window or no scene could be made).
int runWindow(const AppOptions& options, const WindowSettings& settings = {});

/// True when the display the environment names answers (or a video driver was chosen by
/// hand); otherwise says in one line on stderr that there is none, naming --headless. Waits
/// a few seconds at most for a display that accepts and does not answer. The next runWindow
/// on the same display takes this answer rather than asking again.
bool displayUsable();

/// Called once when the window is closed, while the view still exists: the application's
/// termination (it posts its "abandonne" request there).
void setTerminateHook(std::function<void()> hook);

/// Asks the running window to close, as its close button would; safe from scene callbacks.
void requestQuit();

/// Renders a view's frame off screen (software renderer, no display needed) into a PNG of
/// `scale` pixels per point; false with `error` set on failure.
bool renderViewToPng(View& view, const std::string& file, std::string& error, double scale = 1);

/// An off-screen drawing surface kept across frames (its textures stay cached), drawn with
/// SDL's software renderer; for timing frames and for repeated screenshots.
class OffscreenCanvas {
public:
    /// A canvas of width x height pixels; ok() tells whether it could be made.
    OffscreenCanvas(int width, int height);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;
    /// True when the canvas is usable.
    bool ok() const;
    /// Draws the view's frame onto the whole canvas.
    void draw(View& view);
    /// Draws the view's frame as a window of the canvas's size shows it: the view fitted
    /// whole and centred, bars in the scene's background colour.
    void drawFitted(View& view);
    /// Writes the canvas as PNG; false with `error` set on failure.
    bool savePng(const std::string& file, std::string& error) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Decodes a PNG or JPEG file into RGBA pixels; nullptr when it cannot be read.
std::shared_ptr<Image> decodeImageFile(const std::string& path);

/// The off-screen renderer behind the headless driver's screenshot command.
class OffscreenRenderer : public FrameRenderer {
public:
    bool renderToPng(View& view, const std::string& file, std::string& error) override;
};

/// Installs the window runner, the off-screen renderer and the text measurer into the
/// platform core; main() calls it once before choosing between the window and the headless
/// driver.
void installBackend();

}  // namespace platform::sdl
