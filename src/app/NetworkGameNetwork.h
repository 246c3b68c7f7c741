#pragma once
// The game-network object when the stand-in game network is running on this machine: signs
// the local player in, takes in invitations, finds a two-player match, loads the opponent
// (alias, photo, leaderboard entry) into the online-match record, passes the match's messages
// and events to the host, and reports scores and achievements.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameNetwork.h"
#include "platform/network/Client.h"
#include "platform/network/Identity.h"

namespace platform {
class View;
}

namespace app {

/// The leaderboard of the online game.
inline constexpr const char* kClassement = "grp.classement";

/// The achievement id reported for one of the fifteen achievement requests, or nullptr for
/// any other name. "reportExtreme3" reports "grp.extreme1", like "reportExtreme1".
const char* achievementFor(const std::string& request);

/// True for a match message the opponent may send: exactly 8 bytes, type word 0, and a
/// number that is 0, a move code a device sends (1-8, 10, 11, 14) or a draw (100-100099).
bool acceptableMatchMessage(const std::vector<std::uint8_t>& data);

/// The game network on the loopback service. Its events run inside poll(), called once per
/// frame by the view's event hook.
class NetworkGameNetwork : public GameNetwork {
public:
    /// Talks through `client` (connected to the service on `port`, used to reconnect) as
    /// the player `me`. `view` (may be null) shows the matchmaking, invitation, leaderboard and
    /// achievement panels; without one, invitations are accepted at once and the panels
    /// close at once. `recipient`, when not empty, is invited in place of random matchmaking.
    NetworkGameNetwork(std::unique_ptr<platform::network::Client> client, std::uint16_t port,
                       platform::network::Identity me, platform::View* view = nullptr,
                       std::string recipient = "");

    void authenticateLocalPlayer() override;
    /// This network has no login view: sign-in needs no answer from the player.
    void showAuthenticationView() override {}
    void findMatch(int minPlayers, int maxPlayers, GameNetworkDelegate* delegate) override;
    void achievementCenter() override;
    void leaderboardCenter() override;
    void reportHighScore(std::int64_t score) override;
    void reportAchievement(const std::string& request) override;
    void abandonne() override;
    bool sendDataToAllPlayers(const std::vector<std::uint8_t>& data) override;

    /// Runs what the network has delivered since the last call.
    void poll();

    /// Whether the network may be used (false after a failed sign-in or a lost service).
    bool enableGameCenter() const { return enableGameCenter_; }
    /// Whether the local player is signed in.
    bool authenticated() const { return authenticated_; }
    /// Whether the current match's players are loaded and the host told.
    bool matchStarted() const { return matchStarted_; }
    /// The current match, or "".
    const std::string& match() const { return match_; }
    /// The opponent of the current match, or "".
    const std::string& IdAdversaire() const { return IdAdversaire_; }

    /// Handles one event of the network (the client calls it from poll()).
    void onEvent(const platform::network::Event& e);

private:
    void inviteReceived(const platform::network::Event& e);
    void lookupPlayers();
    void opponentEntry(const std::string& match, const std::string& opponent,
                       const std::optional<platform::network::LeaderboardRead>& read);
    void retrieveMyScore();
    void opponentDisconnected();
    void matchmakingPanel(bool show, const std::string& message = "");
    void searchFailed();
    void showPanel(const std::string& title, const std::string& message, const char* release);
    void writeOpponentEntry();
    void deliver(const std::vector<std::uint8_t>& data);

    std::unique_ptr<platform::network::Client> client_;
    std::uint16_t port_;
    platform::network::Identity me_;
    platform::View* view_;
    std::string recipient_;

    bool enableGameCenter_ = true;
    bool authenticated_ = false;
    bool authenticating_ = false;
    bool matchStarted_ = false;
    bool searching_ = false;
    std::string match_;
    std::vector<std::string> players_;  // the other players of match_
    int expected_ = 0;
    GameNetworkDelegate* delegate_ = nullptr;
    std::string pendingInvite_;
    std::uint64_t panel_ = 0;  // the matchmaking panel shown, 0 when none
    std::vector<std::vector<std::uint8_t>> early_;  // data that came before the players
    std::optional<std::uint32_t> myDraw_;           // the starting-side number sent

    std::string Nom1;
    std::string IdAdversaire_;
    std::string Nom2;
    std::int32_t Flag2 = 0;
    std::int64_t Rank2 = 0;
    std::int64_t Score2 = 0;
    std::int32_t Flag1 = 0;
    std::int64_t Rank1 = 0;
    std::int64_t Score1 = 0;
};

/// The game network for a run of the game: the stand-in network when its service answers
/// (in a headless run only when XALVOR_NETWORK is set), with its events delivered by `view`'s
/// event hook; otherwise the one that is not available.
std::unique_ptr<GameNetwork> makeGameNetwork(platform::View& view, bool headless);

}  // namespace app
