/*
 * Converts a NumberMessage to its 8-byte form and back. encode writes type, then number, each as
 * four bytes lowest first. decode reads the two words back from offsets 0 and 4 once at least 8
 * bytes are present.
 */
#include "app/network/NumberMessage.h"

namespace app {

namespace {
// Appends v with its lowest byte first: 0x01020304 becomes 04 03 02 01.
void put(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Reads in[at] to in[at+3] without a bounds check, so the caller must ensure at + 4 <= in.size().
std::uint32_t get(const std::vector<std::uint8_t>& in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    return v;
}
}  // namespace

std::vector<std::uint8_t> NumberMessage::encode() const {
    std::vector<std::uint8_t> out;
    out.reserve(8);
    put(out, type);
    put(out, number);
    return out;
}

std::optional<NumberMessage> NumberMessage::decode(const std::vector<std::uint8_t>& bytes) {
    // This size test is what keeps both get calls inside the buffer.
    if (bytes.size() < 8) return std::nullopt;
    return NumberMessage{get(bytes, 0), get(bytes, 4)};
}

}  // namespace app
