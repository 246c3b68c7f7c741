// The game-network object's sign-in: the panel the first time, the answer, and signing in
// again by itself (with a growing wait) when the service goes away and comes back, but only
// when its player asks once the same player has signed in from another game.

#include "app/network/NetworkGameNetwork.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "app/words/ConnectionErrors.h"
#include "app/DataFiles.h"
#include "app/words/NetworkWords.h"
#include "app/words/RefusalReasons.h"
#include "app/Requests.h"
#include "app/menu/SignInPanel.h"
#include "app/network/SignInStatus.h"
#include "app/words/SignInWords.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/View.h"
#include "platform/system/DataFolder.h"
#include "platform/system/Verbose.h"
#include "store/MoveCodes.h"
#include "store/Store.h"

namespace app {

using platform::network::Event;

namespace {

// While a service the game just started comes up: this many retries, this far apart.
constexpr int kQuickRetries = 30;
constexpr double kQuickRetry = 0.1;
// A sign-in that lasted this long was no flap.
constexpr auto kStable = std::chrono::seconds(10);
// The refusals the player can mend by choosing another alias.
bool aliasRefusal(const std::string& reason) {
    return reason == "alias-taken" || reason == "bad-alias";
}

void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }

std::string folderOf(const std::string& folder) { return folder.empty() ? platform::dataFolder() : folder; }

std::string folderFile(const std::string& folder, const char* name) {
    return folderOf(folder) + "/" + name;
}

}  // namespace

NetworkGameNetwork::NetworkGameNetwork(std::unique_ptr<platform::network::Client> client,
                                       platform::network::Endpoint where,
                                       platform::network::Identity me, platform::View* view,
                                       NetworkOptions options)
    : client_(std::move(client)), where_(std::move(where)), me_(std::move(me)), view_(view),
      options_(std::move(options)), held_(folderFile(options_.dataFolder, kHeldFile)),
      retryDelay_(options_.firstRetry) {
    client_->setEventHandler([this](const Event& e) { onEvent(e); });
    kept_ = platform::network::storedAlias(folderOf(options_.dataFolder));
    setNotSignedInReason("");
    resultToken_ = platform::NotificationCenter::defaultCenter().addObserver(
        request::ResultatAcquis, [this] { resultKept_ = true; });
}

// The view may be gone already (it ends before the application does): it is not touched.
NetworkGameNetwork::~NetworkGameNetwork() = default;

void NetworkGameNetwork::poll() {
    client_->poll();
    if (const bool doubtful = client_->linkDoubtful(); doubtful != linkDoubtful_) {
        linkDoubtful_ = doubtful;
        post(doubtful ? request::LiaisonMuette : request::LiaisonEntendue);
    }
    if (tirage_.expire(seconds())) drawTimedOut();
    if (retryAt_ && Clock::now() >= *retryAt_) {
        retryAt_.reset();
        signIn();
    }
    leaveFinishedMatch();
}

// ---- sign-in ---------------------------------------------------------------------------

void NetworkGameNetwork::authenticateLocalPlayer() {
    if (stage_ != Stage::Idle) return;
    if (me_.alias.empty()) {
        if (platform::fileExists(folderFile(options_.dataFolder, kDeclinedFile))) {
            // Declined before: asked again only when the player wants the network.
            stage_ = Stage::Declined;
            enableGameCenter_ = false;
            return;
        }
        // The first start: the login view asks for an alias.
        stage_ = Stage::Choosing;
        post(request::PresentAuthentication);
        return;
    }
    signIn();
}

void NetworkGameNetwork::showAuthenticationView() {
    if (!view_ || panel_ || (stage_ != Stage::Choosing && stage_ != Stage::Refused)) return;
    SignInPanel::Handlers handlers;
    handlers.confirm = [this](const std::string& alias) {
        me_.alias = alias;
        signIn();
    };
    handlers.later = [this] {
        // Declining plays offline, and is kept: the network's buttons ask again.
        closePanel();
        retryAt_.reset();
        stage_ = Stage::Declined;
        enableGameCenter_ = false;
        rememberDecline(true);
        runWaiting(false);
    };
    const std::string offer = me_.alias.empty() ? platform::network::defaultAlias() : me_.alias;
    panel_ = std::make_shared<SignInPanel>(view_->size(), "Xalvor Network", offer,
                                           std::move(handlers), shownLangage());
    view_->presentPanel(panel_);
}

