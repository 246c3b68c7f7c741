// Why the game network could not be reached or its connection went, in the game's language:
// each error the client gives, with the system's words in it, is a sentence of the game's own.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/ConnectionErrors.h"
#include "app/SignInWords.h"

namespace {

using app::connectionError;

// The client's errors as it words them (the address and the system's words vary).
constexpr const char* kErrors[] = {
    "the game network closed the connection",
    "the game network closed the connection: signed in from another connection",
    "the connection to the game network failed: Connection reset by peer",
    "the connection to the game network failed: Broken pipe",
    "cannot find nowhere.test: Host not found (authoritative)",
    "the game network at 127.0.0.1:4990 did not answer within 10 s",
    "the service at 127.0.0.1:4990 did not greet the game within 10 s",
    "the game network at 127.0.0.1:4990 sent nothing for 35 s; the connection is taken as lost",
    "no answer for 35 s",
    "the certificate of the game network at tls://a.test:4990 was refused: certificate has expired",
    "the secure connection to the game network at tls://a.test:4990 failed: wrong version number",
    "cannot read the certificate file \"/tmp/ca.pem\": no such file",
    "the game network at 127.0.0.1:4990 needs a newer version of this game (protocol 3, this game's is 2): "
    "update the game",
    "the game network at 127.0.0.1:4990 runs an older version than this game (protocol 1, this game's is 2)",
    "the service at 127.0.0.1:4990 speaks a protocol this game does not know",
    "the game network sent a line longer than 65536 bytes",
    "The game could not sign in with its key.",
};

// Every error is the game's own sentence in each language, the English rows aside none of the
// client's words, and errors of different kinds say different things.
TEST(ConnectionErrors, EachErrorOfTheClientIsTheGamesSentenceInEachLanguage) {
    for (int langage = 0; langage <= 10; ++langage) {
        const bool english = langage == 1 || langage == 6;
        std::set<std::string> sentences;
        for (const char* error : kErrors) {
            SCOPED_TRACE(std::to_string(langage) + " " + error);
            const std::string said = connectionError(langage, error);
            EXPECT_NE(said, app::unreachableSentence(langage));
            EXPECT_TRUE(said.ends_with('.')) << said;
            if (!english) {
                EXPECT_NE(said, error);
                EXPECT_NE(said, connectionError(1, error));
            }
            sentences.insert(said);
        }
        EXPECT_EQ(sentences.size(), 11u) << "one sentence a kind";
        for (auto why : {app::NetworkOff::BadAddress, app::NetworkOff::NoKey}) {
            EXPECT_NE(std::string(app::networkOffReason(langage, why)), "");
            if (!english) {
                EXPECT_STRNE(app::networkOffReason(langage, why), app::networkOffReason(1, why));
            }
        }
    }
}

// An error the game does not know, or one where nothing answers at the address, says what the
// sign-in panel says of a network out of reach, as a sentence with its full stop like the
// others; the system's words stay out.
TEST(ConnectionErrors, AnyOtherErrorSaysTheGameNetworkCannotBeReached) {
    for (const char* error : {"no game network at 127.0.0.1:9: Connection refused", "The game network is not reachable.",
                              "", "something new went wrong: Connection closed by peer"}) {
        SCOPED_TRACE(error);
        EXPECT_EQ(connectionError(3, error), "No se puede conectar a la red de juego.");
        EXPECT_EQ(connectionError(12, error), "The game network cannot be reached.");
        for (int langage = 0; langage <= 10; ++langage) {
            EXPECT_EQ(connectionError(langage, error), std::string(app::signInWords(langage).unreachable) + ".");
        }
    }
    EXPECT_EQ(connectionError(0, "the connection to the game network failed: Connection reset by peer"),
              "La connexion au réseau de jeu a été interrompue.");
}

}  // namespace
