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

/// The held reports: one per leaderboard (the best score) and one per achievement (the highest
/// percent), the way the service keeps them, so reports merge as they arrive and none is lost
/// to a bound. Written atomically to their file at every change. A file that cannot be used is
/// said in one line and set aside (renamed), never overwritten; damaged entries are said too.
class HeldReports {
public:
    /// The most leaderboards and achievements held at once (the game has far fewer).
    static constexpr std::size_t kMaxHeld = 64;
    /// Largest file read.
    static constexpr std::size_t kFileCap = 64 * 1024;

    /// Reports kept in `path` (loaded now); "" keeps them in memory only.
    explicit HeldReports(std::string path = "");
    /// Holds `report`, or raises the one held for its leaderboard or achievement to it.
    void add(const HeldReport& report);
    /// Drops the report held for the leaderboard or achievement of `report` (delivered, or
    /// refused for good) unless the one held is better.
    void remove(const HeldReport& report);
    /// The held reports, in the order their leaderboard or achievement was first held.
    const std::vector<HeldReport>& all() const { return reports_; }

private:
    enum class Merge { Added, Raised, Kept, Full };
    Merge merge(const HeldReport& report);
    void load();
    void setAside(const std::string& why);
    void save();

    std::string path_;
    std::vector<HeldReport> reports_;
    bool saidFull_ = false, saidUnwritable_ = false;
};

}  // namespace app
