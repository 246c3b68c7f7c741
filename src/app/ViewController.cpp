/*
 * Hosts the single view and links the menu's scenes to the game network. viewDidLoad registers the
 * request observers, then measures the view, sets up the store, loads the language and its texts,
 * schedules the reminder and presents the menu. viewDidAppear then starts authentication. Requests
 * posted by name through the default notification center reach the forwarders here, which call the
 * network. Match traffic uses message type 0, whose number means one of three things: 0 starts the
 * game, 1..99 is a move column saved to the store, and 100 or more is the peer's draw, compared
 * with ourRandomNumber to pick who starts.
 */
#include "app/ViewController.h"

#include "platform/core/App.h"

#include <chrono>
#include <cmath>

#include "app/menu/Menu.h"
#include "app/network/NumberMessage.h"
#include "app/Requests.h"
#include "platform/system/DataFolder.h"
#include "platform/system/LocalNotifications.h"
#include "store/Store.h"
#include "platform/system/Random.h"

namespace app {

namespace {
double nowSeconds() {
    using namespace std::chrono;
    // Seconds since the epoch as a double, fractions kept; the reminder's fire date is counted
    // from this.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

ViewController::ViewController(platform::View* view, GameNetwork& network)
    : view_(view), network_(network) {}

// The tokens remove every registration with the host.
ViewController::~ViewController() = default;

void ViewController::post(const char* name) {
    platform::NotificationCenter::defaultCenter().post(name);
}

void ViewController::observeRequests() {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Each token goes into observers_, so every registration lasts as long as the controller does.
    auto on = [&](const char* name, std::function<void()> fn) {
        observers_.push_back(center.addObserver(name, std::move(fn)));
    };
    on(request::LocalPlayerAuthenticated, [this] { playerAuthenticated(); });
    on(request::ShowAchievementCenter, [this] { showAchievementCenterViewController(); });
    on(request::ShowLeaderboardCenter, [this] { showLeaderboardViewController(); });
    on(request::ReportScore, [this] { reportScore(); });
    on(request::SendNumberMulti, [this] { sendNumberMulti(); });
    on(request::RandomOnline, [this] { RandomOnline(); });
    for (const char* name : request::Achievements) {
        // The name pointer is captured by value, so each achievement request reports its own name.
        on(name, [this, name] { reportAchievement(name); });
    }
    on(request::Abandonne, [this] { abandonne(); });
}

void ViewController::measure() {
    if (!view_) {
        // With no view, both sides are 0, and these zeros are the dimensions viewDidLoad passes to
        // the store.
        Longueur = Largeur = 0;
        return;
    }
    const platform::Size s = view_->size();
    // Sides are taken by length, not by orientation: a 375x812 view and an 812x375 view both give
    // Longueur 812 and Largeur 375. The fraction is then dropped, so 414.6 becomes 414.
    const double longSide = s.width > s.height ? s.width : s.height;
    const double shortSide = s.width > s.height ? s.height : s.width;
    Longueur = static_cast<int>(std::trunc(longSide));
    Largeur = static_cast<int>(std::trunc(shortSide));
}

void ViewController::viewDidLoad() {
    // This guard lets viewDidLoad run again without registering each request a second time.
    if (observers_.empty()) observeRequests();
    measure();
    store::Store base(platform::dataFolder());
    // A size imposed on this run (--size) is not the folder's: its first start stores the
    // usual size, as a start without --size would.
    const platform::Size usual = platform::AppOptions{}.size;
    base.DATABASE(store::Store::dimensionImposee() ? store::Dimensions::fromView(usual.width, usual.height)
                                                   : store::Dimensions{Longueur, Largeur});
    // Langage is read before the texts are loaded, so Texte(n) returns text in the stored
    // language.
    Langage = base.Parametre().Langage;
    textes_ = base.Texte(Langage);
    // This must come after textes_ is loaded, because the reminder's body is Texte(68).
    NotificationD();
    if (view_) {
        // The menu takes the view's own width and height (portrait stays portrait).
        view_->presentScene(Menu::create(view_->size()), platform::Transition::none());
    }
}

void ViewController::viewDidAppear() {
    // Registered once, however often the view appears, so one request shows one login view.
    if (!authenticationObserver_) {
        authenticationObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
            request::PresentAuthentication, [this] { showAuthenticationViewController(); });
    }
    network_.authenticateLocalPlayer();
}

std::string ViewController::Texte(int n) const { return textes_(n); }

void ViewController::NotificationD() {
    using platform::LocalNotification;
    // Cancelling first means that each call leaves exactly one pending reminder.
    platform::LocalNotifications::cancelAll();
    LocalNotification reminder;
    // 86400 seconds is 24 hours, and the reminder then repeats daily.
    reminder.fireDate = nowSeconds() + 86400;
    reminder.body = Texte(68);
    reminder.badge = 1;
    reminder.repeatInterval = LocalNotification::Repeat::Day;
    reminder.sound = "default";
    platform::LocalNotifications::schedule(reminder);
}

// The controller passes itself as the delegate, so matchStarted and matchDidReceiveData are called
// back here.
void ViewController::playerAuthenticated() { network_.findMatch(2, 2, this); }
void ViewController::showAchievementCenterViewController() { network_.achievementCenter(); }
void ViewController::showLeaderboardViewController() { network_.leaderboardCenter(); }
void ViewController::showAuthenticationViewController() { network_.showAuthenticationView(); }
void ViewController::reportAchievement(const std::string& request) {
    network_.reportAchievement(request);
}
void ViewController::abandonne() { network_.abandonne(); }

void ViewController::reportScore() {
    const store::Multi multi = store::Store(platform::dataFolder()).Multijoueur();
    network_.reportHighScore(static_cast<std::int64_t>(multi.Score1));
}

void ViewController::RandomOnline() {
    // Adding 100 keeps the draw at 100 or more, so the peer cannot mistake it for the start signal
    // (0) or a column (1..99).
    ourRandomNumber = static_cast<std::uint32_t>(platform::uniform(100000)) + 100;
}

void ViewController::sendData(const std::vector<std::uint8_t>& data) {
    // A failed send is dropped: the match is taken as ended, which needs nothing here.
    if (!network_.sendDataToAllPlayers(data)) matchEnded();
}

// Before RandomOnline has run, ourRandomNumber is 0, and the peer reads that as the start signal.
void ViewController::sendNumber() { sendData(NumberMessage{0, ourRandomNumber}.encode()); }

void ViewController::sendNumberMulti() {
    Colonne = store::Store(platform::dataFolder()).Multijoueur().Colonne;
    sendData(NumberMessage{0, static_cast<std::uint32_t>(Colonne)}.encode());
}

void ViewController::matchStarted() { sendNumber(); }

void ViewController::matchDidReceiveData(const std::vector<std::uint8_t>& data) {
    const auto message = NumberMessage::decode(data);
    // Messages that fail to decode, and messages of any other type, are ignored.
    if (!message || message->type != 0) return;
    const std::uint32_t n = message->number;
    if (n == 0) {
        post(request::DebutMulti);
    } else if (n < 100) {
        Colonne = static_cast<int>(n);
        store::Store(platform::dataFolder()).MAJMultijoueurColonne(Colonne);
        post(request::ReceptionColonne);
    } else {
        // With our draw at 5000, a received 300 posts DebutMulti and a received 9000 posts
        // DebutMulti2. An equal draw also posts DebutMulti2.
        post(n < ourRandomNumber ? request::DebutMulti : request::DebutMulti2);
    }
}

// The reminder sets the badge to 1, and a new launch clears it.
void AppDelegate::didFinishLaunching() { platform::LocalNotifications::setBadgeNumber(0); }

void AppDelegate::willTerminate() {
    // Through observeRequests, a registered controller maps this to abandonne and then to
    // network_.abandonne().
    platform::NotificationCenter::defaultCenter().post(request::Abandonne);
}

}  // namespace app
