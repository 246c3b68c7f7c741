#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/network/GameNetwork.h"
#include "app/menu/Menu.h"
#include "app/ViewController.h"
#include "platform/core/Events.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/View.h"
#include "platform/system/DataFolder.h"
#include "platform/system/Languages.h"
#include "platform/system/OpenUrl.h"
#include "store/Store.h"

namespace apptest {

/// A game network that records what the host asks of it; it behaves like the unavailable
/// one for the view requests so that the menu's paths can be followed.
class RecordingNetwork : public app::UnavailableGameNetwork {
public:
    std::vector<std::string> calls;
    bool sendSucceeds = false;
    std::vector<std::vector<std::uint8_t>> sent;

    void authenticateLocalPlayer() override { calls.push_back("authenticate"); }
    void showAuthenticationView() override { calls.push_back("showAuthentication"); }
    void findMatch(int minPlayers, int maxPlayers, app::GameNetworkDelegate* d) override {
        calls.push_back("findMatch " + std::to_string(minPlayers) + " " +
                        std::to_string(maxPlayers));
        app::UnavailableGameNetwork::findMatch(minPlayers, maxPlayers, d);
    }
    void achievementCenter() override {
        calls.push_back("achievementCenter");
        app::UnavailableGameNetwork::achievementCenter();
    }
    void leaderboardCenter() override {
        calls.push_back("leaderboardCenter");
        app::UnavailableGameNetwork::leaderboardCenter();
    }
    void reportHighScore(std::int64_t score) override {
        calls.push_back("reportHighScore " + std::to_string(score));
    }
    void reportAchievement(const std::string& name) override { calls.push_back(name); }
    void abandonne() override { calls.push_back("abandonne"); }
    bool sendDataToAllPlayers(const std::vector<std::uint8_t>& data) override {
        sent.push_back(data);
        return sendSucceeds;
    }
};

/// A stand-in game scene registered under a game scene's name.
class StandIn : public platform::Scene {
public:
    StandIn(platform::Size size, std::string name) : platform::Scene(size), name_(std::move(name)) {}
    std::string className() const override { return name_; }

private:
    std::string name_;
};

/// A fresh data folder, a view and a host started in it.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-app-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        platform::setDataFolder(dir_);
        platform::setPreferredLanguages({"en-US"});
        platform::setUrlLauncher([](const std::string&) { return true; });
        platform::SceneRegistry::clear();
        app::registerMenuScene();
        platform::EventLog::instance().clear();
    }

    void TearDown() override {
        host_.reset();
        view_.reset();
        platform::SceneRegistry::clear();
        platform::setUrlLauncher(nullptr);
        platform::clearPreferredLanguages();
        store::Store::imposeLangage(std::nullopt);
        store::Store::imposeDimension(std::nullopt);  // a headless run's --size outlasts it otherwise
        platform::setDataFolder("");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    /// Launches the host in a view of the given size and runs one frame.
    void start(platform::Size size = {375, 667}) {
        host_.reset();
        view_ = std::make_unique<platform::View>(size);
        host_ = std::make_unique<app::ViewController>(view_.get(), network_);
        host_->viewDidLoad();
        host_->viewDidAppear();
        view_->frame(1.0 / 60);
    }

    void registerStandIns() {
        for (const char* name : {"Jeu", "JeuDouble", "JeuOnline"}) {
            platform::SceneRegistry::add(name, [name](platform::Size s) {
                return std::make_shared<StandIn>(s, name);
            });
        }
    }

    app::Menu& menu() {
        auto* m = dynamic_cast<app::Menu*>(view_->scene());
        if (!m) throw std::runtime_error("the menu is not shown");
        return *m;
    }

    /// A finger down and up at grid point (c, r) of the menu, one frame each.
    void tap(double c, double r) {
        const platform::Point p = menu().layout().grid(c, r);
        view_->touchDown(p);
        view_->frame(1.0 / 60);
        view_->touchUp(p);
        view_->frame(1.0 / 60);
    }

    store::Store base() const { return store::Store(dir_); }

    /// Events since the last call, filtered by prefix.
    static std::vector<std::string> events(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& e : platform::EventLog::instance().takeAll())
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

    std::string dir_;
    RecordingNetwork network_;
    std::unique_ptr<platform::View> view_;
    std::unique_ptr<app::ViewController> host_;
};

}  // namespace apptest
