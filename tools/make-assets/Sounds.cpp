// Synthesised sounds: clicks, beeps, a landing knock, jingles.
#include <cmath>
#include <cstdint>

#include "Draw.h"

namespace assets {
namespace {

// Waves tone() can draw; Square is a hard ±0.6 step rather than ±1, so at equal gain it peaks
// lower than Sine and Triangle.
enum class Wave { Sine, Triangle, Square };

// Buffer of `seconds` of silence.
std::vector<float> silence(double seconds) {
  // The length is truncated to whole samples, and silence(0) is an empty buffer that tone() and
  // noise() grow on demand.
  return std::vector<float>(static_cast<size_t>(seconds * kSampleRate), 0.0f);
}

// Adds a tone with a short attack and an exponential decay; the frequency may glide.
void tone(std::vector<float>& out, double at, double seconds, double f0, double f1, Wave wave,
          double gain, double decay = 6.0) {
  const size_t start = static_cast<size_t>(at * kSampleRate);
  const size_t n = static_cast<size_t>(seconds * kSampleRate);
  // The buffer only ever grows, padding with zeros, so a sound can be built from nothing;
  // overlapping sounds add together.
  if (out.size() < start + n) out.resize(start + n, 0.0f);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // Linear glide from f0 at t=0 to f1 at t=seconds; for 150→70 Hz over 0.2 s the pitch is 110 Hz
    // at 0.1 s.
    const double f = f0 + (f1 - f0) * (t / seconds);
    // The phase adds up f per sample instead of using 2π·f·t, so during a glide the heard pitch
    // follows f without jumps.
    phase += 2 * M_PI * f / kSampleRate;
    double v = 0;
    switch (wave) {
      case Wave::Sine: v = std::sin(phase); break;
      // asin(sin) folds the sine into a straight-sided triangle peaking at ±π/2, and 2/π scales
      // that back to ±1.
      case Wave::Triangle: v = 2.0 / M_PI * std::asin(std::sin(phase)); break;
      case Wave::Square: v = std::sin(phase) >= 0 ? 0.6 : -0.6; break;
    }
    // A 5 ms fade-in and a 10 ms fade-out, both capped at 1, remove clicks at the edges but leave
    // the middle untouched.
    const double attack = std::min(1.0, t / 0.005);
    const double release = std::min(1.0, (seconds - t) / 0.01);
    out[start + i] += static_cast<float>(gain * v * attack * release * std::exp(-decay * t));
  }
}

// Adds a burst of noise (a deterministic generator, so builds are reproducible).
void noise(std::vector<float>& out, double at, double seconds, double gain, double decay,
           uint32_t seed) {
  const size_t start = static_cast<size_t>(at * kSampleRate);
  const size_t n = static_cast<size_t>(seconds * kSampleRate);
  if (out.size() < start + n) out.resize(start + n, 0.0f);
  uint32_t x = seed;
  double low = 0;
  for (size_t i = 0; i < n; ++i) {
    // Linear congruential step wrapping modulo 2^32, so the same seed always gives the same noise.
    x = x * 1664525u + 1013904223u;
    // The top 24 bits become [0,1), then [-1,1).
    const double white = (static_cast<double>(x >> 8) / (1u << 24)) * 2 - 1;
    low += 0.25 * (white - low);  // soften it a little
    const double t = static_cast<double>(i) / kSampleRate;
    out[start + i] += static_cast<float>(gain * low * std::exp(-decay * t));
  }
}

// A run of notes, each `step` seconds after the previous.
std::vector<float> melody(std::initializer_list<double> notes, double step, double length,
                          Wave wave, double gain = 0.45) {
  // Note k starts at k·step. A length longer than step lets notes ring over each other, and a
  // frequency of 0 is a rest that still takes up its step.
  auto out = silence(0);
  double at = 0;
  for (double f : notes) {
    if (f > 0) tone(out, at, length, f, f, wave, gain, 3.0);
    at += step;
  }
  return out;
}

std::vector<float> landing() {
  auto out = silence(0.22);
  tone(out, 0, 0.2, 150, 70, Wave::Sine, 0.9, 18);
  noise(out, 0, 0.06, 0.6, 60, 7);
  return out;
}

std::vector<float> clearing(uint32_t seed, double pitch) {
  auto out = silence(0.8);
  for (int i = 0; i < 9; ++i) {
    // Notes are spaced 70 ms apart, each delayed by 0, 12 or 24 ms chosen by (seed+5i)%3. For seed
    // 11, note 0 gets 2 (start 0.044 s) and note 1 gets 1 (start 0.102 s). The last note ends by
    // 0.684 s, inside the 0.8 s buffer.
    const double at = 0.02 + i * 0.07 + 0.012 * ((seed + i * 5) % 3);
    // Each note starts 4% lower than the one before (note 8 starts at 0.68·pitch), and every note
    // glides down to 0.7·pitch.
    tone(out, at, 0.08, pitch * (1.0 - i * 0.04), pitch * 0.7, Wave::Sine, 0.4, 25);
    noise(out, at, 0.03, 0.3, 90, seed + i);
  }
  return out;
}

// Equal-tempered note frequencies in Hz.
constexpr double C5 = 523.25, E5 = 659.25, G5 = 783.99, A5 = 880.0,
                 B4 = 493.88, G4 = 392.0, F4 = 349.23, E4 = 329.63, D4 = 293.66, C4 = 261.63,
                 C6 = 1046.5, B5 = 987.77, E6 = 1318.51;

}  // namespace

