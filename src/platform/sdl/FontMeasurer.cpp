#include "platform/sdl/FontMeasurer.h"

#include <SDL_ttf.h>

#include "platform/sdl/Bidi.h"
#include "platform/sdl/Fonts.h"
#include "platform/sdl/TextBreaks.h"

namespace platform::sdl {

namespace {
// Answers remembered at most; then the memory starts afresh.
constexpr std::size_t kKnownCap = 4096;
}  // namespace

FontMeasurer::FontMeasurer() = default;

FontMeasurer::~FontMeasurer() {
    fonts_.reset();  // closes the fonts while SDL_ttf still runs
    if (started_) TTF_Quit();
}

TextMetrics FontMeasurer::measure(const std::string& font, const std::string& text, int pixelSize) {
    if (!fonts_) {
        // Started at the first question, not at the program's start. SDL_ttf counts its
        // starts: this one keeps it running whatever a window does meanwhile.
        started_ = TTF_Init() == 0;
        fonts_ = std::make_unique<FontCache>();
    }
    if (!started_) return {};
    auto key = std::make_tuple(font, text, pixelSize);
    if (auto it = known_.find(key); it != known_.end()) return it->second;
    TextMetrics m;
    RenderedText r = fonts_->render(font, text, pixelSize);
    if (r.surface) {
        m = {static_cast<double>(r.surface->w), static_cast<double>(r.surface->h), static_cast<double>(r.baseline),
             readsRightToLeft(text)};
        SDL_FreeSurface(r.surface);
    }
    if (known_.size() >= kKnownCap) known_.clear();
    known_.emplace(std::move(key), m);
    return m;
}

std::vector<std::size_t> FontMeasurer::lineBreaks(const std::string& text) {
    std::vector<std::size_t> b = textBreaks(text, BreakKind::Line);
    return b.empty() ? TextMeasurer::lineBreaks(text) : b;
}

std::vector<std::size_t> FontMeasurer::characterBreaks(const std::string& text) {
    std::vector<std::size_t> b = textBreaks(text, BreakKind::Character);
    return b.empty() ? TextMeasurer::characterBreaks(text) : b;
}

}  // namespace platform::sdl
