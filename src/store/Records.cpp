/*
 * Small numeric rules for the stored records: a timer setting mapped to seconds, a view size
 * turned into ordered sides, text read as a saturated int32, and a saturated addition. Each one
 * works in int64 or double and checks against kMin and kMax before casting back, so no result
 * overflows int32.
 */
#include "store/Records.h"

#include <cmath>
#include <limits>

namespace store {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

std::int32_t sideFrom(double points) {
  // Negative, zero and NaN sizes all fail `points > 0`, because every comparison with NaN is
  // false.
  if (!(points > 0)) return 0;  // also NaN
  // Values at or above INT32_MAX, including +infinity, are clamped before the cast, since casting
  // an out-of-range double to int32 is undefined behaviour.
  if (points >= static_cast<double>(kMax)) return static_cast<std::int32_t>(kMax);
  return static_cast<std::int32_t>(std::trunc(points));
}

}  // namespace

std::int32_t DureeTimerPour(std::int32_t timer, std::int32_t unchanged) {
  switch (timer) {
    case 1:
      return 60;
    case 2:
      return 20;
    case 3:
      return 15;
    case 4:
      return 10;
    case 5:
      return 5;
    default:
      return unchanged;
  }
}

Dimensions Dimensions::fromView(double width, double height) {
  std::int32_t a = sideFrom(width);
  std::int32_t b = sideFrom(height);
  // The larger side always comes first: 767.5 x 1024 gives a = 767 and b = 1024, so the result is
  // {1024, 767}.
  return a >= b ? Dimensions{a, b} : Dimensions{b, a};
}

std::int32_t EntierDeTexte(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at kMax + 1 is enough because -(kMax + 1) equals kMin exactly. So "-2147483648"
    // gives kMin while "2147483648" saturates to kMax. The cap also keeps a long run of digits
    // from overflowing the int64.
    if (value > kMax + 1) value = kMax + 1;  // enough to know it saturates either way
  }
  if (negative) value = -value;
  if (value < kMin) return static_cast<std::int32_t>(kMin);
  if (value > kMax) return static_cast<std::int32_t>(kMax);
  return static_cast<std::int32_t>(value);
}

std::int32_t AjoutePoints(std::int32_t score, std::int32_t points) {
  // The sum of two int32 values always fits in int64, so it can be clamped afterwards: kMax + 5
  // gives kMax.
  std::int64_t sum = static_cast<std::int64_t>(score) + points;
  if (sum < kMin) return static_cast<std::int32_t>(kMin);
  if (sum > kMax) return static_cast<std::int32_t>(kMax);
  return static_cast<std::int32_t>(sum);
}

}  // namespace store
