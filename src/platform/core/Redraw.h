#pragma once
// A count of the changes that show on screen. The window draws a frame only when the count
// moved since the frame it drew last; headless runs ignore it.

#include <cstdint>

namespace platform {

namespace redraw {
inline std::uint64_t visibleChanges = 0;
}

/// Records one change that shows on screen (a node's look or place, the tree, a scene, a
/// transition step, an alert). Cheap: one increment, main thread only.
inline void markVisibleChange() { ++redraw::visibleChanges; }

/// The number of visible changes so far.
inline std::uint64_t visibleChangeCount() { return redraw::visibleChanges; }

/// Assigns `value` to `field` and records a visible change when it differs.
template <typename T>
void assignVisible(T& field, const T& value) {
    if (field == value) return;
    field = value;
    markVisibleChange();
}

}  // namespace platform
