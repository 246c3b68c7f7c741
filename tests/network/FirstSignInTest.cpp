// The first sign-in of a whole game started as the program starts it (XALVOR_NETWORK set):
// the panel over the menu takes an alias typed through the headless driver, a taken alias
// shows its reason there, and the next start signs in without the panel. "Not now" is kept
// until the player wants the network; the panel speaks the game's language; a refused
// certificate, and a connection the service refuses, are said in the window.

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "NetworkFixture.h"
#include "app/Requests.h"
#include "app/SignInStatus.h"
#include "app/SignInWords.h"
#include "app/Start.h"
#include "platform/core/App.h"
#include "platform/core/LabelNode.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/View.h"
#include "platform/headless/Headless.h"
#include "platform/network/Identity.h"
#include "platform/system/DataFolder.h"
#include "platform/system/Languages.h"
#include "server/Db.h"
#include "server/Service.h"
#include "store/TexteData.h"

using namespace nettest;
namespace fs = std::filesystem;

namespace {

class FirstSignInTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ::setenv("XALVOR_NETWORK", ("127.0.0.1:" + std::to_string(port_)).c_str(), 1);
        platform::setPreferredLanguages({"en-US"});
        platform::SceneRegistry::clear();
        app::installApplication();
    }
    void TearDown() override {
        stop();
        ::unsetenv("XALVOR_NETWORK");
        ::unsetenv("XALVOR_NETWORK_CA");
        platform::clearPreferredLanguages();
        platform::SceneRegistry::clear();
        platform::setDataFolder("");
        for (auto& d : folders_) fs::remove_all(d);
        ServiceFixture::TearDown();
    }

    // Starts the game in a fresh view with `folder` as its data folder.
    void start(const std::string& folder) {
        stop();
        platform::setDataFolder(folder);
        view_ = std::make_unique<platform::View>(platform::Size{375, 667});
        platform::AppOptions options;
        options.headless = true;
        platform::startHook()(*view_, options);
    }
    void stop() {
        if (!view_) return;
        app::terminateApplication();
        view_.reset();
    }

    std::string folder() {
        folders_.push_back(makeTempFolder("xalvor-first"));
        return folders_.back();
    }

    bool frames(const std::function<bool()>& done) {
        return pumpUntil([&] { view_->frame(1.0 / 60); }, done);
    }

    // The text of a node of the sign-in panel, "" when the panel is not shown.
    // A text of the panel, its lines joined (the message and the detail wrap).
    std::string panelText(const std::string& name) const {
        auto* scene = view_->scene();
        auto panel = scene ? scene->childNamed("SignInPanel") : nullptr;
        std::string text;
        for (const std::string& line : {name, name + "2", name + "3", name + "4"}) {
            auto label = panel ? std::dynamic_pointer_cast<platform::LabelNode>(panel->childNamed(line)) : nullptr;
            if (!label || label->text().empty()) continue;
            if (!text.empty()) text += ' ';
            text += label->text();
        }
        return text;
    }

    void key(platform::TextInput::Kind kind) {
        view_->typeText({kind, {}});
        view_->frame(1.0 / 60);
    }

    void typeAlias(const std::string& alias) {
        for (int i = 0; i < 70; ++i) view_->typeText({platform::TextInput::Kind::Backspace, {}});
        view_->typeText({platform::TextInput::Kind::Text, alias});
        view_->typeText({platform::TextInput::Kind::Enter, {}});
        view_->frame(1.0 / 60);
    }

    std::unique_ptr<platform::View> view_;
    std::vector<std::string> folders_;
};

TEST_F(FirstSignInTest, TheHeadlessDriverTypesTheAliasIntoThePanel) {
    const std::string dir = folder();
    // The service answers in its own time: the script waits for it with the game's clock at
    // the wall clock's pace.
    std::string lines = "await panel SignInPanel 30\ndump\n";
    for (int i = 0; i < 70; ++i) lines += "key backspace\n";
    lines += "type Ana Lívia\nkey enter\nawait panel null 30\ndump\n";
    std::istringstream script(lines);
    std::ostringstream out, err;
    platform::AppOptions options;
    options.headless = true;
    options.dataDir = dir;
    ASSERT_EQ(platform::runHeadlessScript(options, script, out, err), 0) << err.str();
    app::terminateApplication();

    std::istringstream dumps(out.str());
    auto panelNodes = [](const std::string& dump) {
        std::vector<std::string> names;
        const auto parsed = nlohmann::json::parse(dump);
        for (const auto& n : parsed["nodes"]) {
            const std::string name = n["name"];
            if (name.rfind("SignIn", 0) == 0) names.push_back(name);
        }
        return names;
    };
    std::string first, last;
    ASSERT_TRUE(std::getline(dumps, first) && std::getline(dumps, last));
    EXPECT_NE(panelNodes(first), std::vector<std::string>{});
    EXPECT_EQ(panelNodes(last), std::vector<std::string>{});
    EXPECT_EQ(platform::network::storedAlias(dir), "Ana Lívia");
}

