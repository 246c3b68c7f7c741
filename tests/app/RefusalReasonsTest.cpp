// The game network's refusals and closing reasons in the game's language: matched on the
// service's reason code and its sentence, with the alias and the seconds it names kept, and
// the service's own words for any the game does not know.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ConnectionErrors.h"
#include "app/RefusalReasons.h"
#include "app/SignInPanel.h"
#include "app/SignInWords.h"
#include "net/Alias.h"
#include "platform/core/LabelNode.h"

namespace {

using app::refusalReason;

// An alias as it stands among the game's words: a run of its own (platform/core/NameRun.h).
#define RUN(name) "\u2068" name "\u2069"

// What the service sends, with an alias ("Bo Li") and a wait (42 s) where it names them.
struct Sent {
    const char* reason;
    const char* error;
    bool name, number;
};
constexpr Sent kSent[] = {
    {"limit", "too many connections", false, false},
    {"limit", "too many connections from this address", false, false},
    {"limit", "too many connections signing in from this address", false, false},
    {"limit", "the game network is busy; try again in a moment", false, false},
    {"limit", "too many refused requests from this address; try again in 42 s", false, true},
    {"limit", "too many refused requests from this player; try again in 42 s", false, true},
    {"limit", "the game network is full; players who have finished a match go first", false, false},
    {"limit", "the game network is full", false, false},
    {"limit", "the game network is full; try again later", false, false},
    {"limit", "too many failed or malformed requests", false, false},
    {"limit", "no new players now: too many from this address; try again later", false, false},
    {"limit", "no new players now: too many from this network; try again later", false, false},
    {"limit", "no new players now: too many lately from this network while the service is short; try again later",
     false, false},
    {"limit", "no new players now: too many on the service; try again later", false, false},
    {"limit", "no new players now: too many at once on the service; try again later", false, false},
    {"limit", "no new players now: the game network is full; try again later", false, false},
    {"timeout", "no sign-in in time", false, false},
    {"idle", "silent past the idle time-out", false, false},
    {"size", "line too long", false, false},
    {"protocol", "missing op", false, false},
    {"refused", "the sign-in could not be stored; try again", false, false},
    {"bad-key", "this key cannot name a player", false, false},
    {"bad-signature", "the sign-in signature does not match the key", false, false},
    {"rate", "you invited Bo Li a moment ago; try again in 42 s", true, true},
    {"rate", "Bo Li was invited from your address a moment ago; try again in 42 s", true, true},
    {"withdrawn", "Bo Li withdrew the invitation", true, false},
    {"withdrawn", "Bo Li is gone", true, false},
    {"withdrawn", "the invitation from Bo Li expired", true, false},
    {"unknown", "this invitation was declined", false, false},
    {"unknown", "the invitation is no longer valid", false, false},
    {"unknown", "no such invitation", false, false},
    {"alias-taken", "the alias Bo Li is taken", false, false},
    {"bad-alias", "this alias cannot be used", false, false},
};

// Every reason the service sends is the game's own sentence in every language, keeping the
// alias and the number it names.
TEST(RefusalReasons, EveryReasonTheServiceSendsIsSaidInEachLanguageWithItsNameAndNumber) {
    for (int langage = 0; langage <= 10; ++langage) {
        for (const Sent& s : kSent) {
            SCOPED_TRACE(std::to_string(langage) + " " + s.error);
            const std::string said = refusalReason(langage, s.reason, s.error);
            EXPECT_NE(said, s.error);
            EXPECT_EQ(said.find('{'), std::string::npos) << said;
            EXPECT_EQ(said.find(RUN("Bo Li")) != std::string::npos, s.name) << said;
            EXPECT_EQ(said.find("42") != std::string::npos, s.number) << said;
        }
    }
}

TEST(RefusalReasons, SaysTheReasonInTheLanguageAskedKeepingWhatItNames) {
    struct Case {
        int langage;
        const char* reason;
        const char* error;
        const char* said;
    } cases[] = {
        {0, "limit", "too many connections from this address",
         "Trop de connexions depuis cette adresse : réessayez plus tard."},
        {4, "limit", "too many refused requests from this player; try again in 3600 s",
         "Zu viele abgelehnte Anfragen von diesem Spieler: Versuche es in 3600 s noch einmal."},
        {3, "rate", "you invited Bo a moment ago; try again in 58 s",
         "Has invitado a " RUN("Bo") " hace un momento: inténtalo de nuevo en 58 s."},
        {8, "rate", "Ana Bo was invited from your address a moment ago; try again in 9 s",
         RUN("Ana Bo") " fue invitado desde tu dirección hace un momento: vuelve a intentarlo en 9 s."},
        {7, "withdrawn", "the invitation from Ana expired", "O convite de " RUN("Ana") " expirou."},
        {1, "idle", "", "The connection stayed silent too long."},
        // British English speaks as English does; a row the table has not, too.
        {6, "limit", "the game network is full", "The game network is full: try again later."},
        {11, "limit", "the game network is full", "The game network is full: try again later."},
        {-1, "protocol", "bad rid", "The game network did not understand this game."},
        // White space at an alias's ends, a rule of the service's alone (the game trims it).
        {0, "bad-alias", "An alias cannot begin or end with white space",
         "Un nom ne peut ni commencer ni finir par un espace"},
        {4, "bad-alias", "An alias cannot begin or end with white space",
         "Ein Name darf nicht mit einem Leerzeichen beginnen oder enden"},
        {9, "bad-alias", "An alias cannot begin or end with white space",
         "Ett namn får inte börja eller sluta med blanksteg"},
        // An alias that holds the words around it is still the alias.
        {1, "rate", "you invited you invited 7 a moment ago; try again in 5 s",
         "You invited " RUN("you invited 7") " a moment ago: try again in 5 s."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(refusalReason(c.langage, c.reason, c.error), c.said);
    }
}

// A reason the game does not know is said in the service's words: an unknown code, a known
// code with another sentence, a sentence under another code, or one without its number.
TEST(RefusalReasons, AnUnknownReasonIsTheServicesOwnWords) {
    struct Case {
        const char* reason;
        const char* error;
    } cases[] = {
        {"shutdown", "going down for maintenance"},
        {"limit", "too many connections from this planet"},
        {"busy", "too many connections from this address"},
        {"rate", "you invited Bo a moment ago; try again in a moment"},
        {"rate", "you invited Bo a moment ago; try again in -5 s"},
        {"rate", "you invited  a moment ago; try again in 5 s, or not"},
        {"limit", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(refusalReason(0, c.reason, c.error), c.error);
    }
    const std::string huge = "you invited " + std::string(100'000, 'x') + " a moment ago; try again in 5 s";
    EXPECT_EQ(refusalReason(0, "rate", huge), huge);
}

// The refusals of a sign-in as the service words them: an alias taken or refused for each
// reason the rules give, and every other refusal it may send then.
std::vector<Sent> signInRefusals() {
    std::vector<Sent> sent = {{"alias-taken", "the alias Taken is taken", false, false},
                              {"bad-alias", "this alias cannot be used", false, false},
                              {"bad-alias", net::kEndSpaceText, false, false}};
    for (int i = 0; i < net::kAliasProblems; ++i) {
        sent.push_back({"bad-alias", net::aliasProblemText(static_cast<net::AliasProblem>(i)), false, false});
    }
    for (const Sent& s : kSent) sent.push_back(s);
    return sent;
}

// The panel's message, its lines joined.
std::string panelMessage(app::SignInPanel& panel) {
    std::string text;
    for (const char* name : {"SignInMessage", "SignInMessage2", "SignInMessage3", "SignInMessage4"}) {
        auto l = std::dynamic_pointer_cast<platform::LabelNode>(panel.node()->childNamed(name));
        if (!l || l->text().empty()) continue;
        if (!text.empty()) text += ' ';
        text += l->text();
    }
    return text;
}

// Every refused sign-in is said in the game's words in each language, with none of the
// service's English in a language that is not English, and the panel says what the "not
// signed in" alert says.
TEST(RefusalReasons, EveryRefusedSignInIsSaidInTheGamesLanguageInThePanelAndTheAlertAlike) {
    for (int langage = 0; langage <= 10; ++langage) {
        const bool english = langage == 1 || langage == 6;
        auto panel = std::make_shared<app::SignInPanel>(platform::Size{320, 480}, "", "Taken",
                                                        app::SignInPanel::Handlers{}, langage);
        for (const Sent& s : signInRefusals()) {
            SCOPED_TRACE(std::to_string(langage) + " " + s.reason + " " + s.error);
            const app::SignInRefusal said = app::signInRefusal(langage, s.reason, s.error);
            EXPECT_EQ(said.detail, "");
            EXPECT_EQ(said.text(), said.message);
            if (!english) {
                EXPECT_EQ(said.message.find(s.error), std::string::npos) << said.message;
                EXPECT_NE(said.message, app::signInRefusal(1, s.reason, s.error).message);
            }
            panel->showRefusal(s.reason, s.error);
            EXPECT_EQ(panelMessage(*panel), said.message);
        }
    }
    // The words the panel had for a taken alias, and for its rules, are still its words.
    EXPECT_EQ(app::signInRefusal(0, "alias-taken", "the alias Taken is taken").message, "Ce nom est déjà pris");
    EXPECT_EQ(app::signInRefusal(4, "bad-alias", "An alias cannot hold rare, historic or technical letters").message,
              app::aliasReason(app::signInWords(4), net::AliasProblem::RareLetter));
}

// A refused sign-in the game does not know says so in its words, with the service's sentence
// as its detail, on a line of its own in the alert.
TEST(RefusalReasons, AnUnknownRefusedSignInSaysSoInTheGamesWordsWithTheServicesSentence) {
    const app::SignInRefusal alias = app::signInRefusal(0, "bad-alias", "An alias cannot be a palindrome");
    EXPECT_EQ(alias.message, "Ce nom n'est pas accepté");
    EXPECT_EQ(alias.detail, "An alias cannot be a palindrome");
    EXPECT_EQ(alias.text(), "Ce nom n'est pas accepté\nAn alias cannot be a palindrome");
    const app::SignInRefusal other = app::signInRefusal(4, "shutdown", "");
    EXPECT_EQ(other.message, app::signInWords(4).refused);
    EXPECT_EQ(other.detail, "shutdown");
}

}  // namespace
