#pragma once

#include <memory>
#include <string>

namespace platform {

class View;

/// Draws a view's current frame off screen into a PNG file; installed by the window backend.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    /// Renders `view` as it stands into `file`; false with `error` set on failure.
    virtual bool renderToPng(View& view, const std::string& file, std::string& error) = 0;
};

/// Installs the off-screen renderer (nullptr removes it).
void setFrameRenderer(std::shared_ptr<FrameRenderer> renderer);
/// The installed renderer, or nullptr.
FrameRenderer* frameRenderer();

}  // namespace platform