TEST_F(FirstSignInTest, TheFirstStartAsksForAnAliasTheNextSignsInWithoutThePanel) {
    const std::string ana = folder();
    start(ana);
    ASSERT_TRUE(frames([&] { return view_->panel() != nullptr; }));
    EXPECT_EQ(panelText("SignInField"), platform::network::defaultAlias() + "|");
    typeAlias("Ana");
    ASSERT_TRUE(frames([&] { return view_->panel() == nullptr; }));
    EXPECT_EQ(platform::network::storedAlias(ana), "Ana");
    EXPECT_TRUE(fs::exists(ana + "/player.key"));

    // Another player asks for the same alias in another case: refused, and says why.
    start(folder());
    ASSERT_TRUE(frames([&] { return view_->panel() != nullptr; }));
    typeAlias("ANA");
    ASSERT_TRUE(frames([&] { return panelText("SignInMessage").find("Signing") == std::string::npos; }));
    EXPECT_NE(panelText("SignInMessage"), "Choose the name other players see");
    EXPECT_NE(view_->panel(), nullptr);
    typeAlias("Bo");
    ASSERT_TRUE(frames([&] { return view_->panel() == nullptr; }));

    // Ana's second start: no panel, signed in as Ana with her key.
    start(ana);
    EXPECT_EQ(view_->panel(), nullptr);
    // The menu's Online request, as its button posts it: the search runs (no 73/74 alert).
    platform::NotificationCenter::defaultCenter().post(app::request::LocalPlayerAuthenticated);
    ASSERT_TRUE(frames([&] { return view_->alert() != nullptr; }));
    EXPECT_EQ(view_->alert()->title, "Online");
    EXPECT_EQ(view_->scene()->childNamed("SignInPanel"), nullptr);
}

// A player stored under an alias an earlier release accepted, which the rules now refuse: the
// game sends the alias it kept and signs in under it, with no panel, as before.
TEST_F(FirstSignInTest, AKeptAliasTheRulesNowRefuseSignsInWithoutThePanel) {
    const std::string alex = folder();
    start(alex);
    ASSERT_TRUE(frames([&] { return view_->panel() != nullptr; }));
    typeAlias("Alex");
    ASSERT_TRUE(frames([&] { return view_->panel() == nullptr; }));
    stop();
    // As the earlier release kept "ꬰlex" (a rare letter now), in the service and the game.
    stopService();
    const std::string old = "\uab30lex";
    ASSERT_TRUE(servertest::write(serviceData_ + "/network.db",
                                  ("UPDATE players SET alias = '" + old + "';"
                                   "DELETE FROM meta WHERE key = 'alias-key';").c_str()));
    ASSERT_TRUE(platform::network::storeAlias(alex, old));
    startService();

    start(alex);
    platform::NotificationCenter::defaultCenter().post(app::request::LocalPlayerAuthenticated);
    ASSERT_TRUE(frames([&] { return view_->alert() != nullptr || view_->panel() != nullptr; }));
    EXPECT_EQ(view_->panel(), nullptr) << panelText("SignInMessage");
    ASSERT_NE(view_->alert(), nullptr);
    EXPECT_EQ(view_->alert()->title, "Online");
    EXPECT_EQ(platform::network::storedAlias(alex), old);
}

