#pragma once
// Text measured with the fonts the window draws with, for the headless dump's label frames
// and for laying out alerts.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/LabelFit.h"

namespace platform::sdl {

class FontCache;

/// Measures text by rendering it as the window's drawer does (same font map, fallback fonts
/// and small capitals), remembering the answers. Keeps SDL_ttf started from its first
/// question until it is destroyed.
class FontMeasurer final : public TextMeasurer {
public:
    FontMeasurer();
    ~FontMeasurer() override;
    FontMeasurer(const FontMeasurer&) = delete;
    FontMeasurer& operator=(const FontMeasurer&) = delete;

    TextMetrics measure(const std::string& font, const std::string& text, int pixelSize) override;
    /// ICU's line breaks (see TextBreaks.h).
    std::vector<std::size_t> lineBreaks(const std::string& text) override;
    /// ICU's character (grapheme cluster) breaks.
    std::vector<std::size_t> characterBreaks(const std::string& text) override;

private:
    bool started_ = false;
    std::unique_ptr<FontCache> fonts_;
    std::map<std::tuple<std::string, std::string, int>, TextMetrics> known_;
};

}  // namespace platform::sdl
