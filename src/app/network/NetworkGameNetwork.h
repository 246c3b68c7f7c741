#pragma once
// The game-network object on the game's own network service: signs the local player in with
// its key (asking for an alias the first time, in the sign-in panel), signs in again by
// itself when the service comes back or its own link went silent (not when the same player
// signed in from another game: then only when its player asks for the network), tells the
// online scene while its link is in doubt, takes in invitations, finds a two-player
// match, loads the opponent (alias, photo, leaderboard entry) into the online-match record,
// passes the match's messages and events to the host, tells the player how an invitation it
// sent ended, and reports scores and achievements, holding those it could not deliver until
// the next sign-in.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/network/GameNetwork.h"
#include "app/network/NumberMessage.h"
#include "app/network/HeldReports.h"
#include "platform/core/Alert.h"
#include "platform/core/NotificationCenter.h"
#include "platform/network/Client.h"
#include "platform/network/Identity.h"

namespace platform {
class View;
}

namespace app {

class SignInPanel;

/// The leaderboard of the online game.
inline constexpr const char* kClassement = "grp.classement";

/// The achievement id reported for one of the fifteen achievement requests, or nullptr for
/// any other name. "reportExtreme3" reports "grp.extreme1", like "reportExtreme1".
const char* achievementFor(const std::string& request);

/// True for a match message the opponent may send: at least 8 bytes (only the first 8 are
/// read), type word 0, and a number that is 0, a move code a device sends (1-8, 10, 11, 14)
/// or a starting-side draw (100 or more).
bool acceptableMatchMessage(const std::vector<std::uint8_t>& data);

/// How a NetworkGameNetwork finds and keeps its service.
struct NetworkOptions {
    /// When not empty, this player id is invited in place of random matchmaking.
    std::string recipient;
    /// Where the service folder and held reports live ("" = the game's data folder).
    std::string dataFolder;
    /// The service on this machine that the game may start itself when none answers.
    bool embedded = false;
    /// Starts the embedded service; true when started (the default runs xalvor-network).
    std::function<bool(std::string& error)> startService;
    /// Set when the player chose the service (XALVOR_NETWORK): failing to reach it is said.
    bool configured = false;
    /// First wait before signing in again after the service was lost; it doubles up to
    /// `maxRetry`.
    double firstRetry = 1;
    double maxRetry = 30;
};

/// The game network on the service. Its events run inside poll(), called once per frame by
/// the view's event hook.
class NetworkGameNetwork : public GameNetwork {
public:
    /// Talks through `client` to the service at `where` as `me`. `view` (may be null) shows the
    /// sign-in panel and the matchmaking, invitation, leaderboard and achievement panels;
    /// without one, invitations are accepted at once and the panels close at once.
    NetworkGameNetwork(std::unique_ptr<platform::network::Client> client,
                       platform::network::Endpoint where, platform::network::Identity me,
                       platform::View* view = nullptr, NetworkOptions options = {});
    ~NetworkGameNetwork() override;

    void authenticateLocalPlayer() override;
    /// Opens the sign-in panel, where the player chooses an alias.
    void showAuthenticationView() override;
    void findMatch(int minPlayers, int maxPlayers, GameNetworkDelegate* delegate) override;
    void achievementCenter() override;
    void leaderboardCenter() override;
    void reportHighScore(std::int64_t score) override;
    void reportAchievement(const std::string& request) override;
    void abandonne() override;
    bool sendDataToAllPlayers(const std::vector<std::uint8_t>& data) override;

    /// Runs what the network has delivered since the last call, and a due sign-in retry.
    void poll();
    /// Reads the local player's leaderboard entry into the online-match record (Flag1 set once
    /// the service has answered, after every request sent before).
    void retrieveMyScore();

    /// Whether the network may be used (false after a failed sign-in or a lost service).
    bool enableGameCenter() const { return enableGameCenter_; }
    /// Whether the local player is signed in.
    bool authenticated() const { return authenticated_; }
    /// The local player's id on the service, "" before the first sign-in.
    const std::string& playerId() const { return myId_; }
    /// Whether the current match's players are loaded and the host told.
    bool matchStarted() const { return matchStarted_; }
    /// The current match, or "".
    const std::string& match() const { return match_; }
    /// The opponent of the current match, or "".
    const std::string& IdAdversaire() const { return IdAdversaire_; }
    /// The reports waiting for the next sign-in.
    const HeldReports& heldReports() const { return held_; }

    /// Handles one event of the network (the client calls it from poll()).
    void onEvent(const platform::network::Event& e);

private:
    using Clock = std::chrono::steady_clock;
    // Replaced: the same player signed in from another game; signed in again only when the
    // player asks for the network.
    enum class Stage { Idle, Choosing, Answering, SignedIn, Away, Declined, Refused, Replaced };

    // The opponent's starting-side draw did not come in time: the match ends.
    void drawTimedOut();
    // The game clock of the view (scripted in a headless run), else a steady clock.
    double seconds() const;

    // Sign-in (NetworkGameNetwork.cpp).
    void signIn();
    void signInAnswer(std::uint64_t attempt, const platform::network::SignIn& answer);
    void signedIn(const platform::network::SignIn& answer);
    /// Keeps the alias signed in under; `was`: the alias the service says this sign-in replaced.
    void keepAlias(const std::string& was);
    /// Says on stderr and in an alert that the game network now knows the player by its alias,
    /// no longer as `was`.
    void sayRenamed(const std::string& was);
    // `brief`: a shorter reason for the window, when the client has one; `closing`: the
    // service's refusal, when it said why it closed the connection or took no sign-in.
    void lost(const std::string& error, const std::string& brief = "",
              const platform::network::Closing& closing = {});
    void replaced(const std::string& error);
    void endOnline(const std::string& reason);
    bool holdsReports() const;
    void scheduleRetry();
    void afterSignIn(std::function<void(bool ok)> action);
    void whenSignedIn(const char* release, std::function<void()> action);
    void runWaiting(bool ok);
    bool usable() const;
    void closePanel();
    void rememberDecline(bool declined);

