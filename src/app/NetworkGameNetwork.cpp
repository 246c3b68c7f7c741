/*
 * Links the game to the network client: sign-in, matchmaking behind an alert panel, passing match
 * data to the delegate, the player and opponent leaderboard rows, and score, achievement and panel
 * requests. The client's replies and events come back through callbacks. The view's event hook,
 * installed by makeGameNetwork, calls poll. Results reach the menus as named notifications posted
 * on the default center, and leaderboard rows are written into a Store on the data folder.
 * Callbacks tied to a match capture its id and drop their result when match_ has changed since, so
 * a reply from an earlier match or lookup cannot touch the current one.
 */
#include "app/NetworkGameNetwork.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "app/NumberMessage.h"
#include "app/Requests.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/View.h"
#include "platform/system/DataFolder.h"
#include "store/Store.h"

namespace app {

using platform::network::Event;

namespace {

// Posted each time the opponent's store row is rewritten from a leaderboard read.
constexpr const char* kReceptionMAJAdversaire = "ReceptionMAJAdversaire";
// matchmakingPanel uses this title to recognise its own panel before closing the open alert.
constexpr const char* kPanelTitle = "Online";
// The leaderboard panel lists at most this many rows.
constexpr std::size_t kTopEntries = 10;

void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }

// A new Store on the data folder is made for each write; none is kept between calls.
store::Store base() { return store::Store(platform::dataFolder()); }

// rfind at position 0 tests only the prefix, here the eight-byte PNG signature; empty or shorter
// bytes fail.
bool isPng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

// Replaces a photo file with the bytes of a PNG; anything else writes nothing.
void savePhoto(const char* name, const std::string& bytes) {
    if (!isPng(bytes)) return;
    const std::string path = platform::dataFile(name);
    // An empty path from dataFile is skipped without a message. When the bytes are not PNG, any
    // earlier file stays untouched.
    if (!path.empty() && !platform::writeFileAtomic(path, bytes)) {
        std::cerr << "xalvor: could not write " << path << '\n';
    }
}

}  // namespace

// Maps a menu request name to an achievement id by linear search. An unknown name gives nullptr,
// and reportAchievement then sends nothing.
const char* achievementFor(const std::string& request) {
    static const std::pair<const char*, const char*> table[] = {
        {"reportFacile1", "grp.facile1"},       {"reportNormal1", "grp.normal1"},
        {"reportDifficile1", "grp.difficile1"}, {"reportExtreme1", "grp.extreme1"},
        {"reportOnline1", "grp.online1"},       {"reportFacile2", "grp.facile2"},
        {"reportNormal2", "grp.normal2"},       {"reportDifficile2", "grp.difficile2"},
        {"reportExtreme2", "grp.extreme2"},     {"reportOnline2", "grp.online2"},
        {"reportFacile3", "grp.facile3"},       {"reportNormal3", "grp.normal3"},
        {"reportDifficile3", "grp.difficile3"}, {"reportExtreme3", "grp.extreme1"},
        {"reportOnline3", "grp.online3"}};
    for (const auto& [name, id] : table) {
        if (request == name) return id;
    }
    return nullptr;
}

bool acceptableMatchMessage(const std::vector<std::uint8_t>& data) {
    // A message passes only if it is 8 bytes long, decodes, and has type 0. Example: number 9 or
    // 12 is refused, while 100 and 100099 pass and 100100 does not.
    if (data.size() != 8) return false;
    const auto m = NumberMessage::decode(data);
    if (!m || m->type != 0) return false;
    const std::uint32_t n = m->number;
    const bool code = (n >= 1 && n <= 8) || n == 10 || n == 11 || n == 14;
    return n == 0 || code || (n >= 100 && n < 100100);
}

NetworkGameNetwork::NetworkGameNetwork(std::unique_ptr<platform::network::Client> client,
                                       std::uint16_t port, platform::network::Identity me,
                                       platform::View* view, std::string recipient)
    : client_(std::move(client)), port_(port), me_(std::move(me)), view_(view),
      recipient_(std::move(recipient)) {
    // Every client event is routed through onEvent.
    client_->setEventHandler([this](const Event& e) { onEvent(e); });
}

