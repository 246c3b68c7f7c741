#pragma once

namespace platform {

/// Scene points per Box2D metre. 150 is what phone platforms use, and it is what makes the
/// game's numbers look right: its bodies (tokens a few points wide and some tens of points high,
/// floors tens of points across) become boxes of a few centimetres to half a metre, the sizes
/// Box2D handles best; the game's gravities (about -9 to -15 m/s² in play,
/// -50 m/s² when a board is cleared) take a token down its 250 to 600 point fall in about half
/// a second; and the clearing kick of 10 kg·m/s lifts a 10 to 100 kg token by 15 to 150 points
/// per second, a small hop before it drops out of the board.
inline constexpr double kPointsPerMetre = 150.0;

/// Length of one fixed physics step, in seconds.
inline constexpr double kStepSeconds = 1.0 / 60.0;

/// Box2D solver iterations per step.
inline constexpr int kVelocityIterations = 8;
inline constexpr int kPositionIterations = 3;

/// At most this many fixed steps run in one frame; a longer frame drops the rest of its time
/// rather than falling further behind.
inline constexpr int kMaxStepsPerFrame = 8;

}  // namespace platform
