// The game-network object's leaderboard and achievements: reports (held in the data folder
// while the network is away, sent once after the next sign-in) and the two views.

#include <utility>
#include <vector>

#include "app/menu/ListTexts.h"
#include "app/network/NetworkGameNetwork.h"
#include "app/words/NetworkWords.h"
#include "app/Requests.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/View.h"

namespace app {

using platform::network::Delivery;

namespace {
// The entry count passed to leaderboardList together with the loaded scores.
constexpr std::size_t kTopEntries = 10;

// Posts a named notification on the default center; the views use it to send their release name.
void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }
}  // namespace

// Maps a report request name to its network achievement id by a linear scan of 15 pairs, with
// exact string comparison. For example, "reportNormal2" gives "grp.normal2". "reportExtreme3"
// gives "grp.extreme1", the same id as "reportExtreme1". Any other name gives nullptr, and
// reportAchievement then drops the request.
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

// ---- reports ---------------------------------------------------------------------------

// Sends one report; one the service did not receive is held for the next sign-in, one it
// acknowledged or refused is done with.
void NetworkGameNetwork::sendReport(const HeldReport& report) {
    // The lambda captures report by value, so it keeps its own copy whenever the client calls it.
    // NotDelivered puts the report in held_, and any other Delivery takes it out.
    auto done = [this, report](Delivery d) {
        if (d == Delivery::NotDelivered) {
            held_.add(report);
        } else {
            held_.remove(report);
        }
    };
    // A score sends value and an achievement sends percent; the unused field of each kind is
    // ignored here.
    if (report.kind == HeldReport::Kind::Score) {
        client_->reportScore(report.id, report.value, std::move(done));
    } else {
        client_->reportAchievement(report.id, report.percent, std::move(done));
    }
}

void NetworkGameNetwork::sendHeldReports() {
    // Iterates over a copy of held_.all(), because each sendReport callback adds to or removes
    // from held_. The loop therefore never walks a collection that the callbacks change.
    for (const HeldReport& r : std::vector<HeldReport>(held_.all())) sendReport(r);
}

void NetworkGameNetwork::reportHighScore(std::int64_t score) {
    // A score report goes under the kClassement id with percent 0.
    const HeldReport report{HeldReport::Kind::Score, kClassement, score, 0};
    // Signed in: sent now. Signed out: kept only when holdsReports() is true, otherwise the score
    // is dropped.
    if (authenticated_) return sendReport(report);
    if (holdsReports()) held_.add(report);
}

void NetworkGameNetwork::reportAchievement(const std::string& request) {
    const char* id = achievementFor(request);
    // A request with no achievement id is ignored whether or not the player is signed in.
    if (!id) return;
    // An achievement is always reported at 100.0 percent, with value 0.
    const HeldReport report{HeldReport::Kind::Achievement, id, 0, 100.0};
    if (authenticated_) return sendReport(report);
    if (holdsReports()) held_.add(report);
}

// ---- views ------------------------------------------------------------------------------

// The stand-in for the network's own views: a panel the player closes with OK, after which
// the menu's button is released.
void NetworkGameNetwork::showPanel(const std::string& title, const std::string& message,
                                   const char* release, std::vector<platform::TextSpan> names) {
    // With no view to show the panel, the release name is posted at once, so the menu button is
    // released either way.
    if (!view_) return post(release);
    platform::Alert alert;
    alert.title = title;
    alert.message = message;
    alert.buttons = {"OK"};
    alert.names = std::move(names);
    // Every answer, whatever its button index, posts the same release name.
    alert.onAnswer = [release](int) { post(release); };
    view_->presentAlert(std::move(alert));
}

void NetworkGameNetwork::achievementCenter() {
    // The load is started from inside the callback handed to whenSignedIn with the
    // AchievementCenter request. That is also the name posted on release when the panel closes.
    whenSignedIn(request::AchievementCenter, [this] {
        client_->loadAchievements([this](auto list) {
            // The language row is read once and used for both the panel texts and the achievement
            // names.
            const int langage = shownLangage();
            const NetworkWords& w = networkWords(langage);
            ListText shown;
            // No list means the load failed and shows achievementsUnread. An empty list shows
            // noAchievement. Otherwise only the ids of the loaded achievements are passed on for
            // naming.
            if (!list) {
                shown.message = w.achievementsUnread;
            } else if (list->empty()) {
                shown.message = w.noAchievement;
            } else {
                std::vector<std::string> ids;
                for (const auto& a : *list) ids.push_back(a.id);
                shown = achievementsList(ids, langage);
            }
            showPanel(w.achievements, shown.message, request::AchievementCenter, std::move(shown.names));
        });
    });
}

void NetworkGameNetwork::leaderboardCenter() {
    whenSignedIn(request::LeaderboardCenter, [this] {
        // Loads the kClassement scores. A failed read shows leaderboardUnread, no scores shows
        // noScore, and otherwise leaderboardList builds the text from the scores and kTopEntries.
        client_->loadScores(kClassement, [this](auto read) {
            const NetworkWords& w = networkWords(shownLangage());
            ListText shown;
            if (!read) {
                shown.message = w.leaderboardUnread;
            } else if (read->scores.empty()) {
                shown.message = w.noScore;
            } else {
                shown = leaderboardList(read->scores, kTopEntries);
            }
            showPanel(w.leaderboard, shown.message, request::LeaderboardCenter, std::move(shown.names));
        });
    });
}

}  // namespace app
