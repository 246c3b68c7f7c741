// The first sign-in of a whole game started as the program starts it (XALVOR_NETWORK set):
// the panel over the menu takes an alias typed through the headless driver, a taken alias
// shows its reason there, and the next start signs in without the panel.

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <streambuf>

#include <nlohmann/json.hpp>

#include "NetworkFixture.h"
#include "app/Requests.h"
#include "app/Start.h"
#include "platform/core/App.h"
#include "platform/core/LabelNode.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/View.h"
#include "platform/headless/Headless.h"
#include "platform/network/Identity.h"
#include "platform/system/DataFolder.h"

using namespace nettest;
namespace fs = std::filesystem;

namespace {

// A script handed to the headless driver a line at a time with a pause before each, so the
// service has real time to answer between the driver's frames.
class PacedScript : public std::streambuf {
public:
    PacedScript(std::vector<std::string> lines, std::chrono::milliseconds gap)
        : lines_(std::move(lines)), gap_(gap) {}

protected:
    int_type underflow() override {
        if (next_ >= lines_.size()) return traits_type::eof();
        std::this_thread::sleep_for(gap_);
        line_ = lines_[next_++] + "\n";
        setg(line_.data(), line_.data(), line_.data() + line_.size());
        return traits_type::to_int_type(line_[0]);
    }

private:
    std::vector<std::string> lines_;
    std::chrono::milliseconds gap_;
    std::size_t next_ = 0;
    std::string line_;
};

class FirstSignInTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        ::setenv("XALVOR_NETWORK", ("127.0.0.1:" + std::to_string(port_)).c_str(), 1);
        platform::SceneRegistry::clear();
        app::installApplication();
    }
    void TearDown() override {
        stop();
        ::unsetenv("XALVOR_NETWORK");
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
    std::string panelText(const std::string& name) const {
        auto* scene = view_->scene();
        auto panel = scene ? scene->childNamed("SignInPanel") : nullptr;
        auto label = panel ? std::dynamic_pointer_cast<platform::LabelNode>(panel->childNamed(name)) : nullptr;
        return label ? label->text() : "";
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
    std::vector<std::string> lines{"dump"};
    lines.insert(lines.end(), 70, "key backspace");
    lines.insert(lines.end(), {"type Ana Lívia", "key enter"});
    lines.insert(lines.end(), 40, "frames 1");
    lines.push_back("dump");
    PacedScript paced(lines, std::chrono::milliseconds(10));
    std::istream script(&paced);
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

}  // namespace