    // Matches (NetworkMatch.cpp).
    void startSearch(GameNetworkDelegate* delegate);
    void inviteReceived(const platform::network::Event& e);
    void inviteWithdrawn(const platform::network::Event& e);
    // The invitation alert, when one is open, closes unanswered (its invitation withdrawn, or
    // no longer answerable: the link lost).
    void closeInvitation();
    bool inGameScene() const;
    void lookupPlayers();
    void playersLoaded(const std::string& match,
                       std::optional<std::vector<platform::network::PlayerInfo>> result);
    void opponentEntry(const std::string& match, const std::string& opponent,
                       const std::optional<platform::network::LeaderboardRead>& read);
    // The match under way ends with move code `colonne` (one no device sends), written into
    // the online-match record for the scene.
    void endMatchWith(std::int32_t colonne);
    void endMatch();
    void leaveFinishedMatch();
    void matchmakingPanel(bool show, const std::string& message = "");
    // Whether the game may invite `to`; when not (the player's own id, or no player id), the
    // player hears why and nothing is sent.
    bool invitable(const std::string& to);
    // The service did not send the invitation, for `reason` (its code) and `error` (its text):
    // the player hears why.
    void refusedInvitation(const std::string& reason, const std::string& error);
    // The search panel's "Waiting for `alias` ..." (for an invitation before the alias is known).
    static std::string waitingFor(const std::string& alias);
    // The panel of search `search`, an invitation to player `id`, names that player by alias.
    void nameInvitedPlayer(std::uint64_t search, const std::string& id);
    // The invitation the player sent ended for `reason` (the service's code): an alert says
    // which, naming the invited player.
    void invitationEnded(const std::string& reason);
    void searchFailed();
    // Cancel on the panel once the players are paired and the opponent's game has not
    // answered yet: this game leaves the match.
    void cancelWaitingMatch();
    void matchEvent(const platform::network::Event& e);
    void writeOpponentEntry();
    void deliver(const std::vector<std::uint8_t>& data);

    // Reports and views (NetworkReports.cpp).
    void sendReport(const HeldReport& report);
    void sendHeldReports();
    void showPanel(const std::string& title, const std::string& message, const char* release,
                   std::vector<platform::TextSpan> names = {});

    std::unique_ptr<platform::network::Client> client_;
    platform::network::Endpoint where_;
    platform::network::Identity me_;
    platform::View* view_;
    NetworkOptions options_;
    HeldReports held_;

    // Sign-in and reconnection.
    Stage stage_ = Stage::Idle;
    bool linkDoubtful_ = false;  // told to the scene as LiaisonMuette, until LiaisonEntendue
    bool resultKept_ = false;    // the scene kept the result of the game the loss ended
    platform::ObserverToken resultToken_;
    std::uint64_t attempt_ = 0;  // the sign-in whose answer counts
    bool enableGameCenter_ = true;
    bool authenticated_ = false;
    bool everSignedIn_ = false;
    bool spawned_ = false;
    bool saidUnreachable_ = false;
    int quickRetries_ = 0;       // retries while a just-started service comes up
    double retryDelay_ = 1;
    AttenteTirage tirage_;  // the watch on the opponent's draw
    std::optional<Clock::time_point> retryAt_;
    Clock::time_point signedInAt_;
    std::vector<std::function<void(bool)>> waiting_;  // requests made before the answer
    std::shared_ptr<SignInPanel> panel_;
    std::string myId_;
    std::string kept_;  // the alias kept in the data folder, "" when none is

    // The current match.
    bool matchStarted_ = false;
    bool searching_ = false;
    std::uint64_t search_ = 0;  // the running search; answers to earlier ones are ignored
    bool lookingUp_ = false;
    bool ended_ = false;       // the current match is over: later events about it are ignored
    bool sawGame_ = false;     // the online scene was shown for the current match
    std::string match_;
    std::vector<std::string> players_;  // the other players of match_
    GameNetworkDelegate* delegate_ = nullptr;
    std::string pendingInvite_;
    std::string pendingInviter_;      // the alias of the player whose invitation was accepted
    std::weak_ptr<int> inviteAlert_;  // alive while an invitation alert is open
    std::string inviteShown_;         // the invitation that alert asks about
    std::uint64_t panelShown_ = 0;    // the matchmaking panel shown, 0 when none
    std::string panelText_;           // its message
    std::vector<std::string> panelButtons_;   // its buttons, in the language it was shown in
    std::vector<std::string> inviteButtons_;  // those of the invitation alert
    std::string invited_;             // the player the running search invites, or ""
    std::string invitedAlias_;        // that player's alias (its id when none), "" until known
    std::string untold_;              // how the invitation ended, told once the alias is known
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

/// Options for the service on this machine at 127.0.0.1:`port`, started when none answers as
/// xalvor-network, ending after `idleExitSeconds` without a client. Its data go in the user's
/// default data folder whichever folder the game that starts it runs on, so the players it
/// knows do not depend on which game came first.
NetworkOptions embeddedService(std::uint16_t port, int idleExitSeconds);

/// The game network for a run of the game: the one named by XALVOR_NETWORK, else (windowed
/// runs only) the service on this machine, started if none answers; its events are
/// delivered by `view`'s event hook. Without an identity, the one that is not available.
std::unique_ptr<GameNetwork> makeGameNetwork(platform::View& view, bool headless);

}  // namespace app
