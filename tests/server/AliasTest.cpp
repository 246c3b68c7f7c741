// Aliases that could pass for another player's: refused with their reason, or taken when they
// imitate a taken one; honest aliases in many scripts signed in; keys of stored aliases made
// by older rules brought up to date when the service opens its database.

#include <sqlite3.h>

#include "ServiceFixture.h"

using namespace servertest;

TEST_F(ServiceTest, AliasesThatHideReorderOrImitateAreRefusedWithTheirReason) {
    start();
    const struct {
        std::string alias, why;
    } cases[] = {
        {"\u202e" "ecilA", "text-direction"},       // shows as "Alice"
        {"Ali\u200f" "ce", "text-direction"},       // right-to-left mark
        {"Ana\u2066", "text-direction"},            // isolate
        {"Ana\x1b[31m", "control"},                 // C0, a terminal escape
        {"Ana\u009b" "31m", "control"},             // C1, the one-byte terminal escape
        {"Ana\u2028" "Bo", "line break"},           // line separator
        {"Ana\u2029", "line break"},                // paragraph separator
        {"Ana\u0085", "line break"},                // next line (C1)
        {"A\u200b" "na", "invisible"},              // zero-width space
        {"\u3164", "invisible"},                    // Hangul filler, a blank letter
        {"\u2800", "invisible"},                    // blank Braille pattern
        {"Ana\ufdd0", "unassigned"},                // noncharacter
        {"Ana\U0010ffff", "unassigned"},            // noncharacter, last code point
        {"Ana\ue000", "private-use"},               // private use
        {"\u0301\u0301", "mark must follow"},       // combining marks only
        {" \u0301" "x", "mark must follow"},        // a mark on a space
        {"   ", "visible"},                         // white space only
        {"a\u0300\u0301\u0302\u0303\u0304", "many marks"},
        {"e\u0301\u0301", "repeat a mark"},
        {"Ali\u0307" "ce", "dot mark"},             // a dot above the dotted i
        {"\u0410lice", "look-alike scripts"},       // Cyrillic A, Latin lice
        {"Ali\u0441e", "look-alike scripts"},       // Cyrillic es
        {"Al\u03b9" "ce", "look-alike scripts"},    // Greek iota
        {"12\u0663", "digits"},                     // Arabic-Indic three
    };
    for (const auto& c : cases) {
        const json reply = connect()->signIn(c.alias);
        EXPECT_EQ(reply["reason"], "bad-alias") << c.alias;
        EXPECT_NE(reply.value("error", "").find(c.why), std::string::npos) << c.alias << ": " << reply.dump();
    }
    // Refusals reach the log once per connection, with nothing of the alias in it.
    EXPECT_EQ(logged("bad-alias"), std::size(cases));
    EXPECT_EQ(logged("\u202e"), 0u);
}

TEST_F(ServiceTest, HonestAliasesInManyScriptsSignIn) {
    start();
    for (const char* alias :
         {"Zo\u00e9", "Jean-Luc O'Neil", "Nguy\u1ec5n", "\u0418\u0432\u0430\u043d",     // Иван
          "\u0391\u03bb\u03ad\u03be\u03b7\u03c2",                                          // Αλέξης
          "\u674e\u5c0f\u9f99", "\u3055\u304f\u3089", "\uae40\ubbfc\uc900",                // 李小龙 さくら 김민준
          "\u0645\u062d\u0645\u062f", "\u05d3\u05d5\u05d3",                                // محمد דוד
          "\u0930\u093e\u0939\u0941\u0932", "\u0e2a\u0e21\u0e0a\u0e32\u0e22",              // राहुल สมชาย
          "Ana \u65e5\u672c", "Bo \u26bd", "\u0410\u043d\u044f 2"}) {                       // Latin+Han, emoji, Аня 2
        const json reply = connect()->signIn(alias);
        EXPECT_TRUE(reply.value("ok", false)) << alias << ": " << reply.dump();
    }
}

TEST_F(ServiceTest, ALookAlikeOfATakenAliasIsTaken) {
    start();
    auto alice = player("Alice");
    auto pop = player("Pop");
    auto bob = player("Bob");
    auto tom = player("Tom");
    for (const char* lookAlike : {
             "AIice",                   // capital I for small l
             "\u0420\u041e\u0420",      // Cyrillic РОР
             "\u03a1\u039f\u03a1",      // Greek ΡΟΡ
             "\u0440\u043e\u0440",      // Cyrillic рор
             "B0b",                     // zero for O
             "\uff22\uff4f\uff42",      // fullwidth
             "Torn",                    // r n for m
         }) {
        const json reply = connect()->signIn(lookAlike);
        EXPECT_EQ(reply["reason"], "alias-taken") << lookAlike << ": " << reply.dump();
    }
    // The holder may write its own alias in a look-alike way.
    EXPECT_TRUE(connect()->signIn("P0P", pop->key()).value("ok", false));
    // A near alias that reads differently is free.
    EXPECT_TRUE(connect()->signIn("Alicia").value("ok", false));
}

TEST_F(ServiceTest, StoredAliasKeysMadeByOlderRulesAreRemadeOnOpenFirstHolderFirst) {
    start();
    const auto first = net::generateKeyPair(), later = net::generateKeyPair();
    const std::string firstId = connect()->signIn("Tom", first)["id"];
    ASSERT_TRUE(connect()->signIn("Nemo", later).value("ok", false));
    service_.reset();
    // As an older service kept them: case-folded keys only, under which the later player could
    // take "Torn" beside "Tom"; and a player imported without a key.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.file("network.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE players SET norm = 'tom' WHERE alias = 'Tom';"
                           "UPDATE players SET alias = 'Torn', norm = 'torn' WHERE alias = 'Nemo';"
                           "INSERT INTO players (id, alias) VALUES ('imported', 'Imported');"
                           "DELETE FROM meta WHERE key = 'alias-key';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    start();
    // The first holder keeps the shared key and may write its alias either way.
    const json mine = connect()->signIn("Torn", first);
    EXPECT_TRUE(mine.value("ok", false)) << mine.dump();
    EXPECT_EQ(mine["id"], firstId);
    // The later player keeps its stored alias for the leaderboard, yet must choose another.
    EXPECT_EQ(connect()->signIn("Torn", later)["reason"], "alias-taken");
    EXPECT_TRUE(connect()->signIn("Nemo", later).value("ok", false));
    EXPECT_TRUE(connect()->signIn("Imported").value("ok", false));  // no key, no claim
}
