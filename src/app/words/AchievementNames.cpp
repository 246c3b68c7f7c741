/*
 * Names each achievement id the game reports in the language of a text-table row, and builds the
 * panel's list from the ids held. The table's eleven rows map onto nine name columns through
 * kLangueDeLaRangee, and any row outside the table reads English. achievementList walks the fixed
 * kSucces order first and then appends the ids it cannot name, so known achievements keep a stable
 * order whatever order the network returns.
 */
#include "app/words/AchievementNames.h"

#include <algorithm>
#include <array>

#include "store/TexteData.h"

namespace app {

namespace {

// Distinct languages of the names, in this order in every row below.
enum Langue { Fr, En, Pt, Es, De, It, Br, Sv, Nl, NombreLangues };

// Row of the text table -> language: French, English, Portuguese, Spanish, German, Italian,
// British English, Brazilian Portuguese, Mexican Spanish, Swedish, Dutch. The British and
// Mexican rows read the English and Spanish names.
constexpr std::array<Langue, store::kNombreLangages> kLangueDeLaRangee{Fr, En, Pt, Es, De, It,
                                                                       En, Br, Es, Sv, Nl};

// Each noms array is indexed by Langue, so its nine strings must follow the order of the Langue
// enum.
struct Succes {
    std::string_view id;
    std::array<const char*, NombreLangues> noms;  // fr, en, pt, es, de, it, br, sv, nl
};

// Each strength as the settings name it (texts 9 to 12): its first game won, two lines or more
// made by one token, its fourth game won (the mode completed); then the online scores. The
// expert's fourth game reports its first game's achievement: there is no "grp.extreme3".
// clang-format off
constexpr std::array<Succes, 14> kSucces{{
    {"grp.facile1", {"Facile : 1re partie gagnée", "Easy: 1st game won", "Fácil: 1º jogo ganho",
        "Fácil: 1ª partida ganada", "Leicht: 1. Spiel gewonnen", "Facile: 1ª partita vinta",
        "Fácil: 1ª partida vencida", "Lätt: 1:a spelet vunnet", "Beginner: 1e spel gewonnen"}},
    {"grp.facile2", {"Facile : 2 lignes d'un coup", "Easy: two lines at once",
        "Fácil: 2 linhas de uma vez", "Fácil: 2 líneas a la vez", "Leicht: 2 Reihen zugleich",
        "Facile: 2 linee insieme", "Fácil: 2 linhas de uma vez", "Lätt: 2 rader samtidigt",
        "Beginner: 2 rijen tegelijk"}},
    {"grp.facile3", {"Facile : mode terminé", "Easy: mode completed", "Fácil: modo concluído",
        "Fácil: modo completado", "Leicht: Modus geschafft", "Facile: modalità vinta",
        "Fácil: modo concluído", "Lätt: läget avklarat", "Beginner: modus voltooid"}},
    {"grp.normal1", {"Normal : 1re partie gagnée", "Medium: 1st game won", "Normal: 1º jogo ganho",
        "Normal: 1ª partida ganada", "Normal: 1. Spiel gewonnen", "Normale: 1ª partita vinta",
        "Normal: 1ª partida vencida", "Normal: 1:a spelet vunnet", "Normaal: 1e spel gewonnen"}},
    {"grp.normal2", {"Normal : 2 lignes d'un coup", "Medium: two lines at once",
        "Normal: 2 linhas de uma vez", "Normal: 2 líneas a la vez", "Normal: 2 Reihen zugleich",
        "Normale: 2 linee insieme", "Normal: 2 linhas de uma vez", "Normal: 2 rader samtidigt",
        "Normaal: 2 rijen tegelijk"}},
    {"grp.normal3", {"Normal : mode terminé", "Medium: mode completed", "Normal: modo concluído",
        "Normal: modo completado", "Normal: Modus geschafft", "Normale: modalità vinta",
        "Normal: modo concluído", "Normal: läget avklarat", "Normaal: modus voltooid"}},
    {"grp.difficile1", {"Difficile : 1re partie gagnée", "Hard: 1st game won",
        "Difícil: 1º jogo ganho", "Difícil: 1ª partida ganada", "Schwierig: 1. Spiel gewonnen",
        "Difficile: 1ª partita vinta", "Difícil: 1ª partida vencida", "Svår: 1:a spelet vunnet",
        "Moeilijk: 1e spel gewonnen"}},
    {"grp.difficile2", {"Difficile : 2 lignes d'un coup", "Hard: two lines at once",
        "Difícil: 2 linhas de uma vez", "Difícil: 2 líneas a la vez", "Schwierig: 2 Reihen zugleich",
        "Difficile: 2 linee insieme", "Difícil: 2 linhas de uma vez", "Svår: 2 rader samtidigt",
        "Moeilijk: 2 rijen tegelijk"}},
    {"grp.difficile3", {"Difficile : mode terminé", "Hard: mode completed", "Difícil: modo concluído",
        "Difícil: modo completado", "Schwierig: Modus geschafft", "Difficile: modalità vinta",
        "Difícil: modo concluído", "Svår: läget avklarat", "Moeilijk: modus voltooid"}},
    {"grp.extreme1", {"Expert : 1re partie gagnée", "Expert: 1st game won", "Supremo: 1º jogo ganho",
        "Experto: 1ª partida ganada", "Experte: 1. Spiel gewonnen", "Esperto: 1ª partita vinta",
        "Supremo: 1ª partida vencida", "Experter: 1:a spelet vunnet", "Expert: 1e spel gewonnen"}},
    {"grp.extreme2", {"Expert : 2 lignes d'un coup", "Expert: two lines at once",
        "Supremo: 2 linhas de uma vez", "Experto: 2 líneas a la vez", "Experte: 2 Reihen zugleich",
        "Esperto: 2 linee insieme", "Supremo: 2 linhas de uma vez", "Experter: 2 rader samtidigt",
        "Expert: 2 rijen tegelijk"}},
    {"grp.online1", {"Online : 11 points", "Online: 11 points", "Online: 11 pontos",
        "Online: 11 puntos", "Online: 11 Punkte", "Online: 11 punti", "Online: 11 pontos",
        "Online: 11 poäng", "Online: 11 punten"}},
    {"grp.online2", {"Online : 51 points", "Online: 51 points", "Online: 51 pontos",
        "Online: 51 puntos", "Online: 51 Punkte", "Online: 51 punti", "Online: 51 pontos",
        "Online: 51 poäng", "Online: 51 punten"}},
    {"grp.online3", {"Online : 101 points", "Online: 101 points", "Online: 101 pontos",
        "Online: 101 puntos", "Online: 101 Punkte", "Online: 101 punti", "Online: 101 pontos",
        "Online: 101 poäng", "Online: 101 punten"}},
}};
// clang-format on

Langue LangueDe(int langage) {
    // A negative row, or one at or past kNombreLangages, gives English, so the array index is
    // always in range. For example, row 6 gives En and row 8 gives Es.
    if (langage < 0 || langage >= store::kNombreLangages) return En;
    return kLangueDeLaRangee[static_cast<std::size_t>(langage)];
}

}  // namespace

// Linear search over the 14 entries with exact id comparison. The first match's name in the row's
// language is returned.
const char* achievementName(std::string_view id, int langage) {
    for (const Succes& s : kSucces) {
        if (s.id == id) return s.noms[LangueDe(langage)];
    }
    return nullptr;
}

// Builds lines joined by '\n' with no trailing newline. For example, ids {"grp.online1", "x",
// "grp.facile2"} at row 1 give "Easy: two lines at once", then "Online: 11 points", then "x".
std::string achievementList(const std::vector<std::string>& ids, int langage) {
    std::string out;
    // Puts a separator only before lines after the first, so an empty ids list gives "".
    auto line = [&out](std::string_view text) {
        if (!out.empty()) out += '\n';
        out += text;
    };
    for (const Succes& s : kSucces) {
        // A known id gives one line even if ids repeats it, because the loop runs over the table,
        // not over ids.
        if (std::find(ids.begin(), ids.end(), s.id) != ids.end()) line(s.noms[LangueDe(langage)]);
    }
    for (const std::string& id : ids) {
        // Each unknown id is added as its raw text, once for each time it appears in ids.
        if (!achievementName(id, langage)) line(id);
    }
    return out;
}

}  // namespace app
