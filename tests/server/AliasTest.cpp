// Aliases that could pass for another player's: refused with their reason, or taken when they
// imitate a taken one, judged in their composed form; honest aliases in many scripts signed in;
// keys of stored aliases made by older rules brought up to date when the service opens its
// database, and stored aliases the rules now refuse kept by their own keys; white space of any
// width at a new alias's ends refused.

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Db.h"
#include "ServiceFixture.h"
#include "support/EmojiAliases.h"
#include "net/Alias.h"
#include "platform/system/WhiteSpace.h"

using namespace servertest;

namespace {

// A sign-in's reply for `alias`: signed in, or, with `why`, refused as a bad alias with a
// sentence that holds `why`.
void expectSignIn(const json& reply, const std::string& alias, const char* why) {
    if (!why) {
        EXPECT_TRUE(reply.value("ok", false)) << alias << ": " << reply.dump();
    } else {
        EXPECT_EQ(reply["reason"], "bad-alias") << alias;
        EXPECT_NE(reply.value("error", "").find(why), std::string::npos) << alias << ": " << reply.dump();
    }
}

}  // namespace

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
        {"x\u0300\u0301\u0302\u0303\u0304", "many marks"},  // five, none composing with x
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
          "\u304b\u3099\u3093",                                                          // がん, voicing mark apart
          "Ka\u02bbiulani", "Se\u00e1n \u00d3 Briain", "\u0141ukasz", "\u00de\u00f3ra", "Ana \u3055\u304f\u3089",  // Kaʻiulani Seán Ó Briain Łukasz Þóra, Latin+Kana
          "Bo \uae40", "\u0645\u0631\u06cc\u0645", "\u0623\u062d\u0645\u062f",              // Latin+Hangul, مریم أحمد
          "\u0905\u0930\u094d\u091c\u0941\u0928", "\u0ba4\u0bae\u0bbf\u0bb4\u0bcd",        // अर्जुन தமிழ்
          "\u0546\u0561\u0580\u0565", "\u10dc\u10d8\u10dc\u10dd", "\u12a0\u1260\u1260",  // Նարե ნინო አበበ
          "\u0110\u1eb7ng Th\u1ecb H\u01b0\u01a1ng", "\u015e\u00fckr\u00fc", "Ma\u00efa",      // Đặng Thị Hương Şükrü Maïa
          "\u0391\u03b8\u03b7\u03bd\u03ac", "\u041e\u043b\u0435\u0441\u044f"}) {          // Αθηνά Олеся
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
        {"Ana Bo", {"Ana  Bo", "ana\u3000bo"}},                                // spaces collapse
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

// Letters of other scripts that pass for Latin ones beside taken aliases: each is refused, as
// taken or for its letters (scripts of limited use, technical letters, Latin mixed with a
// script no language writes beside it).
TEST_F(ServiceTest, ALookAlikeOfAnyScriptIsRefusedAsTakenOrForItsLetters) {
    start();
    const struct {
        const char *holder, *variant, *why;  // why: the refusal's reason or a word of its sentence
    } cases[] = {
        {"Alice", "Alic\u1971", "rare"},                       // Tai Le ᥱ
        {"Kate", "Kat\u1971", "rare"},
        {"Oliver", "Oliv\u1971r", "rare"},
        {"Player1", "Play\u1971r1", "rare"},
        {"Sophie", "Sophi\u1971", "rare"},
        {"Kate", "K\uab30te", "rare"},                          // barred alpha ꬰ
        {"Player1", "Player\u07c1", "rare"},                    // NKo digit one
        {"Admin", "Admi\u057c", "Latin letters only"},          // Armenian ռ
        {"Admin", "\u0531dmin", "Latin letters only"},          // Armenian Ա
        {"Alice", "\u1d00\u029f\u026a\u1d04\u1d07", "rare"},     // small capitals ᴀʟɪᴄᴇ
        {"Alice", "\u13aa\u13de\u13c6\u13df\u13ac", "rare"},     // all-Cherokee ᎪᏞᏆᏟᎬ
        {"Sophie", "\u0405\u041e\u0420\u041d\u0406\u0415", "alias-taken"},  // all-Cyrillic ЅОРНІЕ
    };
    std::vector<std::unique_ptr<RawClient>> holders;
    for (const char* holder : {"Alice", "Kate", "Oliver", "Player1", "Sophie", "Admin"}) holders.push_back(player(holder));
    for (const auto& c : cases) {
        const json reply = connect()->signIn(c.variant);
        const std::string said = reply.value("reason", "") + ": " + reply.value("error", "");
        EXPECT_NE(said.find(c.why), std::string::npos) << c.holder << " / " << c.variant << ": " << reply.dump();
    }
}

// Names that read differently are different aliases, however alike in another case; those that
// read the same in their own case, or in capitals, are one.
TEST_F(ServiceTest, NamesAlikeOnlyInAnotherCaseAreDifferentAliases) {
    start();
    const struct {
        const char *first, *second;
        bool one;
    } cases[] = {
        {"Maria", "Marla", false}, {"Lisa", "Ilsa", false}, {"Bill", "Bili", false},
        {"Lana", "Iana", false},   {"Karl", "Kari", false}, {"Neil", "Nell", false},
        {"Ella", "Elia", false},   {"DARIA", "Darla", false},
        {"Alice", "ALICE", true},  {"Olive", "OIive", true},                 // capital I for l
        {"Kate", "\u039a\u0391\u03a4\u0395", true},                          // Greek ΚΑΤΕ
        {"paypal", "\u0440\u0430\u0443\u0440\u0430\u04cf", true},            // Cyrillic раураӏ
        {"lena", "Iena", true},
    };
    for (const auto& c : cases) {
        const auto holder = player(c.first);
        const json reply = connect()->signIn(c.second);
        if (c.one) {
            EXPECT_EQ(reply["reason"], "alias-taken") << c.first << " / " << c.second << ": " << reply.dump();
        } else {
            EXPECT_TRUE(reply.value("ok", false)) << c.first << " / " << c.second << ": " << reply.dump();
        }
    }
}

// Persian and Kurdish spell some words with a non-joiner between two letters, Indic scripts
// put joiners after a virama: there they stand, and are no part of the name's identity.
// Anywhere else they are hidden characters.
TEST_F(ServiceTest, JoinersStandOnlyWhereTheirScriptNeedsThem) {
    start();
    const struct {
        const char *alias, *why;  // why: nothing when it signs in
    } cases[] = {
        {"\u0626\u0627\u0631\u0647\u200c\u0632\u0648\u0648", nullptr},   // ئاره‌زوو, heh then reh
        {"\u0646\u06cc\u06a9\u200c\u0646\u0627\u0645", nullptr},         // نیک‌نام
        {"\u0645\u0647\u064e\u200c\u0633\u0627", nullptr},               // a vowel mark between heh and it
        {"\u0915\u094d\u200c\u0937\u093e", nullptr},                     // क्‌षा, after a virama
        {"\u0915\u094d\u200d\u0937", nullptr},                           // क्‍ष, a joiner after a virama
        {"Ana\u200cBo", "invisible"},                                    // Latin letters do not join
        {"\u200c", "invisible"},
        {"\u0646\u06cc\u06a9\u200c", "invisible"},                       // nothing after it
        {"\u0627\u200c\u0632", "invisible"},                             // alef joins on no side after it
        {"\u0646\u06cc\u06a9\u200d\u0646\u0627\u0645", "invisible"},     // a joiner between letters
        {"Bo\u200d", "invisible"},
    };
    for (const auto& c : cases) expectSignIn(connect()->signIn(c.alias), c.alias, c.why);
    // Written with or without the non-joiner, a name is one name.
    EXPECT_EQ(connect()->signIn("\u0646\u06cc\u06a9\u0646\u0627\u0645")["reason"], "alias-taken");
    EXPECT_EQ(connect()->signIn("\u0626\u0627\u0631\u0647\u0632\u0648\u0648")["reason"], "alias-taken");
}

// Emoji that need U+FE0F, a joiner or tags sign in as sent; those characters anywhere else are
// hidden ones. What only asks for a picture makes no other name.
TEST_F(ServiceTest, EmojiSequencesSignInAndTheirPartsStandNowhereElse) {
    start();
    for (const auto& emoji : testsupport::kEmojiAliases) {
        const json reply = connect()->signIn(emoji.alias);
        EXPECT_TRUE(reply.value("ok", false)) << emoji.what << ": " << reply.dump();
        EXPECT_EQ(reply.value("alias", ""), emoji.alias) << emoji.what;
    }
    for (const auto& stray : testsupport::kStrayEmojiParts) expectSignIn(connect()->signIn(stray.alias), stray.alias, stray.what);
    // Without its selector, joiners or tags, or in another case, a held alias is taken; so is
    // another region's flag beside the same name (it shows as the black flag where not drawn).
    for (const char* same : {"Ana\u2764", "ANA\u2764\uFE0F", "Sco \U0001F3F4", "\U0001F468\U0001F469\U0001F467",
                             "Mia\u2764\U0001F525",
                             "Sco \U0001F3F4\U000E0067\U000E0062\U000E0077\U000E006C\U000E0073\U000E007F"}) {
        EXPECT_EQ(connect()->signIn(same)["reason"], "alias-taken") << same;
    }
}

TEST_F(ServiceTest, StoredAliasKeysMadeByOlderRulesAreRemadeOnOpenFirstHolderFirst) {
    start();
    const auto first = net::generateKeyPair(), later = net::generateKeyPair();
    const std::string firstId = connect()->signIn("Tom", first)["id"];
    ASSERT_TRUE(connect()->signIn("Nemo", later).value("ok", false));
    service_.reset();
    // As an older service kept them, one key in each player's row: case-folded keys only,
    // under which the later player could take "Torn" beside "Tom"; and a player imported
    // without a key.
    auto older = [&](const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir_.file("network.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    older("UPDATE players SET norm = 'tom' WHERE alias = 'Tom';"
          "UPDATE players SET alias = 'Torn', norm = 'torn' WHERE alias = 'Nemo';"
          "INSERT INTO players (id, alias) VALUES ('imported', 'Imported');"
          "DELETE FROM alias_keys; DELETE FROM meta WHERE key = 'alias-key'; PRAGMA user_version = 2;");

    start();
    // The first holder keeps the shared key and may write its alias either way.
    const json mine = connect()->signIn("Torn", first);
    EXPECT_TRUE(mine.value("ok", false)) << mine.dump();
    EXPECT_EQ(mine["id"], firstId);
    // The later player keeps its stored alias for the leaderboard, yet must choose another.
    EXPECT_EQ(connect()->signIn("Torn", later)["reason"], "alias-taken");
    EXPECT_TRUE(connect()->signIn("Nemo", later).value("ok", false));
    EXPECT_TRUE(connect()->signIn("Imported").value("ok", false));  // no key, no claim

    // Remade again from the keys of the current layout, the claims stay where they are.
    service_.reset();
    older("DELETE FROM meta WHERE key = 'alias-key'");
    start();
    for (const char* taken : {"Torn", "NEMO", "lmported"}) EXPECT_EQ(connect()->signIn(taken)["reason"], "alias-taken") << taken;
}

// A player stored under an alias that was accepted when it signed up keeps it under rules that
// now refuse it: its own key signs in under it, again and again, without a strike. Another key
// cannot take it, and a change to it is judged by the rules.
TEST_F(ServiceTest, AStoredAliasTheRulesNowRefuseSignsInWithItsOwnKeyOnly) {
    start();
    const auto alex = *net::generateKeyPair(), bea = *net::generateKeyPair();
    const std::string alexId = connect()->signIn("Alex", alex)["id"];
    ASSERT_TRUE(connect()->signIn("Bea", bea).value("ok", false));
    service_.reset();
    // As the previous release stored it: "ꬰlex" (barred alpha, now a rare letter), its keys
    // made by other rules.
    const std::string stored = "\uab30lex";
    ASSERT_TRUE(servertest::write(dir_.file("network.db"), ("UPDATE players SET alias = '" + stored +
                                                "' WHERE alias = 'Alex'; DELETE FROM meta WHERE key = 'alias-key';")
                                                   .c_str()));
    start();
    ASSERT_TRUE(net::aliasProblem(stored).has_value());
    for (int i = 0; i < server::limits::kStrikes; ++i) {
        const json reply = connect()->signIn(stored, alex);
        ASSERT_TRUE(reply.value("ok", false)) << i << ": " << reply.dump();
        EXPECT_EQ(reply["id"], alexId);
        EXPECT_EQ(reply["alias"], stored);
    }
    // Not another key's, known or new; a change of it is a new alias.
    EXPECT_EQ(connect()->signIn(stored, bea)["reason"], "bad-alias");
    EXPECT_EQ(connect()->signIn(stored)["reason"], "bad-alias");
    EXPECT_EQ(connect()->signIn(stored + "a", alex)["reason"], "bad-alias");
    EXPECT_EQ(connect()->signIn(stored, bea)["reason"], "bad-alias");
    EXPECT_TRUE(connect()->signIn(stored, alex).value("ok", false));  // refused changes kept nothing
    EXPECT_EQ(logged("bad-alias"), 4u);
    // Once changed to an alias the rules accept, the old one is gone for good.
    EXPECT_TRUE(connect()->signIn("Alexis", alex).value("ok", false));
    EXPECT_EQ(connect()->signIn(stored, alex)["reason"], "bad-alias");
}

// The rules judge an alias in its composed form (NFC), as the keys do: a letter typed with a
// separate mark is the accented letter, whatever the mark; what no composed letter holds stays
// refused.
TEST_F(ServiceTest, AliasesAreJudgedInTheirComposedForm) {
    start();
    const struct {
        const char *alias, *why;  // why: nothing when it signs in
    } cases[] = {
        {"I\u0307rem", nullptr},               // İrem, capital I with a separate dot above
        {"\u0130pek", nullptr},                // İpek, composed
        {"K\u0130RAZ I\u0307NCI\u0307", nullptr},  // both in one name
        {"A\u0301lvaro", nullptr},             // Álvaro, accent typed apart
        {"Nguye\u0302\u0303n", nullptr},       // Nguyễn, two marks typed apart
        {"Ali\u0307ce", "dot mark"},           // a dot above the dotted i
        {"j\u0307ana", "dot mark"},
        {"I\u0307\u0307lke", "repeat a mark"}, // a second dot on İ, typed apart
        {"\u0130\u0307lke", "repeat a mark"},  // ... or on the composed İ
        {"e\u0301\u0301", "repeat a mark"},
    };
    for (const auto& c : cases) expectSignIn(connect()->signIn(c.alias), c.alias, c.why);
    // Composed or not, a name is one name.
    EXPECT_EQ(connect()->signIn("\u0130rem")["reason"], "alias-taken");
    EXPECT_EQ(connect()->signIn("\u00c1lvaro")["reason"], "alias-taken");
}

// The white space trimmed from an alias's ends by the game, and refused there by the service, is
// exactly what Unicode calls white space.
TEST(AliasWhiteSpace, WhatIsTrimmedIsUnicodeWhiteSpace) {
    for (UChar32 c = 0; c <= 0x10ffff; ++c) {
        if (U_IS_SURROGATE(c)) continue;
        char bytes[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, c);
        const std::string alone(bytes, static_cast<std::size_t>(length));
        ASSERT_EQ(platform::withoutWhiteSpaceAround(alone).empty(), static_cast<bool>(u_isUWhiteSpace(c))) << std::hex << c;
    }
}

// A new alias with white space at either end is refused, whatever the width of that space (the
// game sends it without); for the characters other rules refuse, with their reason. Inside an
// alias, the spaces the rules let stand stay as sent.
TEST_F(ServiceTest, WhiteSpaceOfAnyWidthAtANewAliasEndsIsRefused) {
    start();
    const char* spaces[] = {"\t", "\n", "\v", "\f", "\r", " ", "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001",
                            "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009",
                            "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};
    for (const std::string space : spaces) {
        for (const std::string& alias : {space + "Mia", "Mia" + space}) {
            const auto why = net::aliasProblem(alias);
            expectSignIn(connect()->signIn(alias), alias,
                         why ? net::aliasProblemText(*why) : "cannot begin or end with white space");
        }
    }
    const char* inside[] = {" ", "\u00a0", "\u2003", "\u2009", "\u202f", "\u205f", "\u3000"};
    for (std::size_t i = 0; i < std::size(inside); ++i) {
        const std::string alias = std::string("Ana") + inside[i] + static_cast<char>('a' + i);
        const json reply = connect()->signIn(alias);
        ASSERT_TRUE(reply.value("ok", false)) << alias << ": " << reply.dump();
        EXPECT_EQ(reply["alias"], alias);
    }
}

// A player an earlier release stored with white space at its alias's ends signs in under it
// with its own key, unchanged, and may take it without; no other key takes it.
TEST_F(ServiceTest, AStoredAliasWithWhiteSpaceAtItsEndsStays) {
    start();
    const auto mia = *net::generateKeyPair();
    const std::string id = connect()->signIn("Mia", mia)["id"];
    service_.reset();
    const std::string stored = "\u3000Mia\u3000";
    ASSERT_TRUE(servertest::write(dir_.file("network.db"),
                                  ("UPDATE players SET alias = '" + stored + "' WHERE alias = 'Mia';").c_str()));
    start();
    for (int i = 0; i < 2; ++i) {
        const json reply = connect()->signIn(stored, mia);
        ASSERT_TRUE(reply.value("ok", false)) << reply.dump();
        EXPECT_EQ(reply["id"], id);
        EXPECT_EQ(reply["alias"], stored);
    }
    EXPECT_EQ(connect()->signIn(stored)["reason"], "bad-alias");
    EXPECT_EQ(connect()->signIn("Mia")["reason"], "alias-taken");
    const json trimmed = connect()->signIn("Mia", mia);
    EXPECT_EQ(trimmed["alias"], "Mia") << trimmed.dump();
    EXPECT_EQ(connect()->signIn(stored, mia)["reason"], "bad-alias");
}
