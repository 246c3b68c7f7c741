#pragma once
// What the CPU needs from its caller: the column drop and a source of random numbers.

#include <cstddef>
#include <cstdint>
#include <span>

namespace xalvor {

/// Implemented by the one-player scene: drops a token of the colour to play
/// into column c (1..7). The CPU calls it at most once per move, only for a
/// column with room, after setting CoupJoue to 1.
class CpuHost {
 public:
  virtual ~CpuHost() = default;
  /// Shows the token over column c, commits it and releases it to fall.
  virtual void TombeColonne(int c) = 0;
};

/// Uniform 32-bit numbers for the CPU's random step (the platform's source in
/// the game, a fixed sequence in tests and in the probe).
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  /// The next number, uniform over 0..2^32-1.
  virtual uint32_t uniform32() = 0;
};

/// A fixed sequence of numbers, drawn in order and started again from the
/// first after the last; an empty sequence gives 0. Keeps no copy: the
/// numbers must outlive the source.
class FixedRandom : public RandomSource {
 public:
  explicit FixedRandom(std::span<const uint32_t> numbers) : numbers_(numbers) {}
  uint32_t uniform32() override {
    ++draws_;
    if (numbers_.empty()) return 0;
    uint32_t n = numbers_[next_];
    next_ = (next_ + 1) % numbers_.size();
    return n;
  }
  /// How many numbers have been drawn so far.
  int draws() const { return draws_; }

 private:
  std::span<const uint32_t> numbers_;
  size_t next_ = 0;
  int draws_ = 0;
};

}  // namespace xalvor
