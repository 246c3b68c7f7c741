#pragma once

#include <cstdint>

namespace platform {

/// A uniform 32-bit random number.
std::uint32_t uniform32();
/// A uniform number in [0, upperBound) without modulo bias; 0 when upperBound is 0.
std::uint32_t uniform(std::uint32_t upperBound);
/// Makes the sequence repeatable (--seed); unseeded, it starts from the system's entropy.
void seedRandom(std::uint64_t seed);

}  // namespace platform
