#include "platform/system/Random.h"

#include <random>

namespace platform {

namespace {
std::mt19937& engine() {
    static std::mt19937 e{std::random_device{}()};
    return e;
}
}  // namespace

std::uint32_t uniform32() { return static_cast<std::uint32_t>(engine()()); }

std::uint32_t uniform(std::uint32_t upperBound) {
    if (upperBound == 0) return 0;
    // Rejects the few low values that would make some results more likely than others.
    std::uint32_t floor = static_cast<std::uint32_t>(-upperBound) % upperBound;
    std::uint32_t r;
    do {
        r = uniform32();
    } while (r < floor);
    return r % upperBound;
}

void seedRandom(std::uint64_t seed) {
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    engine().seed(seq);
}

}  // namespace platform