// "Not now" is kept in the data folder: the next start does not ask. Online, the leaderboard
// and achievements ask again; declining there only releases the button, and signing in there
// goes on with what was asked.
TEST_F(FirstSignInTest, NotNowIsKeptAndTheNetworkButtonsAskAgain) {
    const std::string dir = folder();
    start(dir);
    ASSERT_TRUE(frames([&] { return view_->panel() != nullptr; }));
    key(platform::TextInput::Kind::Escape);
    EXPECT_EQ(view_->panel(), nullptr);

    start(dir);
    for (int i = 0; i < 30; ++i) view_->frame(1.0 / 60);
    EXPECT_EQ(view_->panel(), nullptr);

    auto& centre = platform::NotificationCenter::defaultCenter();
    const struct {
        const char* press;
        const char* release;
    } buttons[] = {{app::request::ShowLeaderboardCenter, app::request::LeaderboardCenter},
                   {app::request::ShowAchievementCenter, app::request::AchievementCenter},
                   {app::request::LocalPlayerAuthenticated, app::request::OnlineCenter}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.press);
        int released = 0;
        auto token = centre.addObserver(b.release, [&] { ++released; });
        centre.post(b.press);
        ASSERT_NE(view_->panel(), nullptr);
        key(platform::TextInput::Kind::Escape);
        EXPECT_EQ(view_->panel(), nullptr);
        EXPECT_EQ(view_->alert(), nullptr);
        EXPECT_EQ(released, 1);
    }

    centre.post(app::request::LocalPlayerAuthenticated);
    ASSERT_NE(view_->panel(), nullptr);
    typeAlias("Ana");
    ASSERT_TRUE(frames([&] { return view_->alert() != nullptr; }));
    EXPECT_EQ(view_->alert()->title, "Online") << "the search runs once signed in";
    EXPECT_EQ(platform::network::storedAlias(dir), "Ana");
    EXPECT_FALSE(fs::exists(dir + "/sign-in.declined"));
}

// The panel's own words follow the language the game shows.
TEST_F(FirstSignInTest, ThePanelSpeaksTheGamesLanguage) {
    platform::setPreferredLanguages({"fr-FR"});
    start(folder());
    ASSERT_TRUE(frames([&] { return view_->panel() != nullptr; }));
    EXPECT_EQ(panelText("SignInLater"), "Plus tard");
    EXPECT_EQ(panelText("SignInMessage"), app::signInWords(0).prompt);
}

// A certificate that does not name the service is refused; the player sees why, in the panel
// at the first start and under the not-signed-in alert of the Online button later.
TEST_F(FirstSignInTest, ARefusedCertificateIsSaidInTheWindow) {
    const std::string certs = folder();
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                                " -subj /CN=xalvor-test -addext subjectAltName=DNS:elsewhere.test -keyout " +
                                certs + "/c.key -out " + certs + "/c.pem >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    server::Options options;
    options.dataDir = folder();
    options.tlsCert = certs + "/c.pem";
    options.tlsKey = certs + "/c.key";
    server::Service secure(options);
    std::string error;
    ASSERT_TRUE(secure.start(error)) << error;
    ::setenv("XALVOR_NETWORK", ("tls://127.0.0.1:" + std::to_string(secure.port())).c_str(), 1);
    ::setenv("XALVOR_NETWORK_CA", options.tlsCert.c_str(), 1);

    start(folder());
    ASSERT_TRUE(frames([&] { return view_->panel() != nullptr; }));
    typeAlias("Ana");
    ASSERT_TRUE(frames([&] { return !panelText("SignInDetail").empty(); }));
    EXPECT_EQ(panelText("SignInMessage"), "The game network cannot be reached");
    EXPECT_EQ(panelText("SignInDetail"), "The game network's certificate was refused.");

    const std::string bo = folder();
    ASSERT_TRUE(platform::network::storeAlias(bo, "Bo"));
    start(bo);
    ASSERT_TRUE(frames([&] { return !app::notSignedInReason().empty(); }));
    platform::NotificationCenter::defaultCenter().post(app::request::LocalPlayerAuthenticated);
    ASSERT_TRUE(frames([&] { return view_->alert() != nullptr; }));
    EXPECT_EQ(view_->alert()->message, "Not Signed ...\nThe game network's certificate was refused.");
}

