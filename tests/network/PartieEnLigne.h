#pragma once
// Two online scenes in one process, each with its own data folder and view, joined by a
// relay that carries every move code one sends to the other's record and reception, as the
// hosts and the game network do between two devices; a code may be made to take a while.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Events.h"
#include "platform/core/NameRun.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/View.h"
#include "platform/system/DataFolder.h"
#include "scene/Scenes.h"
#include "scene/ZonesPlateau.h"
#include "store/Store.h"

namespace onlinetest {

namespace fs = std::filesystem;

struct Appareil {
    std::string nom;
    fs::path dossier;
    std::unique_ptr<platform::View> view;
    std::shared_ptr<scene::GameScene> scene;
    std::vector<std::string> journal;
    std::vector<int> envoyes;  // move codes this device sent

    int Compte(const std::string& e) const {
        return int(std::count(journal.begin(), journal.end(), e));
    }
    store::Multi Record() const { return store::Store(dossier, {"en-US"}).Multijoueur(); }
};

class PartieEnLigne : public ::testing::Test {
protected:
    void SetUp() override {
        Prepare(A, "Ana", "Bo", 0);
        Prepare(B, "Bo", "Ana", 1);
        relais_ = platform::NotificationCenter::defaultCenter().addObserver("SendNumberMulti", [this] {
            if (!courant_) return;
            const int code = courant_->Record().Colonne;
            courant_->envoyes.push_back(code);
            Appareil* vers = courant_ == &A ? &B : &A;
            if (relie_) envois_[vers].push_back({code, frame_ + retard_[vers]});
        });
    }
    void TearDown() override {
        for (Appareil* d : {&A, &B}) {
            d->view.reset();
            d->scene.reset();
            fs::remove_all(d->dossier);
        }
        platform::setDataFolder("");
    }

    void Prepare(Appareil& d, const std::string& moi, const std::string& autre, int debut) {
        d.nom = moi;
        d.dossier = fs::temp_directory_path() /
                    ("xalvor-online-" + std::to_string(::getpid()) + "-" + moi);
        fs::remove_all(d.dossier);
        fs::create_directories(d.dossier);
        store::Store base(d.dossier, {"en-US"});
        base.DATABASE({480, 320});
        base.MAJMultijoueurDebut(debut);
        base.MAJMultijoueurOnline1(1, 0, 0, moi);
        base.MAJMultijoueurOnline2(1, 0, 0, autre);
        Comme(d, [&] {
            d.view = std::make_unique<platform::View>(platform::Size{320, 480});
            d.scene = scene::GameScene::cree<scene::JeuOnline>({320, 480});
            d.view->presentScene(d.scene);
        });
    }

    // Runs `fn` as device d: its data folder, its events.
    void Comme(Appareil& d, const std::function<void()>& fn) {
        platform::setDataFolder(d.dossier.string());
        platform::EventLog::instance().takeAll();
        courant_ = &d;
        fn();
        courant_ = nullptr;
        auto e = platform::EventLog::instance().takeAll();
        d.journal.insert(d.journal.end(), e.begin(), e.end());
    }

    // A move code reaches device d, as the host hands it over.
    void Recoit(Appareil& d, int code) {
        Comme(d, [&] {
            store::Store(d.dossier, {"en-US"}).MAJMultijoueurColonne(code);
            d.scene->ReceptionColonne();
        });
    }

    // One frame on both devices, then what they sent arrives (after retard_ frames, in order).
    void Frame() {
        for (Appareil* d : {&A, &B}) Comme(*d, [&] { d->view->frame(1.0 / 60); });
        ++frame_;
        for (Appareil* d : {&A, &B}) {
            std::vector<int> arrives;
            for (auto& file = envois_[d]; !file.empty() && file.front().second <= frame_;
                 file.pop_front())
                arrives.push_back(file.front().first);
            for (int code : arrives) Recoit(*d, code);
        }
        if (chaqueFrame_) chaqueFrame_();
    }
    bool JusquA(const std::function<bool()>& fait, double max = 12) {
        for (int i = 0; i < int(max * 60); ++i) {
            if (fait()) return true;
            Frame();
        }
        return fait();
    }

    static bool ATourDe(const Appareil& d) {
        return d.scene->JoueurActif == 1 && d.scene->EtapeJeu == 10;
    }
    // Device d, whose clock runs, plays column n; returns once both devices judged it.
    void Joue(Appareil& d, int n, bool lesDeux = true) {
        ASSERT_TRUE(JusquA([&] { return ATourDe(d); })) << d.nom << " never got the turn";
        auto& s = *d.scene;
        const double u = s.unites.UniteColonne;
        const platform::Point p{(scene::kBandes[n - 1] + scene::kBandes[n]) / 2 * u,
                                (s.L(scene::kBasPlateau) + s.L(scene::kHautPlateau)) / 2};
        const int avantA = A.Compte("timer:FinChute"), avantB = B.Compte("timer:FinChute");
        Comme(d, [&] {
            d.view->touchDown(p);
            d.view->flushInput();
            d.view->touchUp(p);
            d.view->flushInput();
        });
        ASSERT_TRUE(JusquA([&] {
            return (A.Compte("timer:FinChute") > avantA || (!lesDeux && &d != &A)) &&
                   (B.Compte("timer:FinChute") > avantB || (!lesDeux && &d != &B));
        })) << d.nom << " column " << n;
    }
    // Device g wins a round with four in column 1 against tokens in columns 6 and 7. Before
    // the winning move, `avant` runs.
    void GagneManche(Appareil& g, const std::function<void()>& avant = [] {}) {
        Appareil& premier = A.scene->Debut == 0 ? A : B;
        Appareil& second = &premier == &A ? B : A;
        int coups = 0;
        for (int i = 0; i < 8 && g.scene->combinaisons.CombinaisonVerticale == 0; ++i) {
            Appareil& d = i % 2 == 0 ? premier : second;
            if (&d == &g && ++coups == 4) avant();
            Joue(d, &d == &g ? 1 : 6 + (i / 2) % 2);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    void AnaGagneManche() { GagneManche(A); }
    // As a reader reads it: a name's isolate marks left out.
    static std::string TexteDe(const scene::LabelPtr& l) { return l ? platform::withoutIsolates(l->text()) : "<none>"; }

    Appareil A, B;
    bool relie_ = true;
    std::map<Appareil*, long> retard_;   // frames a code takes to reach that device
    std::function<void()> chaqueFrame_;  // runs after every frame

private:
    Appareil* courant_ = nullptr;
    std::map<Appareil*, std::deque<std::pair<int, long>>> envois_;  // code, frame of arrival
    long frame_ = 0;
    platform::ObserverToken relais_;
};

}  // namespace onlinetest
