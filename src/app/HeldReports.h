#pragma once
// Score and achievement reports that could not reach the game network, kept in a small file
// of the data folder until the next sign-in delivers them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace app {

/// One report waiting for the network.
struct HeldReport {
    enum class Kind { Score, Achievement };
    Kind kind = Kind::Score;
    std::string id;         ///< the leaderboard or achievement id
    std::int64_t value = 0; ///< the score (Kind::Score)
    double percent = 0;     ///< the progress (Kind::Achievement)
    friend bool operator==(const HeldReport&, const HeldReport&) = default;
};

/// The held reports, each kept once (and of the scores of one leaderboard only the best), at
/// most kMaxHeld (the oldest go first), written atomically to their file at every change.
class HeldReports {
public:
    /// The most reports kept.
    static constexpr std::size_t kMaxHeld = 64;

    /// Reports kept in `path` (loaded now); "" keeps them in memory only.
    explicit HeldReports(std::string path = "");
    /// Holds `report` unless the same one is held already.
    void add(const HeldReport& report);
    /// Drops `report` (delivered or refused for good).
    void remove(const HeldReport& report);
    /// The held reports, oldest first.
    const std::vector<HeldReport>& all() const { return reports_; }

private:
    void load();
    void save() const;

    std::string path_;
    std::vector<HeldReport> reports_;
};

}  // namespace app
