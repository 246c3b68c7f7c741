#include "platform/core/Panel.h"

namespace platform {

void eraseLastCharacter(std::string& text) {
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xc0) != 0x80) break;  // stop after the lead byte
    }
}

}  // namespace platform
