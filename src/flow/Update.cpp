// The per-frame update of the three game scenes: restart, reset, round start, countdown,
// move clock, time-out and the CPU's turn, on stored timestamps and fixed thresholds.

#include <cstdio>

#include "flow/Flux.h"
#include "platform/core/View.h"
#include "platform/physics/PhysicsWorld.h"

namespace scene {

namespace {

// Seconds of the countdown: phase p (1..8) moves on once the round's clock passes kSeuils[p].
constexpr double kSeuils[9] = {0, 2, 2.5, 3, 3.5, 4, 4.5, 5, 6};

// A move time of 60 s means no limit: the clock shows no countdown and never runs out.
constexpr int32_t kSansLimite = 60;

// Seconds from the clearing of a round to the reset of the board.
constexpr double kDureeVidage = 2;

const Coef kXHorloge{.uc = 7, .ur = -0.1};
const Coef kYHorloge{.mh = 0.5, .ur = 0.35, .s = 0.6, .c4 = -0.25};

std::string UneDecimale(float v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.1f", static_cast<double>(v));
    return t;
}

}  // namespace

void GameScene::update(double now) {
    const flow::Regles& regles = flow::ReglesPour(mode_);

    // 1. Timestamps.
    lastRejoue = now - TimeRejoue;
    lastTimer = now - TimeTimer;
    lastRebourd = now - TimeRebourd;

    regles.AvantEtapes(*this, now);
    const auto arrete = [&] { return regles.Arrete(*this); };

    // 2. Restart: the finished round's outlines go and its tokens are thrown out.
    if (EtatManche == 2 && !arrete()) {
        TimeRejoue = now;
        lastRejoue = 0;
        flow::Ecrit(LabelTimer2, regles.HorlogeAuRedemarrage());
        flow::Ecrit(LabelDepart, " ");
        flow::AfficheScore(*this);
        EtatManche = 3;
        EffaceInit();
        EnleveGround();
        if (FinJeu == 1) regles.NouvellePartie(*this);
        regles.ApresRedemarrage(*this);
    }

    // 3. Reset, two seconds later: an empty board and new floors.
    if (EtatManche == 3 && lastRejoue > kDureeVidage && !arrete()) {
        EnleveTous();
        InitialisationVariable();
        PositionnementMenu();
        EtapeJeu = 0;
        EtatManche = 0;
    }

    // 4. Round start: the first round of a game waits 2 s, later ones count down at once.
    if (EtapeJeu == 0 && !arrete()) {
        EtapeJeu = 1;
        TimeTimer = NumeroManche == 1 ? now : now - 2.01;
        lastTimer = now - TimeTimer;
        flow::Ecrit(LabelJeu, " ");
        regles.DebutManche(*this);
        if (auto* monde = physicsWorld()) monde->setGravity(0, unites.Gravite);
    }

    // 5. Countdown: a late frame may pass several phases.
    for (int phase = 1; phase <= 7; ++phase) {
        if (EtapeJeu != phase || arrete() || !(lastTimer > kSeuils[phase])) continue;
        switch (phase) {
            case 1:
                Depart();
                JoueSon(SonBeep1);
                break;
            case 3: flow::Ecrit(LabelDepart, "2"), JoueSon(SonBeep1); break;
            case 5: flow::Ecrit(LabelDepart, "1"), JoueSon(SonBeep1); break;
            case 7:
                flow::Ecrit(LabelDepart, "A");
                flow::Ecrit(LabelDepartN(1), "S");
                flow::Ecrit(LabelDepartN(2), "T");
                flow::Ecrit(LabelDepartN(3), "R");
                flow::Ecrit(LabelDepartN(4), "T");
                JoueSon(SonBeep2);
                break;
            default: flow::Ecrit(LabelDepart, ""); break;
        }
        EtapeJeu = phase + 1;
    }

    // 6. End of the countdown: the first move of the round.
    if (EtapeJeu == 8 && !arrete() && lastTimer > kSeuils[8]) regles.PremierCoup(*this);

    // 7. Clock start for the local side's move.
    if (EtapeJeu == 9 && !arrete()) {
        BipTimer.fill(0);
        EtapeJeu = 10;
        TimeTimer = now;
        lastTimer = 0;
        flow::NouvelleHorloge(*this, kPoliceCopperplate, {.t = 2.25, .c4 = -0.1}, 25,
                              UneDecimale(TempsRestant));
    }

    // 8. Clock running, with its warning ticks.
    if (EtapeJeu == 10 && DureeTimer == kSansLimite) {
        TempsRestant = static_cast<float>(DureeTimer);
        flow::Ecrit(LabelTimer2, "-");
    } else if (EtapeJeu == 10) {
        TempsRestant = static_cast<float>(DureeTimer - lastTimer);
        flow::Ecrit(LabelTimer2, UneDecimale(TempsRestant));
        // The time left is kept in single precision but compared in double: a clock at
        // exactly 3.01f left is under 3.01 and ticks.
        const double reste = TempsRestant;
        if (reste < 3.01 && BipTimer[0] == 0 && MancheGagnante <= regles.BipTrois()) {
            BipTimer[0] = 1;
            JoueSon(SonTimer1);
        }
        if (reste < 2.01 && BipTimer[1] == 0 && MancheGagnante <= regles.BipDeux()) {
            BipTimer[1] = 1;
            JoueSon(SonTimer1);
        }
        if (reste < 1.01 && BipTimer[2] == 0) {
            BipTimer[2] = 1;
            JoueSon(SonTimer1);
        }
    }

    // 9. Time-out: the side to move loses the round.
    if (EtapeJeu == 10 && DureeTimer != kSansLimite && lastTimer > DureeTimer - 0.01) {
        JoueSon(SonTimer2);
        EtapeJeu = 11;
        JoueurActif = 0;
        EffaceJeton();
        EffaceColonne();
        flow::Ecrit(LabelTimer2, "0");
        regles.TempsEcoule(*this);
    }

    // 10. The other side's turn: the clock shows a dash.
    if (EtapeJeu == 12) {
        EtapeJeu = 13;
        flow::NouvelleHorloge(*this, kPoliceAvenir, {.t = 1.8, .c4 = -0.1}, 15, "-");
    }

    regles.ApresEtapes(*this, now);
}

void GameScene::willMoveFromView(platform::View& view) {
    // A fall under way still ends in Jeu and JeuDouble, on the scene left behind, as the run
    // loop's timer it is; the online scene drops it, since it could send a move after the
    // abandon code. Nothing else of a game left behind runs on: no next round, no ending.
    if (const double reste = timeUntil(Chute); reste >= 0 && mode_ != Mode::JeuOnline)
        view.scheduleOnRunLoop(reste, "FinChute", [garde = self()] { garde->FinChute(); });
    cancelAllTimers();
    Chute = 0;
    Fin = 0;
    platform::Scene::willMoveFromView(view);
}

void GameScene::DumpFlux(platform::FieldWriter& w) const {
    int coupes = 0;
    for (const auto& c : ImageCoupes) coupes += c && c->inScene();
    w.field("CoupesAffichees", coupes);
    w.field("TimeTimer", TimeTimer);
    w.field("lastTimer", lastTimer);
    w.field("TimeRejoue", TimeRejoue);
    w.field("lastRejoue", lastRejoue);
}

}  // namespace scene

namespace flow {

scene::LabelPtr NouvelleHorloge(GameScene& s, const char* police, const Coef& taille, double z,
                                const std::string& texte) {
    if (s.LabelTimer2) s.LabelTimer2->removeFromParent();
    auto l = platform::LabelNode::create(police);
    l->setName("LabelTimer2");
    l->setPosition(s.L(scene::kXHorloge), s.L(scene::kYHorloge));
    l->setZPosition(z);
    l->setHorizontalAlignment(platform::LabelNode::HorizontalAlignment::Center);
    l->setFontColor(platform::Color::white());
    const float t = s.L(taille);
    l->setFontSize(t > 0 ? t : 0);
    l->setText(texte);
    s.addChild(l);
    s.LabelTimer2 = l;
    return l;
}

}  // namespace flow
