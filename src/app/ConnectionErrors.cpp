#include "app/ConnectionErrors.h"

#include "app/Said.h"
#include "app/SignInWords.h"

namespace app {

namespace {

constexpr Said kClosed{
    .fr = "Le réseau de jeu a fermé la connexion.",
    .en = "The game network closed the connection.",
    .pt = "A rede de jogo fechou a ligação.",
    .es = "La red de juego ha cerrado la conexión.",
    .de = "Das Spielnetzwerk hat die Verbindung geschlossen.",
    .it = "La rete di gioco ha chiuso la connessione.",
    .br = "A rede de jogo fechou a conexão.",
    .mx = "La red de juego cerró la conexión.",
    .sv = "Spelnätverket stängde anslutningen.",
    .nl = "Het spelnetwerk heeft de verbinding gesloten.",
};
constexpr Said kBrokenOff{
    .fr = "La connexion au réseau de jeu a été interrompue.",
    .en = "The connection to the game network broke off.",
    .pt = "A ligação à rede de jogo foi interrompida.",
    .es = "La conexión con la red de juego se ha interrumpido.",
    .de = "Die Verbindung zum Spielnetzwerk wurde unterbrochen.",
    .it = "La connessione alla rete di gioco si è interrotta.",
    .br = "A conexão com a rede de jogo foi interrompida.",
    .mx = "La conexión con la red de juego se interrumpió.",
    .sv = "Anslutningen till spelnätverket bröts.",
    .nl = "De verbinding met het spelnetwerk is verbroken.",
};
constexpr Said kNotFound{
    .fr = "L'adresse du réseau de jeu est introuvable.",
    .en = "The game network's address cannot be found.",
    .pt = "Não foi possível encontrar o endereço da rede de jogo.",
    .es = "No se encuentra la dirección de la red de juego.",
    .de = "Die Adresse des Spielnetzwerks wurde nicht gefunden.",
    .it = "Impossibile trovare l'indirizzo della rete di gioco.",
    .br = "Não foi possível encontrar o endereço da rede de jogo.",
    .mx = "No se encuentra la dirección de la red de juego.",
    .sv = "Spelnätverkets adress hittades inte.",
    .nl = "Het adres van het spelnetwerk is niet gevonden.",
};
constexpr Said kNoAnswer{
    .fr = "Le réseau de jeu n'a pas répondu à temps.",
    .en = "The game network did not answer in time.",
    .pt = "A rede de jogo não respondeu a tempo.",
    .es = "La red de juego no ha respondido a tiempo.",
    .de = "Das Spielnetzwerk hat nicht rechtzeitig geantwortet.",
    .it = "La rete di gioco non ha risposto in tempo.",
    .br = "A rede de jogo não respondeu a tempo.",
    .mx = "La red de juego no respondió a tiempo.",
    .sv = "Spelnätverket svarade inte i tid.",
    .nl = "Het spelnetwerk heeft niet op tijd geantwoord.",
};
constexpr Said kCertificate{
    .fr = "Le certificat du réseau de jeu a été refusé.",
    .en = "The game network's certificate was refused.",
    .pt = "O certificado da rede de jogo foi recusado.",
    .es = "Se ha rechazado el certificado de la red de juego.",
    .de = "Das Zertifikat des Spielnetzwerks wurde abgelehnt.",
    .it = "Il certificato della rete di gioco è stato rifiutato.",
    .br = "O certificado da rede de jogo foi recusado.",
    .mx = "Se rechazó el certificado de la red de juego.",
    .sv = "Spelnätverkets certifikat godtogs inte.",
    .nl = "Het certificaat van het spelnetwerk is geweigerd.",
};
constexpr Said kSecureFailed{
    .fr = "La connexion sécurisée au réseau de jeu a échoué.",
    .en = "The secure connection to the game network failed.",
    .pt = "A ligação segura à rede de jogo falhou.",
    .es = "Ha fallado la conexión segura con la red de juego.",
    .de = "Die sichere Verbindung zum Spielnetzwerk ist fehlgeschlagen.",
    .it = "La connessione sicura alla rete di gioco non è riuscita.",
    .br = "A conexão segura com a rede de jogo falhou.",
    .mx = "Falló la conexión segura con la red de juego.",
    .sv = "Den säkra anslutningen till spelnätverket misslyckades.",
    .nl = "De beveiligde verbinding met het spelnetwerk is mislukt.",
};
constexpr Said kCertificateFile{
    .fr = "Le fichier de certificat du réseau de jeu est illisible.",
    .en = "The game network's certificate file cannot be read.",
    .pt = "Não é possível ler o ficheiro de certificado da rede de jogo.",
    .es = "No se puede leer el archivo de certificado de la red de juego.",
    .de = "Die Zertifikatsdatei des Spielnetzwerks ist nicht lesbar.",
    .it = "Il file del certificato della rete di gioco non è leggibile.",
    .br = "Não é possível ler o arquivo de certificado da rede de jogo.",
    .mx = "No se puede leer el archivo de certificado de la red de juego.",
    .sv = "Spelnätverkets certifikatfil går inte att läsa.",
    .nl = "Het certificaatbestand van het spelnetwerk is niet leesbaar.",
};
constexpr Said kNewerGame{
    .fr = "Le réseau de jeu demande une version plus récente de ce jeu : mettez-le à jour.",
    .en = "The game network needs a newer version of this game: update the game.",
    .pt = "A rede de jogo precisa de uma versão mais recente deste jogo: atualize o jogo.",
    .es = "La red de juego necesita una versión más reciente de este juego: actualízalo.",
    .de = "Das Spielnetzwerk braucht eine neuere Version dieses Spiels: Aktualisiere das Spiel.",
    .it = "La rete di gioco richiede una versione più recente di questo gioco: aggiornalo.",
    .br = "A rede de jogo precisa de uma versão mais nova deste jogo: atualize o jogo.",
    .mx = "La red de juego necesita una versión más reciente de este juego: actualízalo.",
    .sv = "Spelnätverket kräver en nyare version av spelet: uppdatera spelet.",
    .nl = "Het spelnetwerk vraagt een nieuwere versie van dit spel: werk het spel bij.",
};
constexpr Said kOlderNetwork{
    .fr = "Le réseau de jeu a une version plus ancienne que ce jeu.",
    .en = "The game network runs an older version than this game.",
    .pt = "A rede de jogo tem uma versão mais antiga do que este jogo.",
    .es = "La red de juego usa una versión más antigua que este juego.",
    .de = "Das Spielnetzwerk läuft mit einer älteren Version als dieses Spiel.",
    .it = "La rete di gioco usa una versione più vecchia di questo gioco.",
    .br = "A rede de jogo usa uma versão mais antiga que este jogo.",
    .mx = "La red de juego usa una versión más antigua que este juego.",
    .sv = "Spelnätverket kör en äldre version än det här spelet.",
    .nl = "Het spelnetwerk draait een oudere versie dan dit spel.",
};
constexpr Said kForeign{
    .fr = "Ce jeu ne comprend pas le réseau de jeu à cette adresse.",
    .en = "This game does not understand the game network at this address.",
    .pt = "Este jogo não compreende a rede de jogo neste endereço.",
    .es = "Este juego no entiende la red de juego de esta dirección.",
    .de = "Dieses Spiel versteht das Spielnetzwerk unter dieser Adresse nicht.",
    .it = "Questo gioco non capisce la rete di gioco a questo indirizzo.",
    .br = "Este jogo não entende a rede de jogo neste endereço.",
    .mx = "Este juego no entiende la red de juego de esta dirección.",
    .sv = "Det här spelet förstår inte spelnätverket på den här adressen.",
    .nl = "Dit spel begrijpt het spelnetwerk op dit adres niet.",
};
constexpr Said kKeyFailed{
    .fr = "Le jeu n'a pas pu se connecter avec sa clé.",
    .en = "The game could not sign in with its key.",
    .pt = "O jogo não conseguiu iniciar sessão com a sua chave.",
    .es = "El juego no ha podido iniciar sesión con su clave.",
    .de = "Das Spiel konnte sich nicht mit seinem Schlüssel anmelden.",
    .it = "Il gioco non è riuscito ad accedere con la sua chiave.",
    .br = "O jogo não conseguiu entrar com sua chave.",
    .mx = "El juego no pudo iniciar sesión con su clave.",
    .sv = "Spelet kunde inte logga in med sin nyckel.",
    .nl = "Het spel kon niet inloggen met zijn sleutel.",
};
constexpr Said kBadAddress{
    .fr = "L'adresse du réseau de jeu (XALVOR_NETWORK) n'est pas valable.",
    .en = "The game network's address (XALVOR_NETWORK) is not valid.",
    .pt = "O endereço da rede de jogo (XALVOR_NETWORK) não é válido.",
    .es = "La dirección de la red de juego (XALVOR_NETWORK) no es válida.",
    .de = "Die Adresse des Spielnetzwerks (XALVOR_NETWORK) ist ungültig.",
    .it = "L'indirizzo della rete di gioco (XALVOR_NETWORK) non è valido.",
    .br = "O endereço da rede de jogo (XALVOR_NETWORK) não é válido.",
    .mx = "La dirección de la red de juego (XALVOR_NETWORK) no es válida.",
    .sv = "Spelnätverkets adress (XALVOR_NETWORK) är ogiltig.",
    .nl = "Het adres van het spelnetwerk (XALVOR_NETWORK) is ongeldig.",
};
constexpr Said kNoKey{
    .fr = "La clé du joueur ne peut être ni lue ni créée.",
    .en = "The player's key cannot be read or made.",
    .pt = "Não é possível ler nem criar a chave do jogador.",
    .es = "No se puede leer ni crear la clave del jugador.",
    .de = "Der Schlüssel des Spielers kann weder gelesen noch erstellt werden.",
    .it = "La chiave del giocatore non può essere letta né creata.",
    .br = "Não é possível ler nem criar a chave do jogador.",
    .mx = "No se puede leer ni crear la clave del jugador.",
    .sv = "Spelarens nyckel kan varken läsas eller skapas.",
    .nl = "De sleutel van de speler kan niet worden gelezen of gemaakt.",
};

// How the client words each error it knows: its start, or a part found anywhere in it (the
// address and the system's words vary).
struct Known {
    bool anywhere;
    std::string_view text;
    const Said* said;
};
constexpr Known kKnown[] = {
    {false, "the game network closed the connection", &kClosed},
    {false, "the connection to the game network failed", &kBrokenOff},
    {false, "cannot find ", &kNotFound},
    {true, " did not answer within ", &kNoAnswer},
    {true, " did not greet the game within ", &kNoAnswer},
    {true, " sent nothing for ", &kNoAnswer},
    {false, "no answer for ", &kNoAnswer},
    {false, "the certificate of the game network", &kCertificate},
    {false, "the secure connection to the game network", &kSecureFailed},
    {false, "cannot read the certificate file", &kCertificateFile},
    {true, " needs a newer version of this game", &kNewerGame},
    {true, " runs an older version than this game", &kOlderNetwork},
    {true, " speaks a protocol this game does not know", &kForeign},
    {false, "the game network sent a line longer than", &kForeign},
    {false, "The game could not sign in with its key", &kKeyFailed},
};

}  // namespace

std::string connectionError(int langage, std::string_view error) {
    for (const Known& k : kKnown) {
        if (k.anywhere ? error.find(k.text) != std::string_view::npos : error.starts_with(k.text)) {
            return said(*k.said, langage);
        }
    }
    return unreachableSentence(langage);
}

std::string unreachableSentence(int langage) { return std::string(signInWords(langage).unreachable) + '.'; }

const char* networkOffReason(int langage, NetworkOff why) {
    return said(why == NetworkOff::BadAddress ? kBadAddress : kNoKey, langage);
}

}  // namespace app
