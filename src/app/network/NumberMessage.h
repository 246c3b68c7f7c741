#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// The one match message between two devices: 8 bytes, two little-endian unsigned 32-bit
/// words, a type (always 0) and a number (a move code 1..99, or a starting-side draw).
struct NumberMessage {
    std::uint32_t type = 0;
    std::uint32_t number = 0;

    /// The 8 bytes of the message.
    std::vector<std::uint8_t> encode() const;
    /// Reads a message from its first 8 bytes (more are ignored); nothing when shorter.
    static std::optional<NumberMessage> decode(const std::vector<std::uint8_t>& bytes);
    /// Whether the number is a starting-side draw or "no draw" rather than a move code.
    bool isDraw() const { return number == 0 || number >= 100; }
};

/// Whether this device begins the first round, from both starting-side draws: the greater
/// number begins, "no draw" (0) being the least of all; between equal numbers (two "no draw"
/// included), the side whose player id is the greater as text. Both devices agree.
inline bool commenceLaPartie(std::uint32_t mien, std::uint32_t sien, const std::string& monId,
                             const std::string& sonId) {
    return mien != sien ? mien > sien : monId > sonId;
}

/// Seconds the opponent's starting-side draw may take to arrive after the match start.
inline constexpr double kDelaiTirage = 15;

/// The watch on the opponent's starting-side draw in one match: started when this device
/// sends its own draw, satisfied by the opponent's, run out kDelaiTirage seconds later.
class AttenteTirage {
public:
    /// A watch that runs out `delai` seconds after the start.
    explicit AttenteTirage(double delai = kDelaiTirage) : delai_(delai) {}
    /// The match has started at `now` (seconds of any steady clock): the watch runs.
    void debut(double now) {
        debut_ = now;
        attend_ = true;
    }
    /// A message from the opponent: its draw ends the watch.
    void recoit(const NumberMessage& m) {
        if (m.isDraw()) attend_ = false;
    }
    /// The match has ended another way: nothing is awaited any more.
    void arrete() { attend_ = false; }
    /// True once when the draw has not come `delai` seconds after the start; the
    /// watch then stops.
    bool expire(double now) {
        if (!attend_ || now - debut_ < delai_) return false;
        attend_ = false;
        return true;
    }
    /// Whether the opponent's draw is awaited.
    bool attend() const { return attend_; }

private:
    double delai_;
    double debut_ = 0;
    bool attend_ = false;
};

}  // namespace app