// A service that refuses the connection (the address's one connection is taken): the panel
// says the sign-in was refused, not that the network is out of reach, and why.
TEST_F(FirstSignInTest, AConnectionTheServiceRefusesIsSaidAsARefusalInThePanel) {
    server::Options options;
    options.dataDir = folder();
    options.maxPerAddress = 1;
    options.roomAfter = std::chrono::hours(1);  // the held connection keeps its place throughout
    server::Service crowded(options);
    std::string error;
    ASSERT_TRUE(crowded.start(error)) << error;
    ::setenv("XALVOR_NETWORK", ("127.0.0.1:" + std::to_string(crowded.port())).c_str(), 1);
    const int held = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(held, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(crowded.port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(held, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);

    start(folder());
    ASSERT_TRUE(frames([&] { return view_->panel() != nullptr; }));
    typeAlias("Ana");
    ASSERT_TRUE(frames([&] { return !panelText("SignInDetail").empty(); }));
    EXPECT_EQ(panelText("SignInMessage"), app::signInWords(1).refused);
    EXPECT_EQ(panelText("SignInDetail"), "Too many connections from this address: try again later.");
    ::close(held);
}

// A taken alias, in French: the panel and the "not signed in" alert above it say it in the
// game's words alike, none of the service's English.
TEST_F(FirstSignInTest, ATakenAliasIsSaidInTheGamesLanguageInThePanelAndTheAlert) {
    ASSERT_NE(peer("Ana"), nullptr);
    platform::setPreferredLanguages({"fr-FR"});
    start(folder());
    ASSERT_TRUE(frames([&] { return view_->panel() != nullptr; }));
    key(platform::TextInput::Kind::Escape);
    // The Online button asks again; the search waits for the sign-in, which is refused.
    platform::NotificationCenter::defaultCenter().post(app::request::LocalPlayerAuthenticated);
    ASSERT_NE(view_->panel(), nullptr);
    typeAlias("ANA");
    ASSERT_TRUE(frames([&] { return view_->alert() != nullptr; }));
    EXPECT_EQ(panelText("SignInMessage"), "Ce nom est déjà pris");
    EXPECT_EQ(panelText("SignInDetail"), "");
    EXPECT_EQ(view_->alert()->message, std::string(store::TexteParDefaut(0, 74)) + "\nCe nom est déjà pris");
}

// A listener on this machine that takes each connection and closes it at once, or resets it.
class Slammer {
public:
    explicit Slammer(bool reset) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
            return;
        }
        port = ntohs(at.sin_port);
        thread_ = std::thread([this, reset] {
            while (!done_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) continue;
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) continue;
                const linger hard{1, 0};  // a close that resets the connection
                if (reset) {
                    // Once the game has seen the connection made, mostly.
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    ::setsockopt(c, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                }
                ::close(c);
            }
        });
    }
    ~Slammer() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    Slammer(const Slammer&) = delete;
    Slammer& operator=(const Slammer&) = delete;

    int port = 0;

private:
    int fd_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// A connection refused, closed or reset by what answers at the address: the "not signed in"
// alert says it in the game's language, and the system's words go to stderr only.
TEST_F(FirstSignInTest, AConnectionThatFailsIsSaidInTheGamesLanguageInTheAlert) {
    platform::setPreferredLanguages({"de-DE"});
    Slammer closing(false), resetting(true);
    stopService();  // its port is free now: nothing answers there
    ASSERT_NE(closing.port, 0);
    ASSERT_NE(resetting.port, 0);
    const std::string unreachable = "Das Spielnetzwerk ist nicht erreichbar.";
    const struct {
        int port;
        std::string said, orSaid;  // a reset that comes while connecting is a network not reached
    } cases[] = {
        {port_, unreachable, unreachable},
        {closing.port, "Das Spielnetzwerk hat die Verbindung geschlossen.", ""},
        {resetting.port, "Die Verbindung zum Spielnetzwerk wurde unterbrochen.", unreachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        ::setenv("XALVOR_NETWORK", ("127.0.0.1:" + std::to_string(c.port)).c_str(), 1);
        const std::string dir = folder();
        ASSERT_TRUE(platform::network::storeAlias(dir, "Bo"));
        start(dir);
        ASSERT_TRUE(frames([&] { return !app::notSignedInReason().empty(); }));
        platform::NotificationCenter::defaultCenter().post(app::request::LocalPlayerAuthenticated);
        ASSERT_TRUE(frames([&] { return view_->alert() != nullptr; }));
        const std::string shown = view_->alert()->message;
        const std::string first = std::string(store::TexteParDefaut(4, 74)) + "\n";
        EXPECT_TRUE(shown == first + c.said || shown == first + c.orSaid) << shown;
    }
    startService();  // as the fixture's tear-down expects it
}

// A network address that names none: the alert says so in the language the game shows, which
// the game reads only after the network is set up.
TEST_F(FirstSignInTest, AnAddressThatNamesNoNetworkIsSaidInTheGamesLanguage) {
    platform::setPreferredLanguages({"it-IT"});
    ::setenv("XALVOR_NETWORK", "not an address", 1);
    start(folder());
    platform::NotificationCenter::defaultCenter().post(app::request::LocalPlayerAuthenticated);
    ASSERT_TRUE(frames([&] { return view_->alert() != nullptr; }));
    EXPECT_EQ(view_->alert()->message, std::string(store::TexteParDefaut(5, 74)) +
                                           "\nL'indirizzo della rete di gioco (XALVOR_NETWORK) non è valido.");
}

}  // namespace
