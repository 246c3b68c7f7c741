#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/network/GameNetwork.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/View.h"
#include "store/Textes.h"

namespace app {

/// The host of the one view: measures the screen, creates the database on first start, loads
/// the settings and texts, schedules the daily reminder and presents the main menu. It observes
/// the requests of the scenes and the menu and forwards them to the game network, and it is
/// the game network's delegate (match start, end and received match messages).
class ViewController : public GameNetworkDelegate {
public:
    /// A host for `view` (nullptr: no view) talking to `network`; both must outlive it.
    ViewController(platform::View* view, GameNetwork& network);
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    /// Start-up of the view: observers, screen size, database, settings, texts, reminder, menu.
    void viewDidLoad();
    /// The view is shown: observes the login-view request (once) and starts authentication.
    void viewDidAppear();

    /// Long and short side of the view, in whole points.
    int Longueur = 0;
    int Largeur = 0;
    /// The language of the host's texts.
    int Langage = 0;
    /// The starting-side draw: 0 until the first draw, then 100..100099.
    std::uint32_t ourRandomNumber = 0;
    /// The move code last received or to send.
    int Colonne = 0;

    /// Text n (1..135) of the language loaded at start-up, empty when missing.
    std::string Texte(int n) const;

    // Forwarders of the requests of the scenes and the menu.
    void playerAuthenticated();
    void showAchievementCenterViewController();
    void showLeaderboardViewController();
    void reportScore();
    void sendNumberMulti();
    void RandomOnline();
    /// Forwards one of the fifteen achievement reports, named by its request.
    void reportAchievement(const std::string& request);
    void abandonne();
    void showAuthenticationViewController();
    /// Replaces the scheduled daily reminder with one due a day from now.
    void NotificationD();

    // GameNetworkDelegate
    void matchStarted() override;
    void matchEnded() override {}
    void matchDidReceiveData(const std::vector<std::uint8_t>& data) override;

private:
    void observeRequests();
    void measure();
    void sendNumber();
    void sendData(const std::vector<std::uint8_t>& data);
    void post(const char* name);

    platform::View* view_;
    GameNetwork& network_;
    store::Textes textes_;
    std::vector<platform::ObserverToken> observers_;
    platform::ObserverToken authenticationObserver_;
};

/// The application object: launch and termination.
class AppDelegate {
public:
    /// Launch: clears the icon badge.
    void didFinishLaunching();
    /// Termination: posts "abandonne" so the game network ends any match.
    void willTerminate();
};

}  // namespace app
