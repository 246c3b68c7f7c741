/*
 * Holds the network alert words for each language as constant tables and hands one set out by the
 * row number of the game's text table. kByRow maps each of the eleven rows to a NetworkWords
 * constant, British English sharing the English set, and networkWords reads from it through
 * store::wordsOfRow.
 */
#include "app/NetworkWords.h"

#include <array>

#include "store/TexteData.h"

namespace app {

namespace {

// Each set gives declined, busy, noAnswer and replaced in that order; the first three end in "
// ..." and follow an alias, while the fourth is a full sentence, here joined from adjacent string
// literals.
constexpr NetworkWords kFrench{
    "a refusé l'invitation ...", "n'est pas disponible ...", "n'a pas répondu ...",
    "Une connexion depuis un autre jeu a pris le relais : celui-ci reste hors ligne jusqu'à ce que "
    "vous touchiez Online."};
// Rows 1 and 6 both point here, so English and British English players see the same alert words.
constexpr NetworkWords kEnglish{"declined ...", "is busy ...", "did not answer ...",
                                "You signed in from another game: this one stays offline until you "
                                "tap Online."};
constexpr NetworkWords kPortuguese{"recusou o convite ...", "não está disponível ...", "não respondeu ...",
                                   "Iniciou sessão noutro jogo: este fica offline até tocar em Online."};
constexpr NetworkWords kSpanish{"ha rechazado la invitación ...", "no está disponible ...",
                                "no ha respondido ...",
                                "Has iniciado sesión en otro juego: este se queda sin conexión hasta "
                                "que toques Online."};
constexpr NetworkWords kGerman{"hat die Einladung abgelehnt ...", "ist gerade beschäftigt ...",
                               "hat nicht geantwortet ...",
                               "Du hast dich in einem anderen Spiel angemeldet: Dieses bleibt offline, "
                               "bis du auf Online tippst."};
constexpr NetworkWords kItalian{"ha rifiutato l'invito ...", "non è disponibile ...", "non ha risposto ...",
                                "Hai effettuato l'accesso da un altro gioco: questo resta offline "
                                "finché non tocchi Online."};
constexpr NetworkWords kBrazilian{"recusou o convite ...", "não está disponível ...", "não respondeu ...",
                                  "Você entrou em outro jogo: este fica offline até você tocar em Online."};
constexpr NetworkWords kMexican{"rechazó la invitación ...", "no está disponible ...", "no respondió ...",
                                "Iniciaste sesión en otro juego: este se queda sin conexión hasta que "
                                "toques Online."};
constexpr NetworkWords kSwedish{"tackade nej ...", "är upptagen ...", "svarade inte ...",
                                "Du loggade in från ett annat spel: det här förblir offline tills du "
                                "trycker på Online."};
constexpr NetworkWords kDutch{"heeft de uitnodiging afgeslagen ...", "is niet beschikbaar ...",
                              "heeft niet geantwoord ...",
                              "Je bent ingelogd vanuit een ander spel: dit spel blijft offline tot je "
                              "op Online tikt."};

// Row of the text table -> words: French, English, Portuguese, Spanish, German, Italian,
// British English, Brazilian Portuguese, Mexican Spanish, Swedish, Dutch.
constexpr std::array<const NetworkWords*, store::kNombreLangages> kByRow{
    &kFrench,  &kEnglish,   &kPortuguese, &kSpanish, &kGerman, &kItalian,
    &kEnglish, &kBrazilian, &kMexican,    &kSwedish, &kDutch};

}  // namespace

// The row goes to store::wordsOfRow unchanged, with kEnglish passed as its fallback argument; the
// table itself holds a pointer for each of the eleven rows.
const NetworkWords& networkWords(int langage) {
    return store::wordsOfRow(kByRow, langage, kEnglish);
}

}  // namespace app
