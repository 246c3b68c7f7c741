// The first sign-in of a whole game started as the program starts it (XALVOR_NETWORK set):
// the panel over the menu takes a typed alias, a taken alias shows its reason there, and the
// next start signs in without the panel.

#include <cstdlib>
#include <filesystem>

#include "NetworkFixture.h"
#include "app/Requests.h"
#include "app/Start.h"
#include "platform/core/App.h"
#include "platform/core/LabelNode.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/View.h"
#include "platform/network/Identity.h"
#include "platform/system/DataFolder.h"

using namespace nettest;
namespace fs = std::filesystem;

namespace {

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
