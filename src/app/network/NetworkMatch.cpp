// The game-network object's matches: matchmaking and its panel, invitations, the player
// lookup that fills the opponent's entry, and the match's events. Everything the service
// says about a match is checked before it acts, and an ended match hears nothing more.

#include <algorithm>
#include <iostream>
#include <string_view>
#include <utility>

#include "app/words/ConnectionErrors.h"
#include "app/DataFiles.h"
#include "app/network/NetworkGameNetwork.h"
#include "app/words/NetworkWords.h"
#include "app/network/NumberMessage.h"
#include "app/words/RefusalReasons.h"
#include "app/Requests.h"
#include "net/Crypto.h"
#include "net/Wire.h"
#include "photo/Photo.h"
#include "platform/core/NameRun.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/View.h"
#include "platform/network/Identity.h"
#include "platform/system/DataFolder.h"
#include "platform/system/Verbose.h"
#include "store/MoveCodes.h"
#include "store/Phrases.h"
#include "store/Store.h"

namespace app {

using platform::network::Event;

namespace {

constexpr const char* kReceptionMAJAdversaire = "ReceptionMAJAdversaire";
// The search panel's title: the name of the menu's button, the same in every language.
constexpr const char* kPanelTitle = "Online";

void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }

store::Store base() { return store::Store(platform::dataFolder()); }

// The network's words in the language the game shows now.
const NetworkWords& words() { return networkWords(shownLangage()); }

// The opponent's photo, framed at the player picture's size as one's own is, so that a small
// one fills the picture's place; without a usable one the file goes, so that no earlier
// opponent's face is shown for this one.
void saveOpponentPhoto(const std::string& bytes) {
    const std::string path = platform::dataFile(kPhotoAdversaireFile);
    if (path.empty()) return;
    std::string problem;
    const auto framed = bytes.empty() || bytes.size() > net::kMaxPhoto ? std::nullopt : photo::framedPhoto(bytes, problem);
    if (!framed) {
        platform::removeFile(path);
        return;
    }
    if (!platform::writeFileAtomic(path, *framed)) std::cerr << "xalvor: could not write " << path << '\n';
}

}  // namespace

bool acceptableMatchMessage(const std::vector<std::uint8_t>& data) {
    const auto m = NumberMessage::decode(data);
    if (!m || m->type != 0) return false;
    const std::uint32_t n = m->number;
    const bool code = (n >= 1 && n <= 8) || n == 10 || n == 11 || n == 14;
    return n == 0 || code || n >= 100;
}

// ---- matchmaking ----------------------------------------------------------------------

void NetworkGameNetwork::findMatch(int, int, GameNetworkDelegate* delegate) {
    whenSignedIn(request::OnlineCenter, [this, delegate] { startSearch(delegate); });
}

void NetworkGameNetwork::startSearch(GameNetworkDelegate* delegate) {
    if (pendingInvite_.empty() && !options_.recipient.empty() && !invitable(options_.recipient)) {
        post(request::Online);  // nothing was sent: the menu's button is released
        return;
    }
    retrieveMyScore();
    if (!match_.empty()) client_->leaveMatch(match_);  // the last match is over for good
    matchStarted_ = false;
    lookingUp_ = false;
    ended_ = false;
    sawGame_ = false;
    match_.clear();
    players_.clear();
    delegate_ = delegate;
    early_.clear();
    myDraw_.reset();
    matchmakingPanel(false);
    const std::string invite = std::exchange(pendingInvite_, std::string());
    const std::string inviter = std::exchange(pendingInviter_, std::string());
    const std::string& to = options_.recipient;
    const bool inviting = invite.empty() && !to.empty();
    searching_ = true;
    invited_ = inviting ? to : std::string();
    invitedAlias_.clear();
    untold_.clear();
    const NetworkWords& w = words();
    if (!invite.empty()) {
        matchmakingPanel(true, waitingFor(inviter));  // joining the player who invited
    } else {
        matchmakingPanel(true, inviting ? w.waitingOpponent : w.looking);
    }
    // Only the answer to this search counts: a late failure of an earlier one (cancelled
    // meanwhile) must not end it.
    const std::uint64_t search = ++search_;
    client_->findMatch(invite, invite.empty() ? to : std::string(),
                       [this, search, inviting, answered = !invite.empty()](
                           bool ok, const std::string& error, const std::string& reason) {
                           if (search != search_) return;
                           // The invited player is asked for only once the service has sent
                           // the invitation: it shows that player to its inviter, to no one else.
                           if (ok && inviting) return nameInvitedPlayer(search, invited_);
                           // The connection went: the loss, told next, ends the search.
                           if (ok || !client_->connected()) return;
                           platform::detail() << "xalvor: matchmaking failed: " << error << '\n';
                           searchFailed();
                           // No answer came: the service is out of reach for this game.
                           if (reason == "unreachable") {
                               if (view_) {
                                   view_->presentAlert({kPanelTitle, unreachableSentence(shownLangage()),
                                                        {"OK"}, {}});
                               }
                               return;
                           }
                           // An accepted invitation that ended meanwhile: the player hears why.
                           if (answered && view_) {
                               view_->presentAlert({words().invitation,
                                                    refusalReason(shownLangage(), reason, error), {"OK"}, {}});
                           }
                           if (inviting) refusedInvitation(reason, error);
                       });
}