// Each entry pairs a base name with its samples; main checks these names against the names file,
// so a new sound also needs a line there.
std::vector<Sound> allSounds() {
  std::vector<Sound> s;
  auto click = silence(0.05);
  noise(click, 0, 0.03, 0.7, 180, 3);
  tone(click, 0, 0.03, 2200, 1800, Wave::Sine, 0.35, 150);
  s.push_back({"Bouton", click});
  s.push_back({"Chute", landing()});

  // Starting from an empty buffer makes each beep exactly len seconds long.
  auto beep = [](double f, double len, Wave w, double decay) {
    auto out = silence(0);
    tone(out, 0, len, f, f, w, 0.5, decay);
    return out;
  };
  s.push_back({"Beep11", beep(880, 0.16, Wave::Sine, 4)});
  s.push_back({"Beep14", beep(1320, 0.45, Wave::Sine, 3)});
  s.push_back({"Beep13", beep(1000, 0.07, Wave::Triangle, 10)});
  s.push_back({"Beep17", beep(220, 0.6, Wave::Square, 2)});

  s.push_back({"Gagne2", melody({C5, E5, G5}, 0.09, 0.25, Wave::Triangle)});
  auto fanfare = melody({C5, E5, G5, C6}, 0.12, 0.3, Wave::Triangle);
  // After the arpeggio, all four notes sound together at 0.5 s as a quieter chord, which stretches
  // the buffer to 1.2 s.
  for (double f : {C5, E5, G5, C6}) tone(fanfare, 0.5, 0.7, f, f, Wave::Triangle, 0.22, 2.5);
  s.push_back({"Gagne", fanfare});
  s.push_back({"Perdu", melody({G4, F4, E4, D4}, 0.18, 0.35, Wave::Triangle)});
  s.push_back({"Perdu1", melody({E4, D4, C4}, 0.25, 0.45, Wave::Triangle)});
  s.push_back({"Perdu2", melody({B4, 0, G4, 0, E4}, 0.12, 0.3, Wave::Square, 0.3)});

  s.push_back({"Init", clearing(11, 900)});
  s.push_back({"Init1", clearing(23, 760)});
  s.push_back({"Init2", clearing(37, 1040)});
  s.push_back({"Init3", clearing(41, 660)});

  auto online = silence(0);
  tone(online, 0, 0.2, 660, 620, Wave::Sine, 0.5, 6);
  tone(online, 0.2, 0.35, 440, 400, Wave::Sine, 0.5, 5);
  s.push_back({"Online", online});
  s.push_back({"Rejouer", melody({C5, G5}, 0.12, 0.25, Wave::Sine, 0.5)});
  s.push_back({"EncoreUneFois", melody({E5, G5, A5}, 0.1, 0.22, Wave::Sine, 0.5)});
  auto turn = silence(0);
  tone(turn, 0, 0.6, 988, 988, Wave::Sine, 0.45, 6);
  // An octave above (2·988) at a quarter of the gain and with a faster decay, which brightens the
  // tone.
  tone(turn, 0, 0.6, 1976, 1976, Wave::Sine, 0.12, 9);
  s.push_back({"Tour", turn});
  s.push_back({"Point", melody({B5, E6}, 0.08, 0.35, Wave::Sine, 0.45)});
  return s;
}

}  // namespace assets
