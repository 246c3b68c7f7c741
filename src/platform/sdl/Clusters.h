#pragma once
// Letters as a reader sees them (grapheme clusters) for drawing: a letter typed with its
// accents as separate marks drawn as the precomposed letter, and small capitals that keep a
// letter's marks on it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sdl {

/// Byte offsets where each grapheme cluster of `text` ends, ascending, the last one
/// text.size(); code point by code point when ICU cannot segment.
std::vector<std::size_t> clusterEnds(const std::string& text);

/// `text` with each cluster of several code points in its composed form (NFC): "e" and a
/// combining acute become "é", as a font draws it best. Single code points, clusters with
/// nothing to compose and bytes that are not UTF-8 are left as they are. For drawing only.
std::string composedClusters(const std::string& text);

/// The capital small capitals draw for a cluster whose letter is a lower-case Latin letter,
/// with the cluster's marks (composed again where a precomposed capital exists); "" when the
/// cluster is drawn as it is.
std::string smallCapitalCluster(std::string_view cluster);

}  // namespace platform::sdl
