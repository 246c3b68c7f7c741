/*
 * Keeps one installed frame renderer in a function-local static; frameRenderer lends a raw pointer
 * without sharing ownership.
 */
#include "platform/core/Renderer.h"

namespace platform {

namespace {
std::shared_ptr<FrameRenderer>& installed() {
    static std::shared_ptr<FrameRenderer> r;
    return r;
}
}  // namespace

void setFrameRenderer(std::shared_ptr<FrameRenderer> renderer) { installed() = std::move(renderer); }
FrameRenderer* frameRenderer() { return installed().get(); }

}  // namespace platform
