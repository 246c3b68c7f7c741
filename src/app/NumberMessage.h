#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace app {

/// The one match message between two devices: 8 bytes, two little-endian unsigned 32-bit
/// words, a type (always 0) and a number (a move code 1..99, or a starting-side draw).
struct NumberMessage {
    std::uint32_t type = 0;
    std::uint32_t number = 0;

    /// The 8 bytes of the message.
    std::vector<std::uint8_t> encode() const;
    /// Reads a message from its first 8 bytes (more are ignored); nothing when shorter.
    static std::optional<NumberMessage> decode(const std::vector<std::uint8_t>& bytes);
};

}  // namespace app