// An invitation the game does not send: to the player itself, or to a text that names no
// player. The player hears why; the service hears nothing (it would count either as a fault).
bool NetworkGameNetwork::invitable(const std::string& to) {
    const NetworkWords& w = words();
    std::string said;
    if (!net::isPlayerId(to)) {
        said = store::NomPuisTexte(platform::network::cleanedAlias(to), w.notAnId);
    } else if (to == myId_) {
        said = w.self;
    } else {
        return true;
    }
    platform::detail() << "xalvor: no invitation sent: " << platform::withoutIsolates(said) << '\n';
    if (view_) view_->presentAlert({w.invitation, said, {"OK"}, {}});
    return false;
}

// The service did not send the invitation: the player hears why. Only the id is known then
// (the service shows the alias only to a player it has sent the invitation).
void NetworkGameNetwork::refusedInvitation(const std::string& reason, const std::string& error) {
    if (!view_) return;
    if (reason == "busy" || reason == "unknown") {
        invitedAlias_ = invited_;
        return invitationEnded(reason);
    }
    // Any other refusal (invited a moment ago, with the wait the service gives; or the service
    // could not take the invitation): in the game's words where it knows them.
    const std::string said = refusalReason(shownLangage(), reason, error);
    if (!said.empty()) view_->presentAlert({words().invitation, said, {"OK"}, {}});
}

std::string NetworkGameNetwork::waitingFor(const std::string& alias) {
    const NetworkWords& w = words();
    if (alias.empty()) return w.waitingOpponent;
    const std::string_view elided = w.waitingForElided ? w.waitingForElided : "";
    return store::TextePuisNom(w.waitingFor, alias, elided) + " ...";
}

void NetworkGameNetwork::searchFailed() {
    if (!searching_) return;
    searching_ = false;
    matchmakingPanel(false);
    post(request::Online);
}

// The stand-in for the matchmaking view: a panel with a Cancel button while the search runs.
void NetworkGameNetwork::matchmakingPanel(bool show, const std::string& message) {
    if (!view_) return;
    static std::uint64_t shown = 0;
    if (!show) {
        // Closed without an answer (closing it ourselves is no cancel), whether open or
        // queued behind another alert.
        if (std::exchange(panelShown_, 0) != 0) {
            view_->closeAlerts([this](const platform::Alert& a) {
                return a.title == kPanelTitle && a.buttons == panelButtons_;
            });
        }
        return;
    }
    const std::uint64_t id = ++shown;
    panelShown_ = id;
    panelText_ = message;
    platform::Alert alert;
    alert.title = kPanelTitle;
    alert.message = message;
    alert.buttons = {words().cancel};
    panelButtons_ = alert.buttons;
    alert.onAnswer = [this, id](int) {
        if (panelShown_ != id) return;
        panelShown_ = 0;
        if (!searching_) return cancelWaitingMatch();
        searching_ = false;
        client_->cancelFind();
        post(request::Online);
    };
    view_->presentAlert(std::move(alert));
}

// Cancel pressed once the service has paired the players, before the opponent's game has
// answered: the match is left, as the player leaves a search.
void NetworkGameNetwork::cancelWaitingMatch() {
    const bool answered = matchStarted_ && !tirage_.attend();
    if (match_.empty() || ended_ || answered) return;
    client_->leaveMatch(match_);
    endMatch();
    match_.clear();
    players_.clear();
    post(request::Online);
}