void NetworkGameNetwork::rememberDecline(bool declined) {
    const std::string file = folderFile(options_.dataFolder, kDeclinedFile);
    if (!declined) {
        platform::removeFile(file);
    } else if (!platform::writeFileAtomic(file, "")) {
        std::cerr << "xalvor: could not keep the answer \"Not now\" in " << file << '\n';
    }
}

void NetworkGameNetwork::closePanel() {
    if (!panel_) return;
    if (view_) view_->closePanel(panel_.get());
    panel_.reset();
}

void NetworkGameNetwork::signIn() {
    retryAt_.reset();
    if (!client_->connected()) {
        client_->close();
        client_->connect(where_);
    }
    stage_ = Stage::Answering;
    const std::uint64_t attempt = ++attempt_;
    client_->authenticate(me_.key, me_.alias, me_.photo,
                          [this, attempt](const platform::network::SignIn& answer) {
                              signInAnswer(attempt, answer);
                          });
}

void NetworkGameNetwork::signInAnswer(std::uint64_t attempt,
                                      const platform::network::SignIn& answer) {
    if (attempt != attempt_ || stage_ != Stage::Answering) return;  // an answer that is late
    if (answer.ok) return signedIn(answer);
    // A full service, or one taking no new players for now, is tried again later as a lost
    // one is.
    if (answer.reason.empty() || answer.reason == "unreachable") {
        return lost(answer.error, "", answer.closing);
    }
    if (answer.reason == "limit") return lost(answer.error, "", {answer.reason, answer.error});
    if (aliasRefusal(answer.reason) && !panel_ && !kept_.empty() && me_.alias != kept_) {
        // A rename XALVOR_PLAYER asked for: refused, the player signs in under the kept alias.
        std::cerr << "xalvor: the game network refused the alias " << me_.alias << " ("
                  << (answer.error.empty() ? answer.reason : answer.error) << "); signing in as " << kept_
                  << ", the alias kept\n";
        me_.alias = kept_;
        return signIn();
    }
    authenticated_ = false;
    enableGameCenter_ = false;
    stage_ = Stage::Refused;
    // The alert says it as the panel does, in the game's words.
    setNotSignedInReason(signInRefusal(shownLangage(), answer.reason, answer.error).text());
    if (aliasRefusal(answer.reason) && view_) {
        // The player mends it: the panel shows the reason and takes another alias.
        if (!panel_) showAuthenticationView();
        if (panel_) panel_->showRefusal(answer.reason, answer.error);
    } else {
        std::cerr << "xalvor: the game network refused to sign in: "
                  << (answer.error.empty() ? answer.reason : answer.error) << '\n';
    }
    runWaiting(false);
}

void NetworkGameNetwork::signedIn(const platform::network::SignIn& answer) {
    stage_ = Stage::SignedIn;
    authenticated_ = true;
    enableGameCenter_ = true;
    everSignedIn_ = true;
    quickRetries_ = 0;
    signedInAt_ = Clock::now();
    setNotSignedInReason("");
    myId_ = answer.id;
    if (net::validName(answer.alias)) me_.alias = answer.alias;
    if (panel_) {
        closePanel();
        rememberDecline(false);
    }
    keepAlias(answer.was);
    platform::detail() << "xalvor: signed in to the game network at " << where_.text() << " as "
                       << me_.alias << '\n';
    platform::removeFile(platform::dataFile(kPhotoMeFile));
    Nom1 = me_.alias;
    if (!me_.shownPhoto.empty()) {
        platform::writeFileAtomic(platform::dataFile(kPhotoMeFile), me_.shownPhoto);
    }
    sendHeldReports();
    runWaiting(true);
}

