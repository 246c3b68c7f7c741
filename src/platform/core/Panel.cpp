#include "platform/core/Panel.h"

#include <vector>

#include "platform/core/TextLayout.h"

namespace platform {

void eraseLastCharacter(std::string& text) {
    // A character as the reader sees it: a flag, a family of joined emoji, a letter with its
    // accents go whole.
    const std::vector<std::size_t> ends = measurerOrEstimate().characterBreaks(text);
    text.resize(ends.size() >= 2 ? ends[ends.size() - 2] : 0);
}

}  // namespace platform
