/*
 * Holds the game network's fixed texts for each row of the text table, as one NetworkWords per
 * language, plus one rename sentence as a Said with {was} and {now} markers. networkWords picks a
 * language's texts through kByRow. renamedSentence fills the rename sentence's markers with two
 * names. shownLangage reads which row the settings select; the leaderboard and achievement views
 * pass its result to networkWords.
 */
#include "app/words/NetworkWords.h"

#include <array>

#include "app/words/Said.h"
#include "platform/core/NameRun.h"
#include "platform/system/DataFolder.h"
#include "store/Store.h"
#include "store/TexteData.h"

namespace app {

namespace {

// Row 0's texts. Only this table sets waitingForElided; every other table leaves that member at
// its default.
constexpr NetworkWords kFrench{
    .declined = "a refusé l'invitation ...",
    .busy = "n'est pas disponible ...",
    .noAnswer = "n'a pas répondu ...",
    .unknown = "est inconnu ou non connecté ...",
    .self = "Vous ne pouvez pas vous inviter vous-même.",
    .notAnId = "n'est pas un identifiant de joueur.",
    .replaced = "Une connexion depuis un autre jeu a pris le relais : celui-ci reste hors ligne jusqu'à "
                "ce que vous touchiez Online.",
    .connectionLost = "La connexion au réseau de jeu a été perdue : "
                      "la partie en cours s'arrête sans points.",
    .linkLost = "La connexion au réseau de jeu a été perdue.",
    .invitation = "Invitation",
    .invites = "vous invite à une partie.",
    .aPlayer = "Un joueur",
    .decline = "Refuser",
    .accept = "Accepter",
    .looking = "Recherche d'un adversaire ...",
    .waitingOpponent = "En attente de votre adversaire ...",
    .waitingFor = "En attente de",
    .waitingForElided = "En attente d'",
    .cancel = "Annuler",
    .leaderboard = "Classement",
    .noScore = "Aucun score pour l'instant.",
    .leaderboardUnread = "Le classement n'a pas pu être lu.",
    .achievements = "Succès",
    .noAchievement = "Aucun succès pour l'instant.",
    .achievementsUnread = "Les succès n'ont pas pu être lus.",
};
// English texts, used for row 1 and the British row 6, and passed to wordsOfRow alongside the row
// table.
constexpr NetworkWords kEnglish{
    .declined = "declined ...",
    .busy = "is busy ...",
    .noAnswer = "did not answer ...",
    .unknown = "is unknown or not signed in ...",
    .self = "You cannot invite yourself.",
    .notAnId = "is not a player id.",
    .replaced = "You signed in from another game: this one stays offline until you tap Online.",
    .connectionLost = "The connection to the game network was lost: "
                      "a match under way ends without points.",
    .linkLost = "The connection to the game network was lost.",
    .invitation = "Invitation",
    .invites = "invites you to a game.",
    .aPlayer = "A player",
    .decline = "Decline",
    .accept = "Accept",
    .looking = "Looking for an opponent ...",
    .waitingOpponent = "Waiting for your opponent ...",
    .waitingFor = "Waiting for",
    .cancel = "Cancel",
    .leaderboard = "Leaderboard",
    .noScore = "No score yet.",
    .leaderboardUnread = "The leaderboard could not be read.",
    .achievements = "Achievements",
    .noAchievement = "No achievement yet.",
    .achievementsUnread = "The achievements could not be read.",
};
// Row 2's texts.
constexpr NetworkWords kPortuguese{
    .declined = "recusou o convite ...",
    .busy = "não está disponível ...",
    .noAnswer = "não respondeu ...",
    .unknown = "é desconhecido ou não tem sessão iniciada ...",
    .self = "Não se pode convidar a si próprio.",
    .notAnId = "não é um identificador de jogador.",
    .replaced = "Iniciou sessão noutro jogo: este fica offline até tocar em Online.",
    .connectionLost = "A ligação à rede de jogo perdeu-se: "
                      "uma partida em curso termina sem pontos.",
    .linkLost = "A ligação à rede de jogo perdeu-se.",
    .invitation = "Convite",
    .invites = "convida-o para um jogo.",
    .aPlayer = "Um jogador",
    .decline = "Recusar",
    .accept = "Aceitar",
    .looking = "À procura de um adversário ...",
    .waitingOpponent = "À espera do seu adversário ...",
    .waitingFor = "À espera de",
    .cancel = "Cancelar",
    .leaderboard = "Classificação",
    .noScore = "Ainda sem pontuação.",
    .leaderboardUnread = "Não foi possível ler a classificação.",
    .achievements = "Conquistas",
    .noAchievement = "Ainda sem conquistas.",
    .achievementsUnread = "Não foi possível ler as conquistas.",
};
// Row 3's texts; the Mexican row has a separate table.
constexpr NetworkWords kSpanish{
    .declined = "ha rechazado la invitación ...",
    .busy = "no está disponible ...",
    .noAnswer = "no ha respondido ...",
    .unknown = "es desconocido o no ha iniciado sesión ...",
    .self = "No puedes invitarte a ti mismo.",
    .notAnId = "no es un identificador de jugador.",
    .replaced = "Has iniciado sesión en otro juego: este se queda sin conexión hasta que toques "
                "Online.",
    .connectionLost = "Se ha perdido la conexión con la red de juego: "
                      "la partida en curso termina sin puntos.",
    .linkLost = "Se ha perdido la conexión con la red de juego.",
    .invitation = "Invitación",
    .invites = "te invita a una partida.",
    .aPlayer = "Un jugador",
    .decline = "Rechazar",
    .accept = "Aceptar",
    .looking = "Buscando un rival ...",
    .waitingOpponent = "Esperando a tu rival ...",
    .waitingFor = "Esperando a",
    .cancel = "Cancelar",
    .leaderboard = "Clasificación",
    .noScore = "Aún no hay puntuaciones.",
    .leaderboardUnread = "No se ha podido leer la clasificación.",
    .achievements = "Logros",
    .noAchievement = "Aún no hay logros.",
    .achievementsUnread = "No se han podido leer los logros.",
};
// Row 4's texts.
constexpr NetworkWords kGerman{
    .declined = "hat die Einladung abgelehnt ...",
    .busy = "ist gerade beschäftigt ...",
    .noAnswer = "hat nicht geantwortet ...",
    .unknown = "ist unbekannt oder nicht angemeldet ...",
    .self = "Du kannst dich nicht selbst einladen.",
    .notAnId = "ist keine Spieler-ID.",
    .replaced = "Du hast dich in einem anderen Spiel angemeldet: Dieses bleibt offline, bis du auf "
                "Online tippst.",
    .connectionLost = "Die Verbindung zum Spielnetzwerk ist abgebrochen: "
                      "Eine laufende Partie endet ohne Punkte.",
    .linkLost = "Die Verbindung zum Spielnetzwerk ist abgebrochen.",
    .invitation = "Einladung",
    .invites = "lädt dich zu einem Spiel ein.",
    .aPlayer = "Ein Spieler",
    .decline = "Ablehnen",
    .accept = "Annehmen",
    .looking = "Suche nach einem Gegner ...",
    .waitingOpponent = "Warten auf deinen Gegner ...",
    .waitingFor = "Warten auf",
    .cancel = "Abbrechen",
    .leaderboard = "Bestenliste",
    .noScore = "Noch keine Punkte.",
    .leaderboardUnread = "Die Bestenliste konnte nicht gelesen werden.",
    .achievements = "Erfolge",
    .noAchievement = "Noch keine Erfolge.",
    .achievementsUnread = "Die Erfolge konnten nicht gelesen werden.",
};
// Row 5's texts.
constexpr NetworkWords kItalian{
    .declined = "ha rifiutato l'invito ...",
    .busy = "non è disponibile ...",
    .noAnswer = "non ha risposto ...",
    .unknown = "è sconosciuto o non ha effettuato l'accesso ...",
    .self = "Non puoi invitare te stesso.",
    .notAnId = "non è un identificativo di giocatore.",
    .replaced = "Hai effettuato l'accesso da un altro gioco: questo resta offline finché non tocchi "
                "Online.",
    .connectionLost = "La connessione alla rete di gioco si è interrotta: "
                      "la partita in corso finisce senza punti.",
    .linkLost = "La connessione alla rete di gioco si è interrotta.",
    .invitation = "Invito",
    .invites = "ti invita a una partita.",
    .aPlayer = "Un giocatore",
    .decline = "Rifiuta",
    .accept = "Accetta",
    .looking = "Ricerca di un avversario ...",
    .waitingOpponent = "In attesa del tuo avversario ...",
    .waitingFor = "In attesa di",
    .cancel = "Annulla",
    .leaderboard = "Classifica",
    .noScore = "Ancora nessun punteggio.",
    .leaderboardUnread = "Non è stato possibile leggere la classifica.",
    .achievements = "Obiettivi",
    .noAchievement = "Ancora nessun obiettivo.",
    .achievementsUnread = "Non è stato possibile leggere gli obiettivi.",
};
// Row 7's texts, separate from the Portuguese ones of row 2.
constexpr NetworkWords kBrazilian{
    .declined = "recusou o convite ...",
    .busy = "não está disponível ...",
    .noAnswer = "não respondeu ...",
    .unknown = "é desconhecido ou não está conectado ...",
    .self = "Você não pode convidar a si mesmo.",
    .notAnId = "não é um identificador de jogador.",
    .replaced = "Você entrou em outro jogo: este fica offline até você tocar em Online.",
    .connectionLost = "A conexão com a rede de jogo caiu: "
                      "uma partida em andamento termina sem pontos.",
    .linkLost = "A conexão com a rede de jogo caiu.",
    .invitation = "Convite",
    .invites = "convidou você para um jogo.",
    .aPlayer = "Um jogador",
    .decline = "Recusar",
    .accept = "Aceitar",
    .looking = "Procurando um adversário ...",
    .waitingOpponent = "Aguardando seu adversário ...",
    .waitingFor = "Aguardando",
    .cancel = "Cancelar",
    .leaderboard = "Classificação",
    .noScore = "Nenhuma pontuação ainda.",
    .leaderboardUnread = "Não foi possível ler a classificação.",
    .achievements = "Conquistas",
    .noAchievement = "Nenhuma conquista ainda.",
    .achievementsUnread = "Não foi possível ler as conquistas.",
};
// Row 8's texts, separate from the Spanish ones of row 3.
constexpr NetworkWords kMexican{
    .declined = "rechazó la invitación ...",
    .busy = "no está disponible ...",
    .noAnswer = "no respondió ...",
    .unknown = "es desconocido o no inició sesión ...",
    .self = "No puedes invitarte a ti mismo.",
    .notAnId = "no es un identificador de jugador.",
    .replaced = "Iniciaste sesión en otro juego: este se queda sin conexión hasta que toques Online.",
    .connectionLost = "Se perdió la conexión con la red de juego: "
                      "la partida en curso termina sin puntos.",
    .linkLost = "Se perdió la conexión con la red de juego.",
    .invitation = "Invitación",
    .invites = "te invita a una partida.",
    .aPlayer = "Un jugador",
    .decline = "Rechazar",
    .accept = "Aceptar",
    .looking = "Buscando un rival ...",
    .waitingOpponent = "Esperando a tu rival ...",
    .waitingFor = "Esperando a",
    .cancel = "Cancelar",
    .leaderboard = "Clasificación",
    .noScore = "Todavía no hay puntuaciones.",
    .leaderboardUnread = "No se pudo leer la clasificación.",
    .achievements = "Logros",
    .noAchievement = "Todavía no hay logros.",
    .achievementsUnread = "No se pudieron leer los logros.",
};
// Row 9's texts.
constexpr NetworkWords kSwedish{
    .declined = "tackade nej ...",
    .busy = "är upptagen ...",
    .noAnswer = "svarade inte ...",
    .unknown = "är okänd eller inte inloggad ...",
    .self = "Du kan inte bjuda in dig själv.",
    .notAnId = "är inget spelar-id.",
    .replaced = "Du loggade in från ett annat spel: det här förblir offline tills du trycker på "
                "Online.",
    .connectionLost = "Anslutningen till spelnätverket bröts: "
                      "en pågående match slutar utan poäng.",
    .linkLost = "Anslutningen till spelnätverket bröts.",
    .invitation = "Inbjudan",
    .invites = "bjuder in dig till ett spel.",
    .aPlayer = "En spelare",
    .decline = "Avböj",
    .accept = "Acceptera",
    .looking = "Letar efter en motståndare ...",
    .waitingOpponent = "Väntar på din motståndare ...",
    .waitingFor = "Väntar på",
    .cancel = "Avbryt",
    .leaderboard = "Topplista",
    .noScore = "Inga poäng än.",
    .leaderboardUnread = "Topplistan kunde inte läsas.",
    .achievements = "Prestationer",
    .noAchievement = "Inga prestationer än.",
    .achievementsUnread = "Prestationerna kunde inte läsas.",
};
// Row 10's texts, the last row of kByRow.
constexpr NetworkWords kDutch{
    .declined = "heeft de uitnodiging afgeslagen ...",
    .busy = "is niet beschikbaar ...",
    .noAnswer = "heeft niet geantwoord ...",
    .unknown = "is onbekend of niet ingelogd ...",
    .self = "Je kunt jezelf niet uitnodigen.",
    .notAnId = "is geen speler-ID.",
    .replaced = "Je bent ingelogd vanuit een ander spel: dit spel blijft offline tot je op Online "
                "tikt.",
    .connectionLost = "De verbinding met het spelnetwerk is verbroken: "
                      "een lopende partij eindigt zonder punten.",
    .linkLost = "De verbinding met het spelnetwerk is verbroken.",
    .invitation = "Uitnodiging",
    .invites = "nodigt je uit voor een spel.",
    .aPlayer = "Een speler",
    .decline = "Weigeren",
    .accept = "Accepteren",
    .looking = "Tegenstander zoeken ...",
    .waitingOpponent = "Wachten op je tegenstander ...",
    .waitingFor = "Wachten op",
    .cancel = "Annuleren",
    .leaderboard = "Ranglijst",
    .noScore = "Nog geen scores.",
    .leaderboardUnread = "De ranglijst kon niet worden gelezen.",
    .achievements = "Prestaties",
    .noAchievement = "Nog geen prestaties.",
    .achievementsUnread = "De prestaties konden niet worden gelezen.",
};

// Row of the text table -> words: French, English, Portuguese, Spanish, German, Italian,
// British English, Brazilian Portuguese, Mexican Spanish, Swedish, Dutch.
constexpr std::array<const NetworkWords*, store::kNombreLangages> kByRow{
    &kFrench,  &kEnglish,   &kPortuguese, &kSpanish, &kGerman, &kItalian,
    &kEnglish, &kBrazilian, &kMexican,    &kSwedish, &kDutch};

// The markers are matched byte for byte, braces included. A translation that misspells or drops
// one shows it as plain text, or leaves that name out.
constexpr std::string_view kWas = "{was}", kNow = "{now}";
// Each language's sentence carries both markers once. The mx field holds Mexican Spanish, whose
// text is the same as the Spanish one.
constexpr Said kRenamed{
    .fr = "Votre nom sur le réseau de jeu était {was} ; c'est désormais {now}.",
    .en = "You were known as {was}; you are now {now}.",
    .pt = "O seu nome na rede de jogo era {was}; agora é {now}.",
    .es = "Tu nombre en la red de juego era {was}; ahora es {now}.",
    .de = "Dein Name im Spielnetzwerk war {was}; jetzt lautet er {now}.",
    .it = "Il tuo nome nella rete di gioco era {was}; ora è {now}.",
    .br = "Seu nome na rede de jogo era {was}; agora é {now}.",
    .mx = "Tu nombre en la red de juego era {was}; ahora es {now}.",
    .sv = "Ditt namn i spelnätverket var {was}; nu är det {now}.",
    .nl = "Je naam in het spelnetwerk was {was}; nu is het {now}.",
};

}  // namespace

// Returns a reference to one of the constexpr tables above, so it stays valid for the whole
// program. kEnglish is passed to store::wordsOfRow along with kByRow.
const NetworkWords& networkWords(int langage) {
    return store::wordsOfRow(kByRow, langage, kEnglish);
}

// Copies the chosen sentence byte by byte, so UTF-8 characters pass through unchanged. Each marker
// is replaced by the matching name. For example, the English sentence with was "A" and now "B"
// gives "You were known as ", nameRun("A"), "; you are now ", nameRun("B"), ".".
std::string renamedSentence(int langage, std::string_view was, std::string_view now) {
    std::string out;
    for (std::string_view rest = said(kRenamed, langage); !rest.empty();) {
        // Both markers start with '{', so a brace that begins neither marker is copied as an
        // ordinary byte.
        const std::string_view mark = rest.starts_with(kWas) ? kWas : rest.starts_with(kNow) ? kNow : "";
        if (mark.empty()) {
            out += rest.front();
            rest.remove_prefix(1);
            continue;
        }
        // Names go into out, never back into rest, so a name that contains "{now}" is not scanned
        // again. Each name passes through platform::nameRun rather than being copied as it stands.
        out += platform::nameRun(mark == kWas ? was : now);
        rest.remove_prefix(mark.size());
    }
    return out;
}

// Each call builds a Store over the data folder and reads the Langage setting again, so a changed
// setting shows on the next call.
int shownLangage() { return store::Store(platform::dataFolder()).Parametre().Langage; }

}  // namespace app
