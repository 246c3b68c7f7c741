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
        // Format characters that are not default-ignorable.
        {"Ana\ufff9" "x\ufffb", "formatting"},      // interlinear annotation
        {"Ana\ufffa", "formatting"},
        {"\u0600" "12", "formatting"},             // Arabic number sign
        {"Ana\u06dd", "formatting"},               // end of ayah
        {"Ana\u070f", "formatting"},               // Syriac abbreviation mark
        {"Ana\U00013430", "formatting"},           // hieroglyph joiner
        // Marks that no accented letter holds, or of another script than their letter's.
        {"Alic\u0323", "loose mark"},              // dot below a c
        {"Alice\u0332", "loose mark"},             // low line
        {"Alice\u0338", "loose mark"},             // long solidus overlay
        {"Alice\u20dd", "loose mark"},             // enclosing circle
        {"Alice\u1ab0", "loose mark"},             // doubled circumflex
        {"Alice\u093f", "loose mark"},             // Devanagari vowel sign on a Latin e
        {"Ana\u0e34", "loose mark"},               // Thai vowel sign on a Latin a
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
          "Ana \u65e5\u672c", "Bo \u26bd", "\u0410\u043d\u044f 2",                       // Latin+Han, emoji, Аня 2
          "Ngo\u0323c",                                                                  // Ngọc, accent typed apart
          "\u0645\u064f\u062d\u064e\u0645\u0651\u064e\u062f",                            // مُحَمَّد with its vowel marks
          "\u304b\u3099\u3093"}) {                                                        // がん, voicing mark apart
        const json reply = connect()->signIn(alias);
        EXPECT_TRUE(reply.value("ok", false)) << alias << ": " << reply.dump();
    }
}

// Variants of a taken alias in case, width, spacing or script, each refused while the holder
// and honest newcomers are served.
TEST_F(ServiceTest, ALookAlikeOfATakenAliasIsTaken) {
    start();
    const struct {
        const char* holder;
        std::vector<const char*> variants;
    } cases[] = {
        {"Alice",
         {"ALICE", "aLiCe",
          "AIice",                                         // capital I for small l
          "\u24b6\u24c1\u24be\u24b8\u24ba",                // circled ⒶⓁⒾⒸⒺ
          "\u1d2c\u1d38\u1d35\u1d9c\u1d31",                // superscript ᴬᴸᴵᶜᴱ
          "\u1d00\u029f\u026a\u1d04\u1d07",                // small capitals ᴀʟɪᴄᴇ
          "\u13aa\u13de\u13c6\u13df\u13ac",                // all-Cherokee ᎪᏞᏆᏟᎬ
          "Al\u00a1ce",                                    // inverted exclamation for i
          "Alice\u0323", "Ali\u00e7e"}},                   // dot below the e (ẹ), cedilla (ç)
        {"Tim", {"TIM", "tim", "T1m"}},
        {"\u0391\u0398\u0397\u039d\u0391", {"\u03b1\u03b8\u03b7\u03bd\u03b1"}},  // ΑΘΗΝΑ, αθηνα
        {"\u041c\u043e\u0441\u043a\u0432\u0430", {"\u043c\u043e\u0441\u043a\u0432\u0430", "\u041c\u041e\u0421\u041a\u0412\u0410"}},  // Москва
        {"paypal", {"\u0440\u0430\u0443\u0440\u0430\u04cf"}},                  // all-Cyrillic раураӏ
        {"Kate", {"\u039a\u0391\u03a4\u0395"}},                                // all-Greek ΚΑΤΕ
        {"Pop", {"\u0420\u041e\u0420", "\u03a1\u039f\u03a1", "\u0440\u043e\u0440"}},  // РОР ΡΟΡ рор
        {"Bob", {"B0b", "\uff22\uff4f\uff42"}},                                 // zero for O; fullwidth
        {"Tom", {"Torn"}},                                                    // r n for m
        {"Ana Bo", {"Ana  Bo", " ana\u3000bo "}},                              // spaces collapse
    };
    std::vector<std::unique_ptr<RawClient>> holders;
    for (const auto& c : cases) holders.push_back(player(c.holder));
    for (const auto& c : cases) {
        for (const char* variant : c.variants) {
            const json reply = connect()->signIn(variant);
            EXPECT_EQ(reply["reason"], "alias-taken") << c.holder << " / " << variant << ": " << reply.dump();
        }
    }
    // The holder may write its own alias in a variant; near aliases that read differently
    // are free, and the holders are still served.
    EXPECT_TRUE(connect()->signIn("P0P", holders[6]->key()).value("ok", false));
    for (const char* free : {"Alicia", "AnaBo", "Tina", "\u0418\u0432\u0430\u043d"}) {
        EXPECT_TRUE(connect()->signIn(free).value("ok", false)) << free;
    }
    EXPECT_TRUE(holders[0]->ask({{"op", "find"}}).value("ok", false));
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
