/*
 * Turns a refusal from the game network service, a reason code plus an English error text, into a
 * sentence in the player's language. Each Said constant holds one sentence in ten language forms,
 * and kKnown pairs a reason code and an optional text pattern with one of them. knownRefusal drops
 * texts over kLongestKnown, gives a bad-alias text that net::aliasProblemOf recognises the sign-in
 * panel's wording, and otherwise takes the first kKnown entry whose code and pattern fit, filling
 * the alias and number that matches() caught into the translation with filled(). refusalReason and
 * signInRefusal build on it with their own fallbacks.
 */
#include "app/RefusalReasons.h"

#include <cctype>
#include <cstddef>

#include "app/Said.h"
#include "app/SignInWords.h"
#include "net/Alias.h"
#include "platform/core/NameRun.h"

namespace app {

namespace {

// These sentences are read by said() with the text table's row; most English forms differ from the
// service's own text, which kKnown holds apart as the pattern to match.
constexpr Said kTooManyConnections{
    .fr = "Le réseau de jeu a trop de connexions : réessayez plus tard.",
    .en = "The game network has too many connections: try again later.",
    .pt = "A rede de jogo tem demasiadas ligações: tente mais tarde.",
    .es = "La red de juego tiene demasiadas conexiones: inténtalo más tarde.",
    .de = "Das Spielnetzwerk hat zu viele Verbindungen: Versuche es später noch einmal.",
    .it = "La rete di gioco ha troppe connessioni: riprova più tardi.",
    .br = "A rede de jogo tem conexões demais: tente mais tarde.",
    .mx = "La red de juego tiene demasiadas conexiones: vuelve a intentarlo más tarde.",
    .sv = "Spelnätverket har för många anslutningar: försök igen senare.",
    .nl = "Het spelnetwerk heeft te veel verbindingen: probeer het later opnieuw.",
};
constexpr Said kFromThisAddress{
    .fr = "Trop de connexions depuis cette adresse : réessayez plus tard.",
    .en = "Too many connections from this address: try again later.",
    .pt = "Demasiadas ligações a partir deste endereço: tente mais tarde.",
    .es = "Demasiadas conexiones desde esta dirección: inténtalo más tarde.",
    .de = "Zu viele Verbindungen von dieser Adresse: Versuche es später noch einmal.",
    .it = "Troppe connessioni da questo indirizzo: riprova più tardi.",
    .br = "Conexões demais a partir deste endereço: tente mais tarde.",
    .mx = "Demasiadas conexiones desde esta dirección: vuelve a intentarlo más tarde.",
    .sv = "För många anslutningar från den här adressen: försök igen senare.",
    .nl = "Te veel verbindingen vanaf dit adres: probeer het later opnieuw.",
};
constexpr Said kSigningInFromThisAddress{
    .fr = "Trop de jeux se connectent depuis cette adresse : réessayez dans un instant.",
    .en = "Too many games are signing in from this address: try again in a moment.",
    .pt = "Demasiados jogos a iniciar sessão a partir deste endereço: tente daqui a pouco.",
    .es = "Demasiados juegos iniciando sesión desde esta dirección: inténtalo dentro de un momento.",
    .de = "Zu viele Spiele melden sich gerade von dieser Adresse an: Versuche es gleich noch einmal.",
    .it = "Troppi giochi stanno accedendo da questo indirizzo: riprova tra un momento.",
    .br = "Jogos demais entrando a partir deste endereço: tente daqui a pouco.",
    .mx = "Demasiados juegos iniciando sesión desde esta dirección: vuelve a intentarlo en un momento.",
    .sv = "För många spel loggar in från den här adressen: försök igen om en stund.",
    .nl = "Te veel spellen loggen in vanaf dit adres: probeer het zo opnieuw.",
};
constexpr Said kBusy{
    .fr = "Le réseau de jeu est occupé : réessayez dans un instant.",
    .en = "The game network is busy: try again in a moment.",
    .pt = "A rede de jogo está ocupada: tente daqui a pouco.",
    .es = "La red de juego está ocupada: inténtalo dentro de un momento.",
    .de = "Das Spielnetzwerk ist ausgelastet: Versuche es gleich noch einmal.",
    .it = "La rete di gioco è occupata: riprova tra un momento.",
    .br = "A rede de jogo está ocupada: tente daqui a pouco.",
    .mx = "La red de juego está ocupada: vuelve a intentarlo en un momento.",
    .sv = "Spelnätverket är upptaget: försök igen om en stund.",
    .nl = "Het spelnetwerk is bezet: probeer het zo opnieuw.",
};
// The "{n}" hole receives the digits matches() caught from the service's text: "...; try again in
// 5 s" gives "5", so the sentence ends "try again in 5 s".
constexpr Said kAddressBarred{
    .fr = "Trop de demandes refusées depuis cette adresse : réessayez dans {n} s.",
    .en = "Too many refused requests from this address: try again in {n} s.",
    .pt = "Demasiados pedidos recusados a partir deste endereço: tente de novo daqui a {n} s.",
    .es = "Demasiadas peticiones rechazadas desde esta dirección: inténtalo de nuevo en {n} s.",
    .de = "Zu viele abgelehnte Anfragen von dieser Adresse: Versuche es in {n} s noch einmal.",
    .it = "Troppe richieste rifiutate da questo indirizzo: riprova tra {n} s.",
    .br = "Pedidos recusados demais a partir deste endereço: tente de novo em {n} s.",
    .mx = "Demasiadas solicitudes rechazadas desde esta dirección: vuelve a intentarlo en {n} s.",
    .sv = "För många nekade förfrågningar från den här adressen: försök igen om {n} s.",
    .nl = "Te veel geweigerde verzoeken vanaf dit adres: probeer het over {n} s opnieuw.",
};
// The per-player counterpart of kAddressBarred; its service text names no player, so it has only
// the "{n}" hole.
constexpr Said kPlayerBarred{
    .fr = "Trop de demandes refusées pour ce joueur : réessayez dans {n} s.",
    .en = "Too many refused requests from this player: try again in {n} s.",
    .pt = "Demasiados pedidos recusados deste jogador: tente de novo daqui a {n} s.",
    .es = "Demasiadas peticiones rechazadas de este jugador: inténtalo de nuevo en {n} s.",
    .de = "Zu viele abgelehnte Anfragen von diesem Spieler: Versuche es in {n} s noch einmal.",
    .it = "Troppe richieste rifiutate da questo giocatore: riprova tra {n} s.",
    .br = "Pedidos recusados demais deste jogador: tente de novo em {n} s.",
    .mx = "Demasiadas solicitudes rechazadas de este jugador: vuelve a intentarlo en {n} s.",
    .sv = "För många nekade förfrågningar från den här spelaren: försök igen om {n} s.",
    .nl = "Te veel geweigerde verzoeken van deze speler: probeer het over {n} s opnieuw.",
};
// Kept apart from kFull because its service text says who goes first, which the shorter full
// messages do not.
constexpr Said kFullForVeterans{
    .fr = "Le réseau de jeu est complet : les joueurs qui ont déjà fini une partie passent d'abord.",
    .en = "The game network is full: players who have finished a match go first.",
    .pt = "A rede de jogo está cheia: os jogadores que já terminaram um jogo têm prioridade.",
    .es = "La red de juego está llena: primero van los jugadores que ya han terminado una partida.",
    .de = "Das Spielnetzwerk ist voll: Spieler, die schon ein Spiel beendet haben, haben Vorrang.",
    .it = "La rete di gioco è piena: hanno la precedenza i giocatori che hanno già finito una partita.",
    .br = "A rede de jogo está cheia: jogadores que já terminaram uma partida têm prioridade.",
    .mx = "La red de juego está llena: primero van los jugadores que ya terminaron una partida.",
    .sv = "Spelnätverket är fullt: spelare som redan har spelat klart en match går först.",
    .nl = "Het spelnetwerk is vol: spelers die al een partij hebben uitgespeeld gaan voor.",
};
// Three service texts share this sentence: the plain full message, the one asking to try later,
// and the no-new-players one that gives fullness as its cause.
constexpr Said kFull{
    .fr = "Le réseau de jeu est complet : réessayez plus tard.",
    .en = "The game network is full: try again later.",
    .pt = "A rede de jogo está cheia: tente mais tarde.",
    .es = "La red de juego está llena: inténtalo más tarde.",
    .de = "Das Spielnetzwerk ist voll: Versuche es später noch einmal.",
    .it = "La rete di gioco è piena: riprova più tardi.",
    .br = "A rede de jogo está cheia: tente mais tarde.",
    .mx = "La red de juego está llena: vuelve a intentarlo más tarde.",
    .sv = "Spelnätverket är fullt: försök igen senare.",
    .nl = "Het spelnetwerk is vol: probeer het later opnieuw.",
};
constexpr Said kStruckOut{
    .fr = "Le réseau de jeu a refusé trop de demandes de ce jeu.",
    .en = "The game network refused too many requests from this game.",
    .pt = "A rede de jogo recusou demasiados pedidos deste jogo.",
    .es = "La red de juego ha rechazado demasiadas peticiones de este juego.",
    .de = "Das Spielnetzwerk hat zu viele Anfragen dieses Spiels abgelehnt.",
    .it = "La rete di gioco ha rifiutato troppe richieste di questo gioco.",
    .br = "A rede de jogo recusou pedidos demais deste jogo.",
    .mx = "La red de juego rechazó demasiadas solicitudes de este juego.",
    .sv = "Spelnätverket nekade för många förfrågningar från det här spelet.",
    .nl = "Het spelnetwerk heeft te veel verzoeken van dit spel geweigerd.",
};
constexpr Said kNoNewFromAddress{
    .fr = "Pas de nouveaux joueurs depuis cette adresse pour l'instant : réessayez plus tard.",
    .en = "No new players from this address for now: try again later.",
    .pt = "Sem novos jogadores a partir deste endereço por agora: tente mais tarde.",
    .es = "Por ahora no hay nuevos jugadores desde esta dirección: inténtalo más tarde.",
    .de = "Derzeit keine neuen Spieler von dieser Adresse: Versuche es später noch einmal.",
    .it = "Per ora nessun nuovo giocatore da questo indirizzo: riprova più tardi.",
    .br = "Sem novos jogadores a partir deste endereço por enquanto: tente mais tarde.",
    .mx = "Por ahora no se aceptan jugadores nuevos desde esta dirección: vuelve a intentarlo más tarde.",
    .sv = "Inga nya spelare från den här adressen just nu: försök igen senare.",
    .nl = "Voorlopig geen nieuwe spelers vanaf dit adres: probeer het later opnieuw.",
};
// Used by two "limit" texts, the plain per-network one and the one adding that the service is
// short.
constexpr Said kNoNewFromNetwork{
    .fr = "Pas de nouveaux joueurs depuis ce réseau pour l'instant : réessayez plus tard.",
    .en = "No new players from this network for now: try again later.",
    .pt = "Sem novos jogadores a partir desta rede por agora: tente mais tarde.",
    .es = "Por ahora no hay nuevos jugadores desde esta red: inténtalo más tarde.",
    .de = "Derzeit keine neuen Spieler aus diesem Netz: Versuche es später noch einmal.",
    .it = "Per ora nessun nuovo giocatore da questa rete: riprova più tardi.",
    .br = "Sem novos jogadores a partir desta rede por enquanto: tente mais tarde.",
    .mx = "Por ahora no se aceptan jugadores nuevos desde esta red: vuelve a intentarlo más tarde.",
    .sv = "Inga nya spelare från det här nätverket just nu: försök igen senare.",
    .nl = "Voorlopig geen nieuwe spelers vanaf dit netwerk: probeer het later opnieuw.",
};
// Used by the two texts that blame the whole service rather than one address or network.
constexpr Said kNoNewPlayers{
    .fr = "Le réseau de jeu n'accepte pas de nouveaux joueurs pour l'instant : réessayez plus tard.",
    .en = "The game network takes no new players for now: try again later.",
    .pt = "A rede de jogo não aceita novos jogadores por agora: tente mais tarde.",
    .es = "Por ahora la red de juego no admite nuevos jugadores: inténtalo más tarde.",
    .de = "Das Spielnetzwerk nimmt derzeit keine neuen Spieler auf: Versuche es später noch einmal.",
    .it = "Per ora la rete di gioco non accetta nuovi giocatori: riprova più tardi.",
    .br = "A rede de jogo não está aceitando novos jogadores por enquanto: tente mais tarde.",
    .mx = "Por ahora la red de juego no acepta jugadores nuevos: vuelve a intentarlo más tarde.",
    .sv = "Spelnätverket tar inte emot nya spelare just nu: försök igen senare.",
    .nl = "Het spelnetwerk neemt voorlopig geen nieuwe spelers aan: probeer het later opnieuw.",
};
// Paired with "timeout" without a pattern, so any error text under that code gives this sentence,
// as with the other code-only entries.
constexpr Said kNoSignInInTime{
    .fr = "Le jeu ne s'est pas connecté à temps.",
    .en = "The game did not sign in in time.",
    .pt = "O jogo não iniciou sessão a tempo.",
    .es = "El juego no ha iniciado sesión a tiempo.",
    .de = "Das Spiel hat sich nicht rechtzeitig angemeldet.",
    .it = "Il gioco non ha effettuato l'accesso in tempo.",
    .br = "O jogo não entrou a tempo.",
    .mx = "El juego no inició sesión a tiempo.",
    .sv = "Spelet loggade inte in i tid.",
    .nl = "Het spel heeft niet op tijd ingelogd.",
};
constexpr Said kIdle{
    .fr = "La connexion est restée silencieuse trop longtemps.",
    .en = "The connection stayed silent too long.",
    .pt = "A ligação ficou em silêncio demasiado tempo.",
    .es = "La conexión ha estado en silencio demasiado tiempo.",
    .de = "Die Verbindung war zu lange still.",
    .it = "La connessione è rimasta in silenzio troppo a lungo.",
    .br = "A conexão ficou em silêncio por tempo demais.",
    .mx = "La conexión estuvo en silencio demasiado tiempo.",
    .sv = "Anslutningen var tyst för länge.",
    .nl = "De verbinding bleef te lang stil.",
};
constexpr Said kTooLong{
    .fr = "Le jeu a envoyé un message trop long pour le réseau de jeu.",
    .en = "The game sent a message too long for the game network.",
    .pt = "O jogo enviou uma mensagem demasiado longa para a rede de jogo.",
    .es = "El juego ha enviado un mensaje demasiado largo para la red de juego.",
    .de = "Das Spiel hat eine für das Spielnetzwerk zu lange Nachricht gesendet.",
    .it = "Il gioco ha inviato un messaggio troppo lungo per la rete di gioco.",
    .br = "O jogo enviou uma mensagem longa demais para a rede de jogo.",
    .mx = "El juego envió un mensaje demasiado largo para la red de juego.",
    .sv = "Spelet skickade ett för långt meddelande till spelnätverket.",
    .nl = "Het spel stuurde een bericht dat te lang is voor het spelnetwerk.",
};
constexpr Said kNotUnderstood{
    .fr = "Le réseau de jeu n'a pas compris ce jeu.",
    .en = "The game network did not understand this game.",
    .pt = "A rede de jogo não compreendeu este jogo.",
    .es = "La red de juego no ha entendido este juego.",
    .de = "Das Spielnetzwerk hat dieses Spiel nicht verstanden.",
    .it = "La rete di gioco non ha capito questo gioco.",
    .br = "A rede de jogo não entendeu este jogo.",
    .mx = "La red de juego no entendió este juego.",
    .sv = "Spelnätverket förstod inte det här spelet.",
    .nl = "Het spelnetwerk begreep dit spel niet.",
};
// The only "refused" entry; a "refused" code with any other text gets no sentence from kKnown.
constexpr Said kSignInNotStored{
    .fr = "Le réseau de jeu n'a pas pu enregistrer la connexion : réessayez.",
    .en = "The game network could not store the sign-in: try again.",
    .pt = "A rede de jogo não conseguiu guardar o início de sessão: tente de novo.",
    .es = "La red de juego no ha podido guardar el inicio de sesión: inténtalo de nuevo.",
    .de = "Das Spielnetzwerk konnte die Anmeldung nicht speichern: Versuche es noch einmal.",
    .it = "La rete di gioco non è riuscita a registrare l'accesso: riprova.",
    .br = "A rede de jogo não conseguiu salvar a entrada: tente de novo.",
    .mx = "La red de juego no pudo guardar el inicio de sesión: vuelve a intentarlo.",
    .sv = "Spelnätverket kunde inte spara inloggningen: försök igen.",
    .nl = "Het spelnetwerk kon de inlog niet opslaan: probeer het opnieuw.",
};
// Shared by the "bad-key" and "bad-signature" codes, both code-only entries.
constexpr Said kKeyRefused{
    .fr = "Le réseau de jeu n'accepte pas la clé de ce joueur.",
    .en = "The game network does not accept this player's key.",
    .pt = "A rede de jogo não aceita a chave deste jogador.",
    .es = "La red de juego no acepta la clave de este jugador.",
    .de = "Das Spielnetzwerk nimmt den Schlüssel dieses Spielers nicht an.",
    .it = "La rete di gioco non accetta la chiave di questo giocatore.",
    .br = "A rede de jogo não aceita a chave deste jogador.",
    .mx = "La red de juego no acepta la clave de este jugador.",
    .sv = "Spelnätverket godtar inte den här spelarens nyckel.",
    .nl = "Het spelnetwerk accepteert de sleutel van deze speler niet.",
};
// Holds both holes: "you invited Bo a moment ago; try again in 12 s" fills {name} with Bo and {n}
// with 12.
constexpr Said kYouInvited{
    .fr = "Vous avez invité {name} il y a un instant : réessayez dans {n} s.",
    .en = "You invited {name} a moment ago: try again in {n} s.",
    .pt = "Convidou {name} há pouco: tente de novo daqui a {n} s.",
    .es = "Has invitado a {name} hace un momento: inténtalo de nuevo en {n} s.",
    .de = "Du hast {name} gerade eingeladen: Versuche es in {n} s noch einmal.",
    .it = "Hai invitato {name} un momento fa: riprova tra {n} s.",
    .br = "Você convidou {name} agora há pouco: tente de novo em {n} s.",
    .mx = "Invitaste a {name} hace un momento: vuelve a intentarlo en {n} s.",
    .sv = "Du bjöd in {name} nyss: försök igen om {n} s.",
    .nl = "Je hebt {name} net uitgenodigd: probeer het over {n} s opnieuw.",
};
constexpr Said kInvitedFromAddress{
    .fr = "{name} a été invité depuis votre adresse il y a un instant : réessayez dans {n} s.",
    .en = "{name} was invited from your address a moment ago: try again in {n} s.",
    .pt = "{name} foi convidado a partir do seu endereço há pouco: tente de novo daqui a {n} s.",
    .es = "{name} ha sido invitado desde tu dirección hace un momento: inténtalo de nuevo en {n} s.",
    .de = "{name} wurde gerade von deiner Adresse aus eingeladen: Versuche es in {n} s noch einmal.",
    .it = "{name} è stato invitato dal tuo indirizzo un momento fa: riprova tra {n} s.",
    .br = "{name} foi convidado do seu endereço agora há pouco: tente de novo em {n} s.",
    .mx = "{name} fue invitado desde tu dirección hace un momento: vuelve a intentarlo en {n} s.",
    .sv = "{name} bjöds nyss in från din adress: försök igen om {n} s.",
    .nl = "{name} is net vanaf jouw adres uitgenodigd: probeer het over {n} s opnieuw.",
};
constexpr Said kWithdrew{
    .fr = "{name} a retiré l'invitation.",
    .en = "{name} withdrew the invitation.",
    .pt = "{name} retirou o convite.",
    .es = "{name} ha retirado la invitación.",
    .de = "{name} hat die Einladung zurückgezogen.",
    .it = "{name} ha ritirato l'invito.",
    .br = "{name} retirou o convite.",
    .mx = "{name} retiró la invitación.",
    .sv = "{name} drog tillbaka inbjudan.",
    .nl = "{name} heeft de uitnodiging ingetrokken.",
};
// Matched by "{name} is gone" under "withdrawn", an inviter who left; the alias caught there goes
// into {name}.
constexpr Said kInviterGone{
    .fr = "{name} a quitté le réseau de jeu.",
    .en = "{name} has left the game network.",
    .pt = "{name} saiu da rede de jogo.",
    .es = "{name} ha salido de la red de juego.",
    .de = "{name} hat das Spielnetzwerk verlassen.",
    .it = "{name} ha lasciato la rete di gioco.",
    .br = "{name} saiu da rede de jogo.",
    .mx = "{name} salió de la red de juego.",
    .sv = "{name} har lämnat spelnätverket.",
    .nl = "{name} heeft het spelnetwerk verlaten.",
};
constexpr Said kInvitationExpired{
    .fr = "L'invitation de {name} a expiré.",
    .en = "The invitation from {name} expired.",
    .pt = "O convite de {name} expirou.",
    .es = "La invitación de {name} ha caducado.",
    .de = "Die Einladung von {name} ist abgelaufen.",
    .it = "L'invito di {name} è scaduto.",
    .br = "O convite de {name} expirou.",
    .mx = "La invitación de {name} venció.",
    .sv = "Inbjudan från {name} har gått ut.",
    .nl = "De uitnodiging van {name} is verlopen.",
};
// Stands for three "unknown" texts (declined, no longer valid, no such invitation), none of which
// names an alias, so this sentence has no hole.
constexpr Said kInvitationEnded{
    .fr = "Cette invitation n'est plus valable.",
    .en = "This invitation is no longer valid.",
    .pt = "Este convite já não é válido.",
    .es = "Esta invitación ya no es válida.",
    .de = "Diese Einladung gilt nicht mehr.",
    .it = "Questo invito non è più valido.",
    .br = "Este convite não é mais válido.",
    .mx = "Esta invitación ya no es válida.",
    .sv = "Den här inbjudan gäller inte längre.",
    .nl = "Deze uitnodiging is niet meer geldig.",
};

// A refused alias: its sentence in the panel the player types it in, and in the alert above.
constexpr Said kNameTaken{
    .fr = "Ce nom est déjà pris",
    .en = "That name is taken",
    .pt = "Esse nome já está a ser usado",
    .es = "Ese nombre ya está en uso",
    .de = "Dieser Name ist schon vergeben",
    .it = "Questo nome è già in uso",
    .br = "Esse nome já está em uso",
    .mx = "Ese nombre ya está en uso",
    .sv = "Det namnet är upptaget",
    .nl = "Die naam is al bezet",
};
// Also the message signInRefusal falls back on for an alias code whose text no entry matched.
constexpr Said kNameNotAccepted{
    .fr = "Ce nom n'est pas accepté",
    .en = "That name is not accepted",
    .pt = "Esse nome não é aceite",
    .es = "Ese nombre no está permitido",
    .de = "Dieser Name ist nicht erlaubt",
    .it = "Questo nome non è consentito",
    .br = "Esse nome não é aceito",
    .mx = "Ese nombre no está permitido",
    .sv = "Det namnet är inte tillåtet",
    .nl = "Die naam is niet toegestaan",
};
// Its English form is net::kEndSpaceText itself, the same constant the last kKnown entry uses as
// its pattern, so in English the service's sentence comes back exactly as sent.
constexpr Said kEndSpace{
    .fr = "Un nom ne peut ni commencer ni finir par un espace",
    .en = net::kEndSpaceText,
    .pt = "Um nome não pode começar nem acabar com um espaço",
    .es = "Un nombre no puede empezar ni terminar con un espacio",
    .de = "Ein Name darf nicht mit einem Leerzeichen beginnen oder enden",
    .it = "Un nome non può iniziare né finire con uno spazio",
    .br = "Um nome não pode começar nem terminar com um espaço",
    .mx = "Un nombre no puede empezar ni terminar con un espacio",
    .sv = "Ett namn får inte börja eller sluta med blanksteg",
    .nl = "Een naam mag niet met een spatie beginnen of eindigen",
};

// Every refusal the game says in its own words: the service's reason code, and its sentence
// with "{name}" for an alias and "{n}" for a number, or null where the code alone tells.
struct Known {
    // The service's reason code, compared exactly with the code handed to knownRefusal.
    const char* reason;
    // A pattern for the whole error text with "{name}" and "{n}" as holes; null accepts any text
    // under the code and catches nothing, so a sentence paired with null must carry no hole or it
    // would be filled with empty values.
    const char* text;
    // The translated sentence returned on a match; several entries may point at the same one.
    const Said* said;
};
// Searched in order and the first fitting entry wins. Order counts where "{name}" can swallow
// text: "you invited Bo was invited from your address a moment ago; try again in 3 s" fits both
// "rate" patterns, and the first catches the name "Bo was invited from your address".
constexpr Known kKnown[] = {
    {"limit", "too many connections", &kTooManyConnections},
    {"limit", "too many connections from this address", &kFromThisAddress},
    {"limit", "too many connections signing in from this address", &kSigningInFromThisAddress},
    {"limit", "the game network is busy; try again in a moment", &kBusy},
    {"limit", "too many refused requests from this address; try again in {n} s", &kAddressBarred},
    {"limit", "too many refused requests from this player; try again in {n} s", &kPlayerBarred},
    {"limit", "the game network is full; players who have finished a match go first", &kFullForVeterans},
    {"limit", "the game network is full", &kFull},
    {"limit", "the game network is full; try again later", &kFull},
    {"limit", "no new players now: the game network is full; try again later", &kFull},
    {"limit", "too many failed or malformed requests", &kStruckOut},
    {"limit", "no new players now: too many from this address; try again later", &kNoNewFromAddress},
    {"limit", "no new players now: too many from this network; try again later", &kNoNewFromNetwork},
    {"limit", "no new players now: too many lately from this network while the service is short; try again later",
     &kNoNewFromNetwork},
    {"limit", "no new players now: too many on the service; try again later", &kNoNewPlayers},
    {"limit", "no new players now: too many at once on the service; try again later", &kNoNewPlayers},
    {"timeout", nullptr, &kNoSignInInTime},
    {"idle", nullptr, &kIdle},
    {"size", nullptr, &kTooLong},
    {"protocol", nullptr, &kNotUnderstood},
    {"refused", "the sign-in could not be stored; try again", &kSignInNotStored},
    {"bad-key", nullptr, &kKeyRefused},
    {"bad-signature", nullptr, &kKeyRefused},
    {"rate", "you invited {name} a moment ago; try again in {n} s", &kYouInvited},
    {"rate", "{name} was invited from your address a moment ago; try again in {n} s", &kInvitedFromAddress},
    {"withdrawn", "{name} withdrew the invitation", &kWithdrew},
    {"withdrawn", "{name} is gone", &kInviterGone},
    {"withdrawn", "the invitation from {name} expired", &kInvitationExpired},
    {"unknown", "this invitation was declined", &kInvitationEnded},
    {"unknown", "the invitation is no longer valid", &kInvitationEnded},
    {"unknown", "no such invitation", &kInvitationEnded},
    {"alias-taken", nullptr, &kNameTaken},
    {"bad-alias", "this alias cannot be used", &kNameNotAccepted},
    {"bad-alias", net::kEndSpaceText, &kEndSpace},
};

// The service's sentences are short; a longer text is none of them (and is not searched).
constexpr std::size_t kLongestKnown = 512;
// "{n}" takes at most nine digits, and a longer run makes the pattern fail rather than be cut: in
// "try again in 1234567890 s" the nine-digit take leaves "0 s", which does not read as " s", and
// each shorter take fails the same way.
constexpr std::size_t kLongestNumber = 9;

// Spellings of the two holes, shared by the patterns in kKnown and by the translated sentences
// that filled() writes into.
constexpr std::string_view kName = "{name}";
constexpr std::string_view kNumber = "{n}";

// What the holes took: views into the error text handed to knownRefusal, valid only while that
// text lives; both stay empty when the pattern has no hole or is null.
struct Caught {
    std::string_view name, number;
};

// Whether `text` reads as `pattern`, "{name}" taking one character or more and "{n}" one
// digit or more; what they took goes in `caught`.
bool matches(std::string_view pattern, std::string_view text, Caught& caught) {
    // An empty pattern fits only an empty text, so a pattern must cover the whole error, never
    // just its start: "the game network is full" does not fit "the game network is full; try again
    // later".
    if (pattern.empty()) return text.empty();
    if (pattern.starts_with(kNumber)) {
        // Counts the leading digit run up to kLongestNumber; with no digit the loop below never
        // runs and "{n}" fails at once.
        std::size_t digits = 0;
        while (digits < text.size() && digits < kLongestNumber &&
               std::isdigit(static_cast<unsigned char>(text[digits]))) {
            ++digits;
        }
        // Tries the longest run first and backs off one digit at a time until the rest of the
        // pattern fits. For "{n} s" on "30 s", the first try, n = 2, leaves " s" and succeeds,
        // catching "30".
        for (std::size_t n = digits; n > 0; --n) {
            if (matches(pattern.substr(kNumber.size()), text.substr(n), caught)) {
                // Caught values are written only after the rest of the pattern has fitted, so a
                // failed attempt leaves caught as it was.
                caught.number = text.substr(0, n);
                return true;
            }
        }
        return false;
    }
    if (pattern.starts_with(kName)) {
        // Unlike "{n}", "{name}" tries the shortest take first, from one character up, with no
        // cap: for "{name} is gone" on "Bo is gone", n = 1 leaves "o is gone" and fails, n = 2
        // leaves " is gone" and fits, catching "Bo".
        for (std::size_t n = 1; n <= text.size(); ++n) {
            if (matches(pattern.substr(kName.size()), text.substr(n), caught)) {
                caught.name = text.substr(0, n);
                return true;
            }
        }
        return false;
    }
    // A literal must equal the text's next byte, so matching is case-sensitive and runs over UTF-8
    // bytes; each call consumes at least one pattern character, so recursion depth is bounded by
    // the pattern's length.
    return !text.empty() && pattern[0] == text[0] && matches(pattern.substr(1), text.substr(1), caught);
}

// `sentence` with its "{name}" (as a run of its own) and "{n}" filled in.
std::string filled(std::string_view sentence, const Caught& caught) {
    std::string out;
    while (!sentence.empty()) {
        if (sentence.starts_with(kName)) {
            // The alias goes through platform::nameRun rather than being copied as is; the number,
            // below, is copied unchanged.
            out += platform::nameRun(caught.name);
            sentence.remove_prefix(kName.size());
        } else if (sentence.starts_with(kNumber)) {
            out += caught.number;
            sentence.remove_prefix(kNumber.size());
        } else {
            // Any other byte is copied one at a time, so the translation's multi-byte characters
            // pass through whole.
            out += sentence[0];
            sentence.remove_prefix(1);
        }
    }
    return out;
}

}  // namespace

// Gives nothing when the text is too long or no entry fits, leaving each caller its own fallback.
std::optional<std::string> knownRefusal(int langage, std::string_view reason, std::string_view error) {
    // Checked first, so an over-long text is never searched and, under "bad-alias", never handed
    // to aliasProblemOf either.
    if (error.size() > kLongestKnown) return std::nullopt;
    // An alias the rules refuse: the sentence the panel says of it as it is typed.
    if (reason == "bad-alias") {
        // Only when aliasProblemOf yields a problem; otherwise the code falls through to the two
        // "bad-alias" entries of kKnown.
        if (const auto problem = net::aliasProblemOf(error)) return aliasReason(signInWords(langage), *problem);
    }
    for (const Known& k : kKnown) {
        Caught caught;
        // The code must match before the pattern is tried; a null pattern then accepts any text,
        // while a pattern must cover the whole text.
        if (reason != k.reason || (k.text && !matches(k.text, error, caught))) continue;
        // said() picks the language form by row, and the holes are filled from this entry's match.
        return filled(said(*k.said, langage), caught);
    }
    return std::nullopt;
}

// Falls back on the service's text as sent, which is also what an over-long text gets.
std::string refusalReason(int langage, std::string_view reason, std::string_view error) {
    return knownRefusal(langage, reason, error).value_or(std::string(error));
}

// A known refusal becomes the message with no detail line; otherwise the message is generic and
// the detail carries what the service sent, so the player still sees its words.
SignInRefusal signInRefusal(int langage, std::string_view reason, std::string_view error) {
    if (auto known = knownRefusal(langage, reason, error)) return {std::move(*known), ""};
    // An alias code reaches here when a "bad-alias" text fits neither aliasProblemOf nor its
    // patterns, or when any alias text is over kLongestKnown, since "alias-taken" otherwise always
    // matches its code-only entry.
    const bool alias = reason == "alias-taken" || reason == "bad-alias";
    const char* message = alias ? said(kNameNotAccepted, langage) : signInWords(langage).refused;
    // The detail is the error text, or the reason code when the text is empty: reason "limit" with
    // an empty error gives the sign-in words' refused message and the detail "limit".
    return {message, std::string(error.empty() ? reason : error)};
}

// The detail goes on its own line, and only when there is one.
std::string SignInRefusal::text() const { return detail.empty() ? message : message + "\n" + detail; }

}  // namespace app