void NetworkGameNetwork::poll() { client_->poll(); }

// ---- sign-in --------------------------------------------------------------------------

void NetworkGameNetwork::authenticateLocalPlayer() {
    // Calls made while a sign-in is pending or after it succeeded do nothing.
    if (authenticated_ || authenticating_) return;
    if (!client_->connected()) {
        std::string error;
        // A failed connect leaves authenticating_ false, so a later call tries again; the error
        // text is not printed.
        if (!client_->connect(port_, error)) {
            enableGameCenter_ = false;
            return;
        }
    }
    authenticating_ = true;
    client_->authenticate(me_.id, me_.alias, me_.photo, [this](bool ok, const std::string& error) {
        // Cleared on both outcomes, so a failed sign-in can be retried.
        authenticating_ = false;
        if (!ok) {
            enableGameCenter_ = false;
            std::cerr << "xalvor: signing in to the game network as " << me_.id
                      << " failed: " << error << " (XALVOR_PLAYER chooses who plays here)\n";
            return;
        }
        authenticated_ = true;
        enableGameCenter_ = true;
        // The old photo is removed first, so a player whose photo is not a PNG is left with no
        // stale picture.
        platform::removeFile(platform::dataFile("PhotoMe.png"));
        Nom1 = me_.alias;
        savePhoto("PhotoMe.png", me_.photo);
    });
}

void NetworkGameNetwork::inviteReceived(const Event& e) {
    // Accepting stores the invite for the next findMatch, which consumes it, and posts
    // LocalPlayerAuthenticated so a menu can start the search.
    auto accept = [this, invite = e.invite] {
        pendingInvite_ = invite;
        post(request::LocalPlayerAuthenticated);
    };
    // Without a view, the invitation is accepted at once without asking.
    if (!view_) return accept();
    platform::Alert alert;
    alert.title = "Invitation";
    alert.message = e.alias + " invites you to a game.";
    alert.buttons = {"Decline", "Accept"};
    alert.onAnswer = [this, accept, invite = e.invite](int index) {
        // Index 1 is Accept; any other index declines the invite at the client.
        if (index == 1) {
            accept();
        } else {
            client_->declineInvite(invite);
        }
    };
    view_->presentAlert(std::move(alert));
}

// ---- matchmaking ----------------------------------------------------------------------

void NetworkGameNetwork::findMatch(int, int, GameNetworkDelegate* delegate) {
    // When not signed in, it posts the alert request and then OnlineCenter, and no search starts.
    if (!enableGameCenter_) {
        post(request::AlerteGameCenter);
        post(request::OnlineCenter);
        return;
    }
    retrieveMyScore();
    // Per-match state is reset before the new search, so nothing from the previous match reaches
    // it.
    matchStarted_ = false;
    match_.clear();
    players_.clear();
    delegate_ = delegate;
    early_.clear();
    myDraw_.reset();
    // Closes any panel left over from an earlier search before the new one is shown.
    matchmakingPanel(false);
    // A pending invite is used once and then cleared; when there is an invite, the recipient is
    // not sent.
    const std::string invite = std::exchange(pendingInvite_, std::string());
    searching_ = true;
    // Example: with no invite and recipient abc, the panel reads "Waiting for abc ...".
    matchmakingPanel(true, invite.empty() && !recipient_.empty()
                               ? "Waiting for " + recipient_ + " ..."
                               : std::string("Looking for an opponent ..."));
    client_->findMatch(invite, invite.empty() ? recipient_ : std::string(),
                       [this](bool ok, const std::string& error) {
                           // Success only means the request was accepted; the match itself arrives
                           // as a MatchFound event.
                           if (ok) return;
                           std::cerr << "xalvor: matchmaking failed: " << error << '\n';
                           searchFailed();
                       });
}

void NetworkGameNetwork::searchFailed() {
    // A failure reported after the search ended or was cancelled changes nothing.
    if (!searching_) return;
    searching_ = false;
    matchmakingPanel(false);
    post(request::Online);
}