// The alias the service accepted is kept for later starts, however it was chosen (the panel,
// XALVOR_PLAYER). A sign-in that renamed the player is said: the service names the alias it
// replaced, which the game may not know (its alias file gone, the panel proposing another
// name); from a service that does not, the kept alias tells it.
void NetworkGameNetwork::keepAlias(const std::string& was) {
    const std::string& before = was.empty() ? kept_ : was;
    if (!before.empty() && before != me_.alias) sayRenamed(before);
    if (me_.alias == kept_) return;
    const std::string folder = folderOf(options_.dataFolder);
    if (!platform::network::storeAlias(folder, me_.alias)) {
        std::cerr << "xalvor: could not keep the alias in " << folder << '\n';
        return;
    }
    kept_ = me_.alias;
}

void NetworkGameNetwork::sayRenamed(const std::string& was) {
    std::cerr << "xalvor: the game network now knows this player as " << me_.alias << ", no longer as " << was
              << '\n';
    if (view_) view_->presentAlert({"Online", renamedSentence(shownLangage(), was, me_.alias), {"OK"}, {}});
}

// The service is gone (or was never reached): what was running ends, and the game signs in
// again by itself, sooner at first when it has just started the service.
void NetworkGameNetwork::lost(const std::string& error, const std::string& /*brief*/,
                              const platform::network::Closing& closing) {
    const bool wasSignedIn = authenticated_;
    const bool cutShort = searching_ || (!match_.empty() && !ended_);
    const bool playing = !match_.empty() && !ended_ && matchStarted_;
    resultKept_ = false;  // the scene says so while the match ends
    // A service that said why it refused: the window says it in the game's language, stderr in
    // the service's words, as a refusal rather than a service out of reach. The client's own
    // error (the system's words in it) goes to stderr, the game's sentence for it to the window.
    const bool refused = !closing.reason.empty() || !closing.error.empty();
    const std::string said =
        refused ? knownRefusal(shownLangage(), closing.reason, closing.error).value_or("") : "";
    const std::string logged =
        !refused ? (wasSignedIn ? " was lost: " : " cannot be reached: ") + error
                 : (wasSignedIn ? " closed the connection: " : " refused this game: ") +
                       (closing.error.empty() ? closing.reason : closing.error);
    endOnline(!said.empty() ? said : connectionError(shownLangage(), error));
    // A search or a match cut short: the player hears that this game lost its connection,
    // which says nothing of the opponent; a search, that the network cannot be reached; a
    // game already decided, only that the connection was lost.
    if (cutShort && view_) {
        const NetworkWords& w = networkWords(shownLangage());
        const std::string message = !playing   ? unreachableSentence(shownLangage())
                                    : resultKept_ ? w.linkLost
                                                  : w.connectionLost;
        view_->presentAlert({"Online", message, {"OK"}, {}});
    }
    // Only a sign-in under way or a signed-in player is lost; a second report of the same
    // loss, or one while the player chooses an alias or plays offline, changes nothing but
    // the reason shown (the client's Lost event can say it more briefly than the sign-in did).
    if (stage_ != Stage::Answering && stage_ != Stage::SignedIn) {
        if (panel_ && stage_ == Stage::Choosing) panel_->setDetail(notSignedInReason());
        return;
    }
    if (options_.embedded && !spawned_ && !everSignedIn_ && options_.startService) {
        spawned_ = true;
        std::string why;
        if (options_.startService(why)) {
            platform::detail() << "xalvor: started the game network service on this machine\n";
        } else {
            platform::detail() << "xalvor: could not start the game network service: " << why << '\n';
        }
    }
    const bool quick = spawned_ && !everSignedIn_ && quickRetries_ < kQuickRetries;
    const bool say = options_.configured && (wasSignedIn || !saidUnreachable_);
    if (say) {
        // Said once for a network the player configured, and once more each time it is lost.
        std::cerr << "xalvor: the game network at " << where_.text() << logged
                  << (refused ? "; playing offline, trying again later\n"
                              : "; playing offline until it is back\n");
        saidUnreachable_ = true;
    } else {
        platform::detail() << "xalvor: the game network at " << where_.text() << logged << '\n';
    }
    if (panel_ && !quick) {
        // The player is choosing an alias: say so (refused, or out of reach), and why, and let
        // them try again.
        stage_ = Stage::Choosing;
        panel_->setMessage(refused ? panel_->words().refused : panel_->words().unreachable, false);
        panel_->setDetail(notSignedInReason());
        return;
    }
    stage_ = Stage::Away;
    // A connection that held for a while starts the waits afresh; one lost at once (a service
    // that drops each connection soon after the sign-in, say) keeps them growing.
    if (wasSignedIn && Clock::now() - signedInAt_ >= kStable) retryDelay_ = options_.firstRetry;
    scheduleRetry();
}

