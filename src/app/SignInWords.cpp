/*
 * Holds the sign-in panel's words for each language as constant tables, and maps each row of the
 * game's text table to one of them; rows that share a language share a table. signInWords picks
 * the table for a row and falls back to English outside the table.
 */
#include "app/SignInWords.h"

#include <array>

#include "store/TexteData.h"

namespace app {

namespace {

// Initializers follow the order of SignInWords' fields: prompt, later, ok, signingIn, unreachable,
// aliasTaken, badAlias. Since every field is a const char*, a swapped pair would compile and show
// the wrong sentence.
constexpr SignInWords kFrench{"Le nom que verront les autres joueurs", "Plus tard", "OK",
                              "Connexion ...", "Le réseau de jeu est injoignable",
                              "Ce nom est déjà pris", "Ce nom n'est pas accepté"};
constexpr SignInWords kEnglish{"Choose the name other players see", "Not now", "OK",
                               "Signing in ...", "The game network cannot be reached",
                               "That name is taken", "That name is not accepted"};
constexpr SignInWords kPortuguese{"Escolha o nome que os outros veem", "Agora não", "OK",
                                  "A iniciar sessão ...", "Sem ligação à rede de jogo",
                                  "Esse nome já está a ser usado", "Esse nome não é aceite"};
// Brazilian Portuguese has its own table, while Mexican Spanish and British English reuse the
// Spanish and English ones.
constexpr SignInWords kBrazilian{"Escolha o nome que os outros vão ver", "Agora não", "OK",
                                 "Entrando ...", "Sem conexão com a rede de jogo",
                                 "Esse nome já está em uso", "Esse nome não é aceito"};
constexpr SignInWords kSpanish{"Elige el nombre que verán los demás", "Ahora no", "OK",
                               "Iniciando sesión ...", "No se puede conectar a la red de juego",
                               "Ese nombre ya está en uso", "Ese nombre no está permitido"};
constexpr SignInWords kGerman{"Wähle den Namen, den andere sehen", "Nicht jetzt", "OK",
                              "Anmeldung ...", "Das Spielnetzwerk ist nicht erreichbar",
                              "Dieser Name ist schon vergeben", "Dieser Name ist nicht erlaubt"};
constexpr SignInWords kItalian{"Scegli il nome che vedranno gli altri", "Non ora", "OK",
                               "Accesso in corso ...", "La rete di gioco non è raggiungibile",
                               "Questo nome è già in uso", "Questo nome non è consentito"};
constexpr SignInWords kSwedish{"Välj namnet som andra spelare ser", "Inte nu", "OK",
                               "Loggar in ...", "Spelnätverket går inte att nå",
                               "Det namnet är upptaget", "Det namnet är inte tillåtet"};
constexpr SignInWords kDutch{"Kies de naam die andere spelers zien", "Niet nu", "OK",
                             "Inloggen ...", "Het spelnetwerk is niet bereikbaar",
                             "Die naam is al bezet", "Die naam is niet toegestaan"};

// Row of the text table -> words: French, English, Portuguese, Spanish, German, Italian,
// British English, Brazilian Portuguese, Mexican Spanish, Swedish, Dutch.
constexpr std::array<const SignInWords*, store::kNombreLangages> kByRow{
    &kFrench,  &kEnglish,    &kPortuguese, &kSpanish, &kGerman, &kItalian,
    &kEnglish, &kBrazilian,  &kSpanish,    &kSwedish, &kDutch};

}  // namespace

const SignInWords& signInWords(int langage) {
    // A row outside 0..kNombreLangages-1, such as -1, gets English; row 7 gets the Brazilian
    // table. The reference is to a namespace-scope constant, so it stays valid for the whole run.
    if (langage < 0 || langage >= store::kNombreLangages) return kEnglish;
    return *kByRow[static_cast<std::size_t>(langage)];
}

}  // namespace app