// The stand-in for the matchmaking view: a panel with a Cancel button while the search runs.
void NetworkGameNetwork::matchmakingPanel(bool show, const std::string& message) {
    if (!view_) return;
    // This counter is static and shared by every instance, so each panel shown gets a new id.
    static std::uint64_t shown = 0;
    if (!show) {
        const platform::Alert* open = view_->alert();
        if (panel_ != 0 && open && open->title == kPanelTitle) {
            // panel_ is cleared before answerAlert, so the panel's own onAnswer sees a different
            // id and does not cancel the search.
            panel_ = 0;  // closing it ourselves is no cancel
            view_->answerAlert(0);
        }
        panel_ = 0;
        return;
    }
    const std::uint64_t id = ++shown;
    panel_ = id;
    platform::Alert alert;
    alert.title = kPanelTitle;
    alert.message = message;
    alert.buttons = {"Cancel"};
    // An answer from an older panel whose id no longer matches panel_ is ignored.
    alert.onAnswer = [this, id](int) {
        if (panel_ != id) return;
        panel_ = 0;
        // A Cancel after the search has already ended, for example by MatchFound, only closes the
        // panel.
        if (!searching_) return;
        searching_ = false;
        client_->cancelFind();
        post(request::Online);
    };
    view_->presentAlert(std::move(alert));
}

void NetworkGameNetwork::lookupPlayers() {
    // The match id is copied so the reply can be checked against the current match.
    const std::string match = match_;
    client_->lookupPlayers(players_, [this, match](auto result) {
        if (match != match_) return;  // a later request replaced this match
        std::vector<platform::network::PlayerInfo> players;
        if (result) {
            for (auto& p : *result) {
                // Only players named in the MatchFound event are kept from the reply.
                if (std::find(players_.begin(), players_.end(), p.id) != players_.end()) {
                    players.push_back(std::move(p));
                }
            }
        }
        // A failed or empty lookup ends the match instead of starting it.
        if (players.empty()) {
            matchStarted_ = false;
            if (delegate_) delegate_->matchEnded();
            post(request::Online);  // a menu waiting for this match releases its button
            return;
        }
        // MatchFound admits exactly one opponent, so this writes one row. Rank and score start at
        // 0 until the leaderboard read answers.
        for (const auto& p : players) {
            savePhoto("PhotoAdversaire.png", p.photo);
            IdAdversaire_ = p.id;
            Nom2 = p.alias;
            Flag2 = 0;
            Rank2 = 0;
            Score2 = 0;
            writeOpponentEntry();
            client_->loadScores(kClassement, [this, match, id = p.id](auto read) {
                opponentEntry(match, id, read);
            });
        }
        post(request::DebutMulti3);
        matchStarted_ = true;
        if (delegate_) delegate_->matchStarted();
        // early_ is moved out before delivering. Delivery stops if a delivered message led to a
        // different match.
        for (const auto& data : std::exchange(early_, {})) {
            if (match != match_) break;
            deliver(data);
        }
    });
}

void NetworkGameNetwork::writeOpponentEntry() {
    base().MAJMultijoueurOnline2(Flag2, Rank2, Score2, Nom2);
}

void NetworkGameNetwork::opponentEntry(const std::string& match, const std::string& opponent,
                                       const std::optional<platform::network::LeaderboardRead>& read) {
    // Drops a reply for an earlier match or for an opponent replaced since.
    if (match != match_ || opponent != IdAdversaire_) return;  // a later lookup's opponent
    Flag2 = 0;
    // A failed read still writes the row with flag 0 and zeros, and notifies.
    if (!read) {
        Rank2 = 0;
        Score2 = 0;
        writeOpponentEntry();
        post(kReceptionMAJAdversaire);
        return;
    }
    // If the opponent is absent from the read, nothing is written or posted, and the zeroed row
    // from lookupPlayers stays.
    for (const auto& s : read->scores) {
        if (s.player != opponent) continue;
        Flag2 = 1;
        if (!s.alias.empty()) Nom2 = s.alias;
        Rank2 = s.rank;
        Score2 = s.value;
        writeOpponentEntry();
        post(kReceptionMAJAdversaire);
    }
}

