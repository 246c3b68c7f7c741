/*
 * Gives the sign-in panel its words in each language of the game's text table, along with the
 * reason an alias is refused in those languages. Each language has one constexpr SignInWords value
 * that holds the panel's sentences and a pointer to that language's table of alias reasons. kByRow
 * maps each row of the text table onto one of these values. signInWords picks a value by row, and
 * aliasReason then looks up a net::AliasProblem in that value's table by the enumerator's numeric
 * value. When the language has no table, or the value lies past its end, aliasReason falls back to
 * net::aliasProblemText. Every table is a namespace-scope constexpr object, so the references and
 * pointers handed out stay valid for the whole run.
 */
#include "app/words/SignInWords.h"

#include "store/TexteData.h"

namespace app {

namespace {

// Each table follows the order of net::AliasProblem.
constexpr AliasReasons kFrenchReasons{
    "Un nom doit compter au moins un caractère",
    "Ce nom est trop long",
    "Ce nom n'est pas un texte UTF-8 valide",
    "Un nom ne peut pas contenir de saut de ligne",
    "Un nom ne peut pas contenir de caractère de sens d'écriture",
    "Un nom ne peut pas contenir de caractère de contrôle",
    "Un nom ne peut pas contenir de caractère invisible",
    "Un nom ne peut pas contenir de caractère de mise en forme",
    "Un nom ne peut pas contenir de caractère non attribué ou à usage privé",
    "Un signe diacritique doit suivre une lettre",
    "Trop de signes diacritiques sur un même caractère",
    "Un nom doit contenir une lettre, un chiffre ou un signe visible",
    "Un nom ne peut pas mêler des écritures qui se ressemblent (comme le latin et le cyrillique)",
    "Un nom ne peut pas mêler des chiffres d'écritures différentes",
    "Un nom ne peut pas répéter un signe sur un même caractère",
    "Un nom ne peut pas mettre un point sur une lettre qui en a déjà un",
    "Un nom ne peut pas mettre sur une lettre un signe isolé ou d'une autre écriture",
    "Un nom ne peut pas contenir de lettres rares, anciennes ou techniques",
    "Un nom ne peut mêler l'alphabet latin qu'au chinois, au japonais ou au coréen",
    "Ce nom ne peut pas être vérifié pour l'instant",
};
// European Portuguese spelling ("carácter", "controlos", "demasiado longo") is kept apart from the
// Brazilian table below, which says "caractere", "controles" and "longo demais". kByRow gives each
// of the two Portuguese rows its own words, and those words point to their own table.
constexpr AliasReasons kPortugueseReasons{
    "Um nome precisa de pelo menos um carácter",
    "Esse nome é demasiado longo",
    "Esse nome não é texto UTF-8 válido",
    "Um nome não pode ter quebras de linha",
    "Um nome não pode ter controlos de direção do texto",
    "Um nome não pode ter caracteres de controlo",
    "Um nome não pode ter caracteres invisíveis",
    "Um nome não pode ter caracteres de formatação",
    "Um nome não pode ter caracteres não atribuídos ou de uso privado",
    "Um sinal diacrítico tem de seguir uma letra",
    "Demasiados sinais diacríticos num só carácter",
    "Um nome precisa de uma letra, algarismo ou sinal visível",
    "Um nome não pode misturar escritas parecidas (como a latina e a cirílica)",
    "Um nome não pode misturar algarismos de escritas diferentes",
    "Um nome não pode repetir um sinal no mesmo carácter",
    "Um nome não pode pôr um ponto numa letra que já tem ponto",
    "Um nome não pode pôr numa letra um sinal solto ou de outra escrita",
    "Um nome não pode ter letras raras, históricas ou técnicas",
    "Um nome só pode misturar letras latinas com chinês, japonês ou coreano",
    "Não é possível verificar esse nome agora",
};
// Only the Brazilian Portuguese row reaches this table, through kBrazilian.
constexpr AliasReasons kBrazilianReasons{
    "Um nome precisa de pelo menos um caractere",
    "Esse nome é longo demais",
    "Esse nome não é um texto UTF-8 válido",
    "Um nome não pode ter quebras de linha",
    "Um nome não pode ter controles de direção do texto",
    "Um nome não pode ter caracteres de controle",
    "Um nome não pode ter caracteres invisíveis",
    "Um nome não pode ter caracteres de formatação",
    "Um nome não pode ter caracteres não atribuídos ou de uso privado",
    "Um sinal diacrítico deve vir depois de uma letra",
    "Sinais diacríticos demais em um só caractere",
    "Um nome precisa de uma letra, número ou sinal visível",
    "Um nome não pode misturar escritas parecidas (como a latina e a cirílica)",
    "Um nome não pode misturar números de escritas diferentes",
    "Um nome não pode repetir um sinal no mesmo caractere",
    "Um nome não pode colocar um ponto em uma letra que já tem ponto",
    "Um nome não pode colocar em uma letra um sinal solto ou de outra escrita",
    "Um nome não pode ter letras raras, históricas ou técnicas",
    "Um nome só pode misturar letras latinas com chinês, japonês ou coreano",
    "Não é possível verificar esse nome agora",
};
// Both the Spanish and the Mexican Spanish rows reach this table, because kByRow points both rows
// at kSpanish.
constexpr AliasReasons kSpanishReasons{
    "Un nombre necesita al menos un carácter",
    "Ese nombre es demasiado largo",
    "Ese nombre no es texto UTF-8 válido",
    "Un nombre no puede tener saltos de línea",
    "Un nombre no puede tener controles de dirección del texto",
    "Un nombre no puede tener caracteres de control",
    "Un nombre no puede tener caracteres invisibles",
    "Un nombre no puede tener caracteres de formato",
    "Un nombre no puede tener caracteres sin asignar o de uso privado",
    "Un signo diacrítico debe ir después de una letra",
    "Demasiados signos diacríticos en un solo carácter",
    "Un nombre necesita una letra, una cifra o un signo visible",
    "Un nombre no puede mezclar escrituras parecidas (como la latina y la cirílica)",
    "Un nombre no puede mezclar cifras de escrituras distintas",
    "Un nombre no puede repetir un signo en un mismo carácter",
    "Un nombre no puede poner un punto sobre una letra que ya lo tiene",
    "Un nombre no puede poner en una letra un signo suelto o de otra escritura",
    "Un nombre no puede tener letras raras, históricas o técnicas",
    "Un nombre solo puede mezclar letras latinas con chino, japonés o coreano",
    "Ahora no se puede comprobar ese nombre",
};
// German needs no elision or gender agreement here, since each sentence is whole and takes no
// inserted name or number.
constexpr AliasReasons kGermanReasons{
    "Ein Name braucht mindestens ein Zeichen",
    "Dieser Name ist zu lang",
    "Dieser Name ist kein gültiger UTF-8-Text",
    "Ein Name darf keine Zeilenumbrüche enthalten",
    "Ein Name darf keine Steuerzeichen für die Schreibrichtung enthalten",
    "Ein Name darf keine Steuerzeichen enthalten",
    "Ein Name darf keine unsichtbaren Zeichen enthalten",
    "Ein Name darf keine Formatierungszeichen enthalten",
    "Ein Name darf keine nicht zugewiesenen oder privaten Zeichen enthalten",
    "Ein diakritisches Zeichen muss auf einen Buchstaben folgen",
    "Zu viele diakritische Zeichen auf einem Zeichen",
    "Ein Name braucht einen sichtbaren Buchstaben, eine Ziffer oder ein Zeichen",
    "Ein Name darf keine ähnlich aussehenden Schriften mischen (etwa Lateinisch und Kyrillisch)",
    "Ein Name darf keine Ziffern verschiedener Schriften mischen",
    "Ein Name darf ein Zeichen nicht zweimal auf denselben Buchstaben setzen",
    "Ein Name darf keinen Punkt auf einen Buchstaben mit Punkt setzen",
    "Ein Name darf kein loses Zeichen und kein Zeichen einer anderen Schrift auf einen Buchstaben setzen",
    "Ein Name darf keine seltenen, historischen oder technischen Buchstaben enthalten",
    "Ein Name darf lateinische Buchstaben nur mit chinesischer, japanischer oder koreanischer Schrift mischen",
    "Dieser Name kann gerade nicht geprüft werden",
};
constexpr AliasReasons kItalianReasons{
    "Un nome deve avere almeno un carattere",
    "Questo nome è troppo lungo",
    "Questo nome non è un testo UTF-8 valido",
    "Un nome non può contenere a capo",
    "Un nome non può contenere controlli della direzione del testo",
    "Un nome non può contenere caratteri di controllo",
    "Un nome non può contenere caratteri invisibili",
    "Un nome non può contenere caratteri di formattazione",
    "Un nome non può contenere caratteri non assegnati o di uso privato",
    "Un segno diacritico deve seguire una lettera",
    "Troppi segni diacritici su un solo carattere",
    "Un nome deve avere una lettera, una cifra o un segno visibile",
    "Un nome non può mescolare scritture che si somigliano (come latino e cirillico)",
    "Un nome non può mescolare cifre di scritture diverse",
    "Un nome non può ripetere un segno sullo stesso carattere",
    "Un nome non può mettere un punto su una lettera che ne ha già uno",
    "Un nome non può mettere su una lettera un segno isolato o di un'altra scrittura",
    "Un nome non può contenere lettere rare, storiche o tecniche",
    "Un nome può mescolare lettere latine solo con cinese, giapponese o coreano",
    "Ora non è possibile verificare questo nome",
};
constexpr AliasReasons kSwedishReasons{
    "Ett namn behöver minst ett tecken",
    "Namnet är för långt",
    "Namnet är inte giltig UTF-8-text",
    "Ett namn får inte innehålla radbrytningar",
    "Ett namn får inte innehålla styrtecken för textriktning",
    "Ett namn får inte innehålla styrtecken",
    "Ett namn får inte innehålla osynliga tecken",
    "Ett namn får inte innehålla formateringstecken",
    "Ett namn får inte innehålla otilldelade tecken eller tecken för privat bruk",
    "Ett diakritiskt tecken måste följa en bokstav",
    "För många diakritiska tecken på ett tecken",
    "Ett namn behöver en synlig bokstav, siffra eller symbol",
    "Ett namn får inte blanda skriftsystem som liknar varandra (som latinska och kyrilliska)",
    "Ett namn får inte blanda siffror från olika skriftsystem",
    "Ett namn får inte upprepa ett tecken på samma bokstav",
    "Ett namn får inte sätta en prick på en bokstav som redan har en",
    "Ett namn får inte sätta ett löst tecken eller ett tecken från ett annat skriftsystem på en bokstav",
    "Ett namn får inte innehålla sällsynta, historiska eller tekniska bokstäver",
    "Ett namn får bara blanda latinska bokstäver med kinesisk, japansk eller koreansk skrift",
    "Namnet kan inte kontrolleras just nu",
};
// Like every table here, entry i answers the AliasProblem whose value is i. A problem added to
// net::AliasProblem must therefore go in at the same position in all eight tables. If a table is
// shorter than the enumerator's value, aliasReason gives the service's English sentence instead.
constexpr AliasReasons kDutchReasons{
    "Een naam heeft minstens één teken nodig",
    "Die naam is te lang",
    "Die naam is geen geldige UTF-8-tekst",
    "Een naam mag geen regeleinden bevatten",
    "Een naam mag geen tekens voor de schrijfrichting bevatten",
    "Een naam mag geen stuurtekens bevatten",
    "Een naam mag geen onzichtbare tekens bevatten",
    "Een naam mag geen opmaaktekens bevatten",
    "Een naam mag geen niet-toegewezen tekens of tekens voor privégebruik bevatten",
    "Een diakritisch teken moet op een letter volgen",
    "Te veel diakritische tekens op één teken",
    "Een naam heeft een zichtbare letter, cijfer of teken nodig",
    "Een naam mag geen schriften mengen die op elkaar lijken (zoals Latijn en Cyrillisch)",
    "Een naam mag geen cijfers uit verschillende schriften mengen",
    "Een naam mag een teken niet herhalen op dezelfde letter",
    "Een naam mag geen punt zetten op een letter die er al een heeft",
    "Een naam mag geen los teken of teken uit een ander schrift op een letter zetten",
    "Een naam mag geen zeldzame, historische of technische letters bevatten",
    "Een naam mag Latijnse letters alleen mengen met Chinees, Japans of Koreaans schrift",
    "Die naam kan nu niet worden gecontroleerd",
};

constexpr SignInWords kFrench{"Le nom que verront les autres joueurs", "Plus tard", "OK",
                              "Connexion ...", "Le réseau de jeu est injoignable",
                              "Le réseau de jeu a refusé la connexion",
                              "Un nom ne peut pas être plus long", "Laissé de côté\u00a0: «\u00a0{}\u00a0»", &kFrenchReasons};
// English speaks the service's own sentences.
constexpr SignInWords kEnglish{"Choose the name other players see", "Not now", "OK",
                               "Signing in ...", "The game network cannot be reached",
                               "The game network refused the sign-in",
                               "A name cannot be any longer", "Left out: “{}”", nullptr};
// Every language but English passes its own reasons table as the last value. English passes
// nullptr, which aliasReason answers with net::aliasProblemText.
constexpr SignInWords kPortuguese{"Escolha o nome que os outros veem", "Agora não", "OK",
                                  "A iniciar sessão ...", "Sem ligação à rede de jogo",
                                  "A rede de jogo recusou o início de sessão",
                                  "Um nome não pode ser mais comprido", "Ficou de fora: «{}»", &kPortugueseReasons};
// Brazilian Portuguese quotes the left-out text with curly double quotes, while European
// Portuguese uses guillemets. Each language follows its own convention, and the {} placeholder
// stays inside the marks.
constexpr SignInWords kBrazilian{"Escolha o nome que os outros vão ver", "Agora não", "OK",
                                 "Entrando ...", "Sem conexão com a rede de jogo",
                                 "A rede de jogo recusou a entrada",
                                 "Um nome não pode ser mais longo", "Ficou de fora: “{}”", &kBrazilianReasons};
// These words also serve the Mexican Spanish row, so players there see the Spanish panel and the
// Spanish alias reasons.
constexpr SignInWords kSpanish{"Elige el nombre que verán los demás", "Ahora no", "OK",
                               "Iniciando sesión ...", "No se puede conectar a la red de juego",
                               "La red de juego ha rechazado el inicio de sesión",
                               "Un nombre no puede ser más largo", "Quedó fuera: «{}»", &kSpanishReasons};
// German opens the quote with „ and closes it with “, following German typography.
constexpr SignInWords kGerman{"Wähle den Namen, den andere sehen", "Nicht jetzt", "OK",
                              "Anmeldung ...", "Das Spielnetzwerk ist nicht erreichbar",
                              "Das Spielnetzwerk hat die Anmeldung abgelehnt",
                              "Ein Name kann nicht länger sein", "Weggelassen: „{}“", &kGermanReasons};
constexpr SignInWords kItalian{"Scegli il nome che vedranno gli altri", "Non ora", "OK",
                               "Accesso in corso ...", "La rete di gioco non è raggiungibile",
                               "La rete di gioco ha rifiutato l'accesso",
                               "Un nome non può essere più lungo", "Non inserito: «{}»", &kItalianReasons};
// Swedish uses the same mark ” on both sides of the quoted text.
constexpr SignInWords kSwedish{"Välj namnet som andra spelare ser", "Inte nu", "OK",
                               "Loggar in ...", "Spelnätverket går inte att nå",
                               "Spelnätverket nekade inloggningen",
                               "Ett namn kan inte vara längre", "Utelämnat: ”{}”", &kSwedishReasons};
// A new language needs its own entry in kByRow below, at the position of its row in the text
// table. Otherwise signInWords goes on answering that row with whatever kByRow holds there.
constexpr SignInWords kDutch{"Kies de naam die andere spelers zien", "Niet nu", "OK",
                             "Inloggen ...", "Het spelnetwerk is niet bereikbaar",
                             "Het spelnetwerk heeft de inlog geweigerd",
                             "Een naam kan niet langer zijn", "Weggelaten: ‘{}’", &kDutchReasons};

// Row of the text table -> words: French, English, Portuguese, Spanish, German, Italian,
// British English, Brazilian Portuguese, Mexican Spanish, Swedish, Dutch.
constexpr std::array<const SignInWords*, store::kNombreLangages> kByRow{
    &kFrench,  &kEnglish,    &kPortuguese, &kSpanish, &kGerman, &kItalian,
    &kEnglish, &kBrazilian,  &kSpanish,    &kSwedish, &kDutch};

}  // namespace

// Hands the row to store::wordsOfRow together with kByRow and kEnglish. Rows 6 and 8 share values
// with rows 1 and 3, so signInWords(6) is kEnglish and signInWords(8) is kSpanish.
const SignInWords& signInWords(int langage) {
    // The result refers to a namespace-scope constexpr object, so a caller may keep the reference
    // for as long as the program runs.
    return store::wordsOfRow(kByRow, langage, kEnglish);
}

// Returns the sentence for `problem` in the language of `words`. The returned pointer refers
// either to a string literal in these tables or to what net::aliasProblemText returns.
const char* aliasReason(const SignInWords& words, net::AliasProblem problem) {
    // The enumerator's numeric value is used directly as the index, which is why every table must
    // keep the order of net::AliasProblem.
    const auto i = static_cast<std::size_t>(problem);
    // This line has two fallbacks, a null reasons pointer (English) and an index at or past the
    // table's end. Both give net::aliasProblemText's sentence, so a problem that is added to
    // net::AliasProblem but to no table here still gets words.
    if (words.reasons == nullptr || i >= words.reasons->size()) return net::aliasProblemText(problem);
    // For example, kFrench with the problem whose value is 1 reaches kFrenchReasons[1], "Ce nom
    // est trop long". The same problem with kEnglish stops at the null pointer above.
    return (*words.reasons)[i];
}

}  // namespace app