// The player names the invited player by id; the panel shows the alias once the service has
// told it, as long as that search still waits. An end of the invitation that came first is
// told then, by alias (by id when the service names no alias).
void NetworkGameNetwork::nameInvitedPlayer(std::uint64_t search, const std::string& id) {
    client_->lookupPlayers({id}, [this, search, id](auto result) {
        if (search != search_) return;
        std::string alias;
        for (const auto& p : result ? *result : std::vector<platform::network::PlayerInfo>{}) {
            if (p.id == id && alias.empty()) alias = platform::network::cleanedAlias(p.alias);
        }
        invitedAlias_ = alias.empty() ? id : alias;
        if (!untold_.empty()) return invitationEnded(std::exchange(untold_, std::string()));
        if (alias.empty() || !searching_ || panelShown_ == 0 || !view_) return;
        matchmakingPanel(false);
        matchmakingPanel(true, waitingFor(alias));
    });
}

void NetworkGameNetwork::invitationEnded(const std::string& reason) {
    if (invited_.empty() || !view_) return;
    if (invitedAlias_.empty()) {
        untold_ = reason;  // told once the alias is known
        return;
    }
    const store::Store b = base();
    const int langage = b.Parametre().Langage;
    const NetworkWords& w = networkWords(langage);
    std::string said;
    if (reason == "declined") said = w.declined;
    if (reason == "busy") said = w.busy;
    if (reason == "timeout") said = w.noAnswer;
    if (reason == "unknown") said = w.unknown;  // no such player, or not signed in
    // Gone while invited: the words the game uses for an opponent gone.
    if (reason == "gone") said = b.Texte(langage)(71);
    if (said.empty()) return;
    view_->presentAlert({w.invitation, store::NomPuisTexte(invitedAlias_, said), {"OK"}, {}});
}

// ---- invitations ----------------------------------------------------------------------

bool NetworkGameNetwork::inGameScene() const {
    const platform::Scene* s = view_ ? view_->scene() : nullptr;
    return s && s->className() != "Menu";
}

// In a game, or with an invitation already being answered, or in a match, the inviter hears
// "busy" and the player sees nothing; in the menu one alert asks the player.
void NetworkGameNetwork::inviteReceived(const Event& e) {
    if (!net::validName(e.invite)) return;
    const bool inMatch = (matchStarted_ && !ended_) || searching_;
    if (!usable() || inMatch || inGameScene() || !inviteAlert_.expired() || panel_) {
        client_->declineInvite(e.invite, true);
        return;
    }
    const std::string alias = platform::network::cleanedAlias(e.alias);
    auto accept = [this, invite = e.invite, alias] {
        pendingInvite_ = invite;
        pendingInviter_ = alias;
        post(request::LocalPlayerAuthenticated);
    };
    if (!view_) return accept();
    const NetworkWords& w = words();
    const std::string from = alias.empty() ? std::string(w.aPlayer) : alias;
    auto open = std::make_shared<int>(0);  // dies with the alert, answered or closed
    inviteAlert_ = open;
    inviteShown_ = e.invite;
    platform::Alert alert;
    alert.title = w.invitation;
    alert.message = store::NomPuisTexte(from, w.invites);
    alert.buttons = {w.decline, w.accept};
    inviteButtons_ = alert.buttons;
    alert.onAnswer = [this, accept, open, invite = e.invite](int index) {
        inviteAlert_.reset();
        if (index == 1 && usable()) return accept();
        client_->declineInvite(invite, false);
        // Accepted with no sign-in to answer through: the player hears why nothing follows.
        if (index == 1 && view_) {
            view_->presentAlert({words().invitation, unreachableSentence(shownLangage()), {"OK"}, {}});
        }
    };
    view_->presentAlert(std::move(alert));
}

// The inviter withdrew the invitation (or it expired): its alert closes unanswered.
void NetworkGameNetwork::inviteWithdrawn(const Event& e) {
    if (e.invite == inviteShown_) closeInvitation();
}

void NetworkGameNetwork::closeInvitation() {
    if (inviteAlert_.expired() || !view_) return;
    view_->closeAlerts([this](const platform::Alert& a) { return a.buttons == inviteButtons_; });
    inviteAlert_.reset();
}

// ---- the players of the match -----------------------------------------------------------

void NetworkGameNetwork::lookupPlayers() {
    if (lookingUp_ || matchStarted_ || ended_) return;  // one lookup per match
    lookingUp_ = true;
    const std::string match = match_;
    client_->lookupPlayers(players_, [this, match](auto result) {
        // The connection went: the loss, told next, ends the match.
        if (!result && !client_->connected()) return;
        playersLoaded(match, std::move(result));
    });
}

