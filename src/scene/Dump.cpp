// The scene's named fields for the headless dump: layout units, settings, records, round
// state and board, under the game's names.

#include <string>

#include "board/BoardText.h"
#include "scene/GameScene.h"

namespace scene {

namespace {

// Writes a fixed-size array as numbered fields. Each name is the prefix plus a 1-based index, so a
// three-entry BipTimer gives BipTimer1, BipTimer2 and BipTimer3, matching the game's own names.
template <size_t N>
void Famille(platform::FieldWriter& w, const char* nom, const std::array<int32_t, N>& valeurs) {
    // Adding the const char* prefix to std::to_string yields a std::string, so each name is built
    // fresh; i + 1 turns the array's 0-based index into the game's 1-based suffix.
    for (size_t i = 0; i < N; ++i) w.field(nom + std::to_string(i + 1), valeurs[i]);
}

}  // namespace

// Writes the fields in a fixed order: layout units, settings copies, round state, board and column
// input, then the online copies. Groups that belong to one kind of scene are written only for that
// kind, so the set of names differs between Jeu, JeuDouble and JeuOnline.
void GameScene::dumpFields(platform::FieldWriter& w) const {
    // Computed once because two separate groups, in the round state and at the end, are written
    // only for the online scene.
    const bool online = mode_ == Mode::JeuOnline;

    // Layout units.
    w.field("Longueur", unites.Longueur);
    w.field("Largeur", unites.Largeur);
    w.field("MargeHaut", unites.MargeHaut);
    w.field("UniteRangee", unites.UniteRangee);
    w.field("UniteColonne", unites.UniteColonne);
    w.field("TaillePolice", unites.TaillePolice);
    // The four screen classes are read through unites.Classe with n from 1 to 4, giving
    // ClasseEcran1..ClasseEcran4.
    for (int n = 1; n <= 4; ++n) w.field("ClasseEcran" + std::to_string(n), unites.Classe(n));
    w.field("Echelle", unites.Echelle);

    // Settings copies.
    w.field("Son", Son);
    w.field("CouleurJoueur", CouleurJoueur);
    w.field("CouleurJeu", grille.CouleurJeu);
    w.field("Langage", Langage);
    w.field("Pays", Pays);
    w.field("Pion", Pion);
    w.field("Difficulte", Difficulte);
    w.field("Timer", Timer);

    // Round state.
    w.field("EtapeJeu", EtapeJeu);
    w.field("EtatManche", EtatManche);
    w.field("JoueurActif", JoueurActif);
    w.field("TourAdversaire", TourAdversaire);
    w.field("PremierJoueur", PremierJoueur);
    w.field("ScoreJoueur", ScoreJoueur);
    w.field("ScoreAdversaire", ScoreAdversaire);
    w.field("CompteurManche", CompteurManche);
    w.field("NumeroManche", NumeroManche);
    w.field("MancheGagnante", MancheGagnante);
    w.field("DureeTimer", DureeTimer);
    w.field("Niveau", Niveau);
    w.field("FinJeu", FinJeu);
    Famille(w, "BipTimer", BipTimer);
    w.field("TempsRestant", TempsRestant);
    // The cup counts are written only by the two-player scene.
    if (mode_ == Mode::JeuDouble) {
        w.field("CoupesJoueur", CoupesJoueur);
        w.field("CoupesAdversaire", CoupesAdversaire);
    }
    // Points, rematch requests, end-of-game flags, the link state and the two sound-rotation
    // counters appear only in the online scene's dump.
    if (online) {
        w.field("PointsJoueur", PointsJoueur);
        w.field("PointsAdversaire", PointsAdversaire);
        w.field("AttenteAdversaire", AttenteAdversaire);
        w.field("PartieGagnee", PartieGagnee);
        w.field("PartiePerdue", PartiePerdue);
        w.field("PartieTerminee", PartieTerminee);
        w.field("LiaisonMuette", LiaisonMuette);
        w.field("RejouerJoueur", RejouerJoueur);
        w.field("RejouerAdversaire", RejouerAdversaire);
        w.field("CompteurSonInit", CompteurSonInit);
        w.field("CompteurSonPerdu", CompteurSonPerdu);
    }

    // Board, winning runs and column input.
    w.text("board", xalvor::FormatBoardText(grille));
    // The seven column fill counts, read from the board itself, named
    // HauteurColonne1..HauteurColonne7.
    for (int c = 1; c <= 7; ++c)
        w.field("HauteurColonne" + std::to_string(c), grille.HauteurColonne(c));
    w.field("NombreJetons", grille.NombreJetons);
    // Short alias for the winning-run record; each of the four directions writes its row, its
    // column and its combination length.
    const auto& k = combinaisons;
    w.field("RangeeVerticale", k.RangeeVerticale);
    w.field("ColonneVerticale", k.ColonneVerticale);
    w.field("CombinaisonVerticale", k.CombinaisonVerticale);
    w.field("RangeeHorizontale", k.RangeeHorizontale);
    w.field("ColonneHorizontale", k.ColonneHorizontale);
    w.field("CombinaisonHorizontale", k.CombinaisonHorizontale);
    w.field("RangeeDiagonaleBas", k.RangeeDiagonaleBas);
    w.field("ColonneDiagonaleBas", k.ColonneDiagonaleBas);
    w.field("CombinaisonDiagonaleBas", k.CombinaisonDiagonaleBas);
    w.field("RangeeDiagonaleHaut", k.RangeeDiagonaleHaut);
    w.field("ColonneDiagonaleHaut", k.ColonneDiagonaleHaut);
    w.field("CombinaisonDiagonaleHaut", k.CombinaisonDiagonaleHaut);
    w.field("TotalCombinaisons", TotalCombinaisons);
    // The seven column-choice flags, ColonneChoisie1..ColonneChoisie7.
    Famille(w, "ColonneChoisie", ColonneChoisie);
    w.field("ColonnePleine", ColonnePleine);
    w.field("EtatChute", EtatChute);
    w.field("CodeContact", CodeContact);
    w.field("AlerteQuitter", AlerteQuitter);
    DumpContours(w);  // winning-line outlines on the scene (Lines.cpp)
    DumpFlux(w);      // cups shown and clock stamps (src/flow)
    // CPU state is written only by the one-player scene: the CPU's move, its seven column bans
    // from the CPU state and the scene's own seven InterdictionAuto flags.
    if (mode_ == Mode::Jeu) {
        w.field("CoupJoue", cpu.CoupJoue);
        Famille(w, "InterdictionColonne", cpu.Interdictions);
        Famille(w, "InterdictionAuto", InterdictionAuto);
    }

    // Online-match copies.
    if (online) {
        w.field("Debut", Debut);
        w.field("CodeEnvoi", CodeEnvoi);
        w.field("ColonneJouee", ColonneJouee);
        w.field("ColonneRetenue", ColonneRetenue);
        w.field("EchoAttendu", EchoAttendu);
        w.field("DepartRetenu", DepartRetenu);
        w.field("Flag1", Flag1);
        w.field("Rank1", Rank1);
        w.field("Score1", Score1);
        // Player names are strings, so they go through text rather than field.
        w.text("Nom1", Nom1);
        w.field("Flag2", Flag2);
        w.field("Rank2", Rank2);
        w.field("Score2", Score2);
        w.text("Nom2", Nom2);
        w.field("MeilleurJoueur", MeilleurJoueur);
        w.field("PhotoMeExiste", PhotoMeExiste);
        w.field("PhotoAdversaireExiste", PhotoAdversaireExiste);
    }
}

}  // namespace scene
