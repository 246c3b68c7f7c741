// A player's name meeting a text: one space at the join, and the French elision before a vowel.
#include <gtest/gtest.h>

#include "store/Phrases.h"
#include "store/TexteData.h"

namespace {

using store::NomPuisTexte;
using store::TextePuisNom;

struct Jonction {
    const char* gauche;
    const char* droite;
    const char* attendu;
};

TEST(Phrases, ANameAndATextMeetAtExactlyOneSpace) {
    const Jonction cas[] = {
        {"Anast1", " está desconectado ...", "Anast1 está desconectado ..."},  // a text's own leading space
        {"Anast1", "is offline ...", "Anast1 is offline ..."},
        {"Ana Maria   ", "a abandonné ...", "Ana Maria a abandonné ..."},  // a name cut after a space
        {"Bo", "   ", "Bo"},
        {"", "is gone ...", "is gone ..."},
        {"  ", "is gone ...", "is gone ..."},
        {"Bo", "", "Bo"},
        // White space of other widths around a name, as a name kept by an earlier release holds.
        {"\u3000Mia\u3000", " vous invite", "Mia vous invite"},
        {"\u00a0Ana\u2003", "\u00a0is gone ...", "Ana is gone ..."},
        {"\u202f\u205f", "is gone ...", "is gone ..."},
        {"Ana\u00a0Bo", "is gone ...", "Ana\u00a0Bo is gone ..."},  // inside, it stays
    };
    for (const auto& c : cas) EXPECT_EQ(NomPuisTexte(c.gauche, c.droite), c.attendu) << c.gauche << '|' << c.droite;
}

// Every text the game puts after a name, in every row of the table as it ships.
TEST(Phrases, EveryTextThatFollowsANameJoinsItWithOneSpace) {
    for (int langage = 0; langage < store::kNombreLangages; ++langage) {
        for (int colonne : {61, 62, 64, 66, 67, 71}) {
            const std::string dit = NomPuisTexte("Anast1", store::TexteParDefaut(langage, colonne));
            ASSERT_GT(dit.size(), 7u);
            EXPECT_EQ(dit.substr(0, 7), "Anast1 ") << langage << ' ' << colonne;
            EXPECT_NE(dit[7], ' ') << '"' << dit << "\" row " << langage << " text " << colonne;
        }
    }
}

TEST(Phrases, AWordBeforeANameIsElidedBeforeAVowelOnly) {
    struct Elision {
        const char* nom;
        const char* attendu;
    };
    const Elision cas[] = {
        {"AlbaFR", "En attente d'AlbaFR"},
        {"alba", "En attente d'alba"},
        {"Émile", "En attente d'Émile"},
        {"élise", "En attente d'élise"},
        {"Œdipe", "En attente d'Œdipe"},
        {"Ünal", "En attente d'Ünal"},
        {"Ōno", "En attente d'Ōno"},
        {"  Ugo", "En attente d'Ugo"},
        {"\u00a0Ugo", "En attente d'Ugo"},
        {"\u3000\u2009\u00c9mile\u3000", "En attente d'\u00c9mile"},
        {"\u00a0Bo", "En attente de Bo"},
        {"Bo", "En attente de Bo"},
        {"Hugo", "En attente de Hugo"},  // a silent h is not told from a spoken one
        {"Yann", "En attente de Yann"},
        {"1Ana", "En attente de 1Ana"},
        {"Ωmega", "En attente de Ωmega"},
        {"Çelik", "En attente de Çelik"},
    };
    for (const auto& c : cas) EXPECT_EQ(TextePuisNom("En attente de", c.nom, "En attente d'"), c.attendu);
    // Without an elided form, the plain join: one space.
    EXPECT_EQ(TextePuisNom("Waiting for ", "  Ana"), "Waiting for Ana");
    EXPECT_EQ(TextePuisNom("In attesa di", "Ada"), "In attesa di Ada");
}

}  // namespace