void NetworkGameNetwork::retrieveMyScore() {
    client_->loadScores(kClassement, [this](auto read) {
        if (!read) return;
        Flag1 = 1;
        // A read with no local entry still sets flag 1, with rank and score 0.
        Rank1 = read->local ? read->local->rank : 0;
        Score1 = read->local ? read->local->value : 0;
        base().MAJMultijoueurOnline1(Flag1, Rank1, Score1, Nom1);
    });
}

// ---- match events ---------------------------------------------------------------------

void NetworkGameNetwork::opponentDisconnected() {
    // The store update and ReceptionColonne come before the match ends for the delegate.
    base().MAJMultijoueurColonne(15);
    post(request::ReceptionColonne);
    matchStarted_ = false;
    if (delegate_) delegate_->matchEnded();
    post(request::Online);  // a menu still waiting for this match releases its button
}

void NetworkGameNetwork::onEvent(const Event& e) {
    // True only for an event of the current, non-empty match from a player listed in players_.
    const bool fromOpponent = !e.match.empty() && e.match == match_ &&
                              std::find(players_.begin(), players_.end(), e.player) != players_.end();
    switch (e.kind) {
        case Event::Kind::MatchFound:
            // A match found while not searching, or with other than one opponent, is left, and any
            // search is ended.
            if (!searching_ || e.players.size() != 1) {
                client_->leaveMatch(e.match);  // not ours to play
                return searchFailed();
            }
            searching_ = false;
            matchmakingPanel(false);
            match_ = e.match;
            players_ = e.players;
            expected_ = e.expected;
            // Players are looked up at once only when no more players are expected; otherwise a
            // PlayerState 1 from the opponent starts the lookup.
            if (!matchStarted_ && expected_ == 0) lookupPlayers();
            return;
        case Event::Kind::Data:
            // Only the opponent of the current match speaks, and only in well-formed messages;
            // what comes before the match is set up waits for it.
            if (!fromOpponent || !acceptableMatchMessage(e.data)) return;
            // Data arriving before lookupPlayers finishes is queued and then delivered in order.
            if (!matchStarted_) {
                early_.push_back(e.data);
                return;
            }
            return deliver(e.data);
        case Event::Kind::PlayerState:
            if (!fromOpponent) return;
            // State 2 ends the match as a disconnection.
            if (e.state == 2) {
                opponentDisconnected();
            } else if (e.state == 1 && !matchStarted_ && expected_ == 0) {
                lookupPlayers();
            }
            return;
        case Event::Kind::Invitation:
            return inviteReceived(e);
        case Event::Kind::FindFailed:
            std::cerr << "xalvor: matchmaking failed: " << e.error << '\n';
            return searchFailed();
        case Event::Kind::Lost:
            std::cerr << "xalvor: " << e.error << "; online play is off\n";
            // With authenticated_ cleared, authenticateLocalPlayer can sign in again; any search
            // and any running match are ended.
            authenticated_ = false;
            enableGameCenter_ = false;
            searchFailed();
            if (matchStarted_) opponentDisconnected();
            return;
    }
}

void NetworkGameNetwork::abandonne() {
    if (delegate_) delegate_->matchEnded();
}

bool NetworkGameNetwork::sendDataToAllPlayers(const std::vector<std::uint8_t>& data) {
    // Returns false when no match is set.
    if (match_.empty()) return false;
    // The first draw or "no draw" sent in a match is this device's starting-side number.
    if (const auto m = NumberMessage::decode(data); m && !myDraw_ && (m->number == 0 || m->number >= 100)) {
        myDraw_ = m->number;
    }
    return client_->sendToAll(match_, data);
}