void NetworkGameNetwork::playersLoaded(
    const std::string& match, std::optional<std::vector<platform::network::PlayerInfo>> result) {
    if (match != match_ || ended_) return;  // a later request replaced this match
    lookingUp_ = false;
    std::vector<platform::network::PlayerInfo> players;
    if (result) {
        for (auto& p : *result) {
            const bool ours = std::find(players_.begin(), players_.end(), p.id) != players_.end();
            const bool again = std::any_of(players.begin(), players.end(),
                                           [&](const auto& q) { return q.id == p.id; });
            if (ours && !again) players.push_back(std::move(p));
        }
    }
    if (players.empty()) {
        ended_ = true;
        matchmakingPanel(false);
        if (delegate_) delegate_->matchEnded();
        post(request::Online);  // a menu waiting for this match releases its button
        return;
    }
    for (const auto& p : players) {
        saveOpponentPhoto(p.photo);
        IdAdversaire_ = p.id;
        Nom2 = platform::network::cleanedAlias(p.alias);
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
    tirage_.debut(seconds());
    for (const auto& data : std::exchange(early_, {})) {
        if (match != match_ || ended_) break;
        deliver(data);
    }
}

void NetworkGameNetwork::writeOpponentEntry() {
    base().MAJMultijoueurOnline2(Flag2, Rank2, Score2, Nom2);
}

void NetworkGameNetwork::opponentEntry(const std::string& match, const std::string& opponent,
                                       const std::optional<platform::network::LeaderboardRead>& read) {
    if (match != match_ || opponent != IdAdversaire_) return;  // a later lookup's opponent
    Flag2 = 0;
    if (!read) {
        Rank2 = 0;
        Score2 = 0;
        writeOpponentEntry();
        post(kReceptionMAJAdversaire);
        return;
    }
    for (const auto& s : read->scores) {
        if (s.player != opponent || s.rank < 0) continue;
        Flag2 = 1;
        if (net::validName(s.alias)) Nom2 = platform::network::cleanedAlias(s.alias);
        Rank2 = s.rank;
        Score2 = s.value;
        writeOpponentEntry();
        post(kReceptionMAJAdversaire);
        break;  // the opponent's entry once, however often the list names it
    }
}

void NetworkGameNetwork::retrieveMyScore() {
    client_->loadScores(kClassement, [this](auto read) {
        if (!read) return;
        Flag1 = 1;
        const bool mine = read->local && read->local->rank >= 0;
        Rank1 = mine ? read->local->rank : 0;
        Score1 = mine ? read->local->value : 0;
        base().MAJMultijoueurOnline1(Flag1, Rank1, Score1, Nom1);
    });
}

// ---- match events ---------------------------------------------------------------------

void NetworkGameNetwork::endMatch() {
    matchmakingPanel(false);  // a panel still waiting for the opponent's game
    tirage_.arrete();
    ended_ = true;
    matchStarted_ = false;
    lookingUp_ = false;
    early_.clear();
    if (delegate_) delegate_->matchEnded();
}

double NetworkGameNetwork::seconds() const {
    if (view_) return view_->now();
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void NetworkGameNetwork::drawTimedOut() {
    std::cerr << "xalvor: the opponent's starting-side draw did not come within " << kDelaiTirage
              << " s; the match ends\n";
    client_->leaveMatch(match_);
    endMatch();
    match_.clear();
    players_.clear();
    post(request::Online);  // releases the menu's Online button
    // The player hears it in the words the game uses for an opponent gone.
    if (view_) {
        const store::Store b = base();
        const std::string gone = b.Texte(b.Parametre().Langage)(71);
        view_->presentAlert({kPanelTitle, store::NomPuisTexte(Nom2, gone), {"OK"}, {}});
    }
}

void NetworkGameNetwork::endMatchWith(std::int32_t colonne) {
    base().MAJMultijoueurColonne(colonne);
    post(request::ReceptionColonne);
    endMatch();
    post(request::Online);  // a menu still waiting for this match releases its button
}

// Once the player is back in the menu after the online scene, the match is over: the
// service hears it, so that invitations reach the player again.
void NetworkGameNetwork::leaveFinishedMatch() {
    if (match_.empty() || !view_ || !view_->scene()) return;
    const std::string scene = view_->scene()->className();
    if (scene == "JeuOnline") sawGame_ = true;
    if (scene == "JeuOnline" && matchStarted_ && !ended_) {
        for (const auto& data : std::exchange(early_, {})) deliver(data);  // the board is open now
    }
    if (scene != "Menu" || !sawGame_) return;
    sawGame_ = false;
    if (!ended_) endMatch();
    client_->leaveMatch(match_);
    match_.clear();
    players_.clear();
}

void NetworkGameNetwork::matchEvent(const Event& e) {
    if (e.match.empty() || e.match != match_ || ended_) return;  // not the current match
    const bool fromOpponent =
        std::find(players_.begin(), players_.end(), e.player) != players_.end();
    if (!fromOpponent) return;
    if (e.kind == Event::Kind::Data) {
        // Only well-formed messages; what comes before the match is set up waits for it.
        if (!acceptableMatchMessage(e.data)) return;
        if (!matchStarted_) {
            if (early_.size() < 16) early_.push_back(e.data);
            return;
        }
        return deliver(e.data);
    }
    if (e.state == 2) {
        endMatchWith(store::kColonneDeconnexion);  // the service saw the opponent go
    } else if (e.state == 1 && !matchStarted_) {
        lookupPlayers();
    }
}

void NetworkGameNetwork::onEvent(const Event& e) {
    switch (e.kind) {
    case Event::Kind::MatchFound: {
        const bool valid = net::validName(e.match) && e.players.size() == 1 &&
                           net::validName(e.players[0]) && e.players[0] != myId_;
        if (!searching_ || !valid || e.match == match_) {
            if (net::validName(e.match) && e.match != match_) client_->leaveMatch(e.match);
            if (searching_) searchFailed();  // a malformed match ends the search
            return;
        }
        // The panel stays until the opponent's game answers: its link may be silent a while
        // (then the match ends when its draw does not come), and the player sees the wait.
        searching_ = false;
        if (panelShown_ != 0 && panelText_ == words().looking) {
            matchmakingPanel(false);
            matchmakingPanel(true, words().waitingOpponent);
        }
        match_ = e.match;
        players_ = e.players;
        if (e.expected == 0) lookupPlayers();
        return;
    }
    case Event::Kind::Data:
    case Event::Kind::PlayerState: return matchEvent(e);
    case Event::Kind::Invitation: return inviteReceived(e);
    case Event::Kind::InvitationWithdrawn: return inviteWithdrawn(e);
    case Event::Kind::FindFailed:
        platform::detail() << "xalvor: matchmaking failed: " << e.error << " (" << e.reason << ")\n";
        if (searching_) invitationEnded(e.reason);
        return searchFailed();
    case Event::Kind::Lost: return lost(e.error, e.reason, e.closing);
    case Event::Kind::Replaced: return replaced(e.error);
    case Event::Kind::PhotoRefused:
        // What the opponents will see in its place: the default picture.
        me_.shownPhoto.clear();
        platform::removeFile(platform::dataFile(kPhotoMeFile));
        return;
    }
}

void NetworkGameNetwork::abandonne() {
    if (delegate_) delegate_->matchEnded();
}

bool NetworkGameNetwork::sendDataToAllPlayers(const std::vector<std::uint8_t>& data) {
    if (match_.empty() || ended_ || !authenticated_) return false;
    // The first draw or "no draw" sent in a match is this device's starting-side number.
    if (const auto m = NumberMessage::decode(data); m && !myDraw_ && (m->number == 0 || m->number >= 100)) {
        myDraw_ = m->number;
    }
    return client_->sendToAll(match_, data);
}

void NetworkGameNetwork::deliver(const std::vector<std::uint8_t>& data) {
    if (!delegate_) return;
    const auto m = NumberMessage::decode(data);
    if (!m) return;
    // A move that comes before the board is open (the menu opens it in the frame after the
    // draws) waits for it, as what comes before the players are known does.
    const platform::Scene* scene = view_ ? view_->scene() : nullptr;
    if (!m->isDraw() && view_ && (!scene || scene->className() != "JeuOnline")) {
        if (early_.size() < 16) early_.push_back(data);
        return;
    }
    tirage_.recoit(*m);
    if (!tirage_.attend()) matchmakingPanel(false);  // the opponent's game answered
    // The starting side, from both draws as both devices judge it (commenceLaPartie): the
    // scene hears "no draw" when this device begins, the greatest draw when the opponent does.
    if (m->isDraw() && myDraw_) {
        const bool moi = commenceLaPartie(*myDraw_, m->number, myId_, IdAdversaire_);
        return delegate_->matchDidReceiveData(NumberMessage{0, moi ? 0u : 0xffffffffu}.encode());
    }
    delegate_->matchDidReceiveData(data);
}

}  // namespace app