// What ran on the network ends: the search, the match, an invitation shown (no answer could
// reach the service) and the requests waiting. This game leaves a match under way itself:
// whether the opponent is still there it cannot know, so the match ends without points and
// nothing is reported (the opponent's result is the service's, as for any player who leaves).
void NetworkGameNetwork::endOnline(const std::string& reason) {
    if (stage_ != Stage::Declined) setNotSignedInReason(reason);
    authenticated_ = false;
    enableGameCenter_ = false;
    searchFailed();
    closeInvitation();
    if (!match_.empty() && !ended_) {
        if (matchStarted_) {
            endMatchWith(store::kColonneQuittee);
        } else {
            endMatch();  // its players will not load now: the waiting menu lets go
            post(request::Online);
        }
    }
    runWaiting(false);
}

// The same player signed in from another game (a copy of this data folder): that game keeps
// the sign-in. Signing in again by itself would take it back, and the two would knock each
// other off for good; this game says so once and waits for its player.
void NetworkGameNetwork::replaced(const std::string& error) {
    if (stage_ != Stage::Answering && stage_ != Stage::SignedIn) return lost(error);
    endOnline(networkWords(shownLangage()).replaced);
    stage_ = Stage::Replaced;
    retryAt_.reset();
    std::cerr << "xalvor: this player signed in from another game (" << error
              << "); this game stays offline until its player chooses Online, the leaderboard or "
                 "the achievements\n";
    if (view_) {
        view_->presentAlert({"Online", networkWords(shownLangage()).replaced, {"OK"}, {}});
    }
}

void NetworkGameNetwork::scheduleRetry() {
    double wait = retryDelay_;
    if (spawned_ && !everSignedIn_ && quickRetries_ < kQuickRetries) {
        ++quickRetries_;
        wait = kQuickRetry;
    } else {
        retryDelay_ = std::min(retryDelay_ * 2, options_.maxRetry);
    }
    retryAt_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(wait));
}

bool NetworkGameNetwork::usable() const { return enableGameCenter_ && authenticated_; }

// A player who has signed in before, or is signing in, gets the reports made meanwhile
// delivered later; one who never chose to sign in leaves no trace. (SignedIn: the loss is
// being handled, and the report came of it.)
bool NetworkGameNetwork::holdsReports() const {
    return stage_ == Stage::Away || stage_ == Stage::Answering || stage_ == Stage::SignedIn ||
           stage_ == Stage::Replaced;
}

// A request made before the sign-in has answered waits for the answer; any other runs now.
void NetworkGameNetwork::afterSignIn(std::function<void(bool ok)> action) {
    if (stage_ == Stage::Answering || (stage_ == Stage::Idle && !me_.alias.empty())) {
        waiting_.push_back(std::move(action));
        return;
    }
    if (stage_ == Stage::Replaced) {
        // The player asks for the network again: this game signs in, taking the sign-in back.
        waiting_.push_back(std::move(action));
        signIn();
        return;
    }
    if (stage_ == Stage::Declined && view_) {
        // A player who said "Not now" and now wants the network is asked again; the request
        // runs once signed in.
        waiting_.push_back(std::move(action));
        stage_ = Stage::Choosing;
        showAuthenticationView();
        return;
    }
    action(usable());
}

void NetworkGameNetwork::whenSignedIn(const char* release, std::function<void()> action) {
    afterSignIn([this, release, action = std::move(action)](bool ok) {
        if (ok) return action();
        // Not signed in: the 73/74 alert (not for a player who has just said "Not now"), and
        // the request's button is released.
        if (stage_ != Stage::Declined) post(request::AlerteGameCenter);
        post(release);
    });
}

void NetworkGameNetwork::runWaiting(bool ok) {
    for (auto& action : std::exchange(waiting_, {})) action(ok);
}

}  // namespace app