void NetworkGameNetwork::deliver(const std::vector<std::uint8_t>& data) {
    if (!delegate_) return;
    // Both devices drew the same number: each would wait for the other to move first. The
    // device of the greater player id takes the opponent's number as "no draw", so it starts
    // and the other waits.
    const auto m = NumberMessage::decode(data);
    // Example: both devices send 150. The device whose id compares greater as a string gets a
    // number 0 message instead, while the other receives 150 unchanged.
    if (m && myDraw_ && *myDraw_ >= 100 && m->number == *myDraw_ && me_.id > IdAdversaire_) {
        return delegate_->matchDidReceiveData(NumberMessage{0, 0}.encode());
    }
    delegate_->matchDidReceiveData(data);
}

// ---- leaderboard and achievements -----------------------------------------------------

void NetworkGameNetwork::reportHighScore(std::int64_t score) {
    // Scores are dropped when not signed in; nothing is held here.
    if (!authenticated_) return;
    client_->reportScore(kClassement, score);
}

void NetworkGameNetwork::reportAchievement(const std::string& request) {
    const char* id = achievementFor(request);
    if (!authenticated_ || !id) return;
    // Achievements are always reported as fully done.
    client_->reportAchievement(id, 100.0);
}

// The stand-in for the network's own views: a panel the player closes with OK, after which
// the menu's button is released.
void NetworkGameNetwork::showPanel(const std::string& title, const std::string& message,
                                   const char* release) {
    // Without a view, the release is posted at once.
    if (!view_) return post(release);
    platform::Alert alert;
    alert.title = title;
    alert.message = message;
    alert.buttons = {"OK"};
    // The release is posted whichever button answers.
    alert.onAnswer = [release](int) { post(release); };
    view_->presentAlert(std::move(alert));
}

void NetworkGameNetwork::achievementCenter() {
    if (!enableGameCenter_) {
        post(request::AlerteGameCenter);
        post(request::AchievementCenter);
        return;
    }
    client_->loadAchievements([this](auto list) {
        std::string message;
        if (!list) {
            message = "The achievements could not be read.";
        } else if (list->empty()) {
            message = "No achievement yet.";
        }
        if (list) {
            // Ids are joined by commas. An empty list keeps "No achievement yet.", and a failed
            // read shows only its message.
            for (const auto& a : *list) message += (message.empty() ? "" : ", ") + a.id;
        }
        showPanel("Achievements", message, request::AchievementCenter);
    });
}

void NetworkGameNetwork::leaderboardCenter() {
    if (!enableGameCenter_) {
        post(request::AlerteGameCenter);
        post(request::LeaderboardCenter);
        return;
    }
    client_->loadScores(kClassement, [this](auto read) {
        std::string message;
        if (!read) {
            message = "The leaderboard could not be read.";
        } else if (read->scores.empty()) {
            message = "No score yet.";
        } else {
            for (std::size_t i = 0; i < read->scores.size() && i < kTopEntries; ++i) {
                const auto& s = read->scores[i];
                // Rows are joined by three spaces on one line, for example "1. Ann 500   2. Bob
                // 400".
                message += (i ? "   " : "") + std::to_string(s.rank) + ". " + s.alias + " " +
                           std::to_string(s.value);
            }
        }
        showPanel("Leaderboard", message, request::LeaderboardCenter);
    });
}

// ---- choice of network ----------------------------------------------------------------

std::unique_ptr<GameNetwork> makeGameNetwork(platform::View& view, bool headless) {
    // The client connects once here. If that fails, the error is printed and the unavailable
    // network is returned.
    if (auto port = platform::network::servicePort(headless)) {
        auto client = std::make_unique<platform::network::Client>();
        std::string error;
        if (client->connect(*port, error)) {
            auto network = std::make_unique<NetworkGameNetwork>(
                std::move(client), *port, platform::network::localIdentity(), &view,
                platform::network::inviteRecipient());
            NetworkGameNetwork* raw = network.get();
            // The hook polls the client on every view event and holds a raw pointer, so it relies
            // on the returned network staying alive.
            view.setEventHook([raw](platform::View&) { raw->poll(); });
            return network;
        }
        std::cerr << "xalvor: " << error << "; online play is off (run xalvor-network to play online)\n";
    }
    return std::make_unique<UnavailableGameNetwork>();
}

}  // namespace app
