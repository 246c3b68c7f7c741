// A player's name meeting a text: one space at the join, and the French elision before a vowel.
#include <gtest/gtest.h>

#include "store/Phrases.h"
#include "store/TexteData.h"

namespace {

using store::NomPuisTexte;
using store::TextePuisNom;

// A name as it stands among words: a run of its own, between FIRST STRONG ISOLATE and POP
// DIRECTIONAL ISOLATE.
#define RUN(name) "\u2068" name "\u2069"

struct Jonction {
    const char* gauche;
    const char* droite;
    const char* attendu;
};

TEST(Phrases, ANameAndATextMeetAtExactlyOneSpace) {
    const Jonction cas[] = {
        {"Anast1", " está desconectado ...", RUN("Anast1") " está desconectado ..."},  // a text's own leading space
        {"Anast1", "is offline ...", RUN("Anast1") " is offline ..."},
        {"Ana Maria   ", "a abandonné ...", RUN("Ana Maria") " a abandonné ..."},  // a name cut after a space
        {"Bo", "   ", RUN("Bo")},
        {"", "is gone ...", "is gone ..."},
        {"  ", "is gone ...", "is gone ..."},
        {"Bo", "", RUN("Bo")},
        // White space of other widths around a name, as a name kept by an earlier release holds.
        {"\u3000Mia\u3000", " vous invite", RUN("Mia") " vous invite"},
        {"\u00a0Ana\u2003", "\u00a0is gone ...", RUN("Ana") " is gone ..."},
        {"\u202f\u205f", "is gone ...", "is gone ..."},
        {"Ana\u00a0Bo", "is gone ...", RUN("Ana\u00a0Bo") " is gone ..."},  // inside, it stays
        // A direction control in a name (from an older release's file) could end its run early.
        {"\u202eBo\u2069\u200f", "is gone ...", RUN("Bo") " is gone ..."},
        {"\u2069\u200f", "is gone ...", "is gone ..."},
    };
    for (const auto& c : cas) EXPECT_EQ(NomPuisTexte(c.gauche, c.droite), c.attendu) << c.gauche << '|' << c.droite;
}

// Every text the game puts after a name, in every row of the table as it ships.
TEST(Phrases, EveryTextThatFollowsANameJoinsItWithOneSpace) {
    for (int langage = 0; langage < store::kNombreLangages; ++langage) {
        for (int colonne : {61, 62, 64, 66, 67, 71}) {
            const std::string dit = NomPuisTexte("Anast1", store::TexteParDefaut(langage, colonne));
            const std::string nom = RUN("Anast1") " ";
            ASSERT_GT(dit.size(), nom.size());
            EXPECT_EQ(dit.substr(0, nom.size()), nom) << langage << ' ' << colonne;
            EXPECT_NE(dit[nom.size()], ' ') << '"' << dit << "\" row " << langage << " text " << colonne;
        }
    }
}

TEST(Phrases, AWordBeforeANameIsElidedBeforeAVowelOnly) {
    struct Elision {
        const char* nom;
        const char* attendu;
    };
    const Elision cas[] = {
        {"AlbaFR", "En attente d'" RUN("AlbaFR")},
        {"alba", "En attente d'" RUN("alba")},
        {"Émile", "En attente d'" RUN("Émile")},
        {"élise", "En attente d'" RUN("élise")},
        {"Œdipe", "En attente d'" RUN("Œdipe")},
        {"Ünal", "En attente d'" RUN("Ünal")},
        {"Ōno", "En attente d'" RUN("Ōno")},
        {"  Ugo", "En attente d'" RUN("Ugo")},
        {"\u00a0Ugo", "En attente d'" RUN("Ugo")},
        {"\u3000\u2009\u00c9mile\u3000", "En attente d'" RUN("\u00c9mile")},
        {"\u00a0Bo", "En attente de " RUN("Bo")},
        {"Bo", "En attente de " RUN("Bo")},
        {"Hugo", "En attente de " RUN("Hugo")},  // a silent h is not told from a spoken one
        {"Yann", "En attente de " RUN("Yann")},
        {"1Ana", "En attente de " RUN("1Ana")},
        {"Ωmega", "En attente de " RUN("Ωmega")},
        {"Çelik", "En attente de " RUN("Çelik")},
    };
    for (const auto& c : cas) EXPECT_EQ(TextePuisNom("En attente de", c.nom, "En attente d'"), c.attendu);
    // Without an elided form, the plain join: one space.
    EXPECT_EQ(TextePuisNom("Waiting for ", "  Ana"), "Waiting for " RUN("Ana"));
    EXPECT_EQ(TextePuisNom("In attesa di", "Ada"), "In attesa di " RUN("Ada"));
}

}  // namespace
