#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace app {

/// What the game network tells the host about the current match.
class GameNetworkDelegate {
public:
    virtual ~GameNetworkDelegate() = default;
    /// The players of the match are loaded.
    virtual void matchStarted() = 0;
    /// The match has ended or failed.
    virtual void matchEnded() = 0;
    /// Bytes received from the other player of the current match.
    virtual void matchDidReceiveData(const std::vector<std::uint8_t>& data) = 0;
};

/// The game network as the host sees it: authentication, matchmaking, the leaderboard and
/// achievement views, reports and match data. Scenes and the menu never call it; they post
/// requests that the host forwards here.
class GameNetwork {
public:
    virtual ~GameNetwork() = default;
    /// Starts signing in the local player.
    virtual void authenticateLocalPlayer() = 0;
    /// Presents the network's login view, if it has one waiting.
    virtual void showAuthenticationView() = 0;
    /// Looks for a match of minPlayers..maxPlayers; match events go to the delegate.
    virtual void findMatch(int minPlayers, int maxPlayers, GameNetworkDelegate* delegate) = 0;
    /// Shows the achievements view.
    virtual void achievementCenter() = 0;
    /// Shows the leaderboard view.
    virtual void leaderboardCenter() = 0;
    /// Reports the local player's online score to the leaderboard.
    virtual void reportHighScore(std::int64_t score) = 0;
    /// Reports one achievement, named by its request ("reportFacile1" ... "reportOnline3").
    virtual void reportAchievement(const std::string& request) = 0;
    /// Ends the current match; the delegate hears matchEnded.
    virtual void abandonne() = 0;
    /// Sends bytes reliably to every player of the current match; false when it failed.
    virtual bool sendDataToAllPlayers(const std::vector<std::uint8_t>& data) = 0;
};

/// The game network when none is available: sign-in never succeeds, every view request
/// answers with the "not available" alert request followed by the request's own release
/// notification, reports are dropped and sends fail.
class UnavailableGameNetwork : public GameNetwork {
public:
    void authenticateLocalPlayer() override {}
    void showAuthenticationView() override {}
    void findMatch(int minPlayers, int maxPlayers, GameNetworkDelegate* delegate) override;
    void achievementCenter() override;
    void leaderboardCenter() override;
    void reportHighScore(std::int64_t) override {}
    void reportAchievement(const std::string&) override {}
    /// No match is ever started, so there is no delegate to tell.
    void abandonne() override {}
    bool sendDataToAllPlayers(const std::vector<std::uint8_t>&) override { return false; }
};

}  // namespace app
