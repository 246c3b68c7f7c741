#pragma once
// A fresh data folder holding a database made for a given screen size, and helpers to build
// game scenes in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/core/Events.h"
#include "platform/system/DataFolder.h"
#include "scene/Scenes.h"
#include "store/Store.h"

namespace scenetest {

namespace fs = std::filesystem;

/// A temporary data folder with the game's database, removed afterwards.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string nom = "xalvor-scene-" + std::to_string(::getpid()) + "-" +
                          info->test_suite_name() + "-" + info->name();
        for (char& c : nom)
            if (c == '/') c = '_';
        dossier = fs::temp_directory_path() / nom;
        fs::remove_all(dossier);
        fs::create_directories(dossier);
        platform::setDataFolder(dossier.string());
        platform::EventLog::instance().clear();
    }
    void TearDown() override {
        platform::setDataFolder("");
        fs::remove_all(dossier);
    }

    /// Makes the database as a first start on a screen of `longueur` x `largeur` points would.
    store::Store Base(int longueur, int largeur) {
        store::Store s(dossier, {"en-US"});
        s.DATABASE(store::Dimensions{longueur, largeur});
        return s;
    }
    /// Changes stored settings.
    template <class F>
    void Reglages(F&& f) {
        store::Store s(dossier, {"en-US"});
        store::Parametres p = s.Parametre();
        f(p);
        s.MAJParametre(p);
    }

    /// A scene of type T built on a screen of `longueur` x `largeur` (stored at first start).
    template <class T>
    std::shared_ptr<T> Scene(int longueur, int largeur) {
        if (!fs::exists(dossier / store::kNomFichier)) Base(longueur, largeur);
        return scene::GameScene::cree<T>({double(largeur), double(longueur)});
    }

    fs::path dossier;
};

}  // namespace scenetest
