// The player's key and alias in the data folder: made once, private, never replaced, and
// refused when the file cannot be trusted.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "net/Alias.h"
#include "platform/network/Identity.h"
#include "server/TestPng.h"
#include "platform/system/DataFolder.h"
#include "support/FifoGuard.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::network;

class IdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "xalvor-identity-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        key_ = dir_ + "/" + kKeyFile;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string dir_, key_;
};

TEST_F(IdentityTest, TheKeyIsMadeOncePrivateAndUsedAgain) {
    std::string error;
    const auto first = loadOrCreateKey(dir_, error);
    ASSERT_TRUE(first) << error;
    struct stat st {};
    ASSERT_EQ(::stat(key_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    const auto again = loadOrCreateKey(dir_, error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->publicKey, first->publicKey);
    EXPECT_EQ(fs::directory_iterator(dir_)->path().filename(), kKeyFile);  // no temporary left
}

TEST_F(IdentityTest, AnUntrustworthyKeyFileIsRefusedAndLeftAsItIs) {
    std::optional<testsupport::FifoGuard> fifo;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"readable by others",
         [](const std::string& p) {
             std::string e;
             ASSERT_TRUE(loadOrCreateKey(fs::path(p).parent_path().string(), e));
             ::chmod(p.c_str(), 0644);
         }},
        {"a symbolic link", [](const std::string& p) { fs::create_symlink("/dev/null", p); }},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
        {"a FIFO", [&](const std::string& p) { ASSERT_TRUE(fifo.emplace(p).ok()); }},
        {"too long",
         [](const std::string& p) {
             ASSERT_TRUE(platform::writeFileAtomic(p, std::string(33, 'k')));
             ::chmod(p.c_str(), 0600);
         }},
        {"not a key",
         [](const std::string& p) {
             ASSERT_TRUE(platform::writeFileAtomic(p, "short"));
             ::chmod(p.c_str(), 0600);
         }},
    };
    for (const auto& c : cases) {
        fs::remove_all(key_);
        c.make(key_);
        const auto before = fs::symlink_status(key_).type();
        std::string error;
        EXPECT_FALSE(loadOrCreateKey(dir_, error)) << c.name;
        EXPECT_NE(error.find(kKeyFile), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": " << error;
        EXPECT_FALSE(fifo && fifo->released()) << "the FIFO was waited on";
        EXPECT_EQ(fs::symlink_status(key_).type(), before) << c.name;
    }
}

TEST_F(IdentityTest, TheAliasIsKeptAndCleaned) {
    EXPECT_EQ(storedAlias(dir_), "");
    ASSERT_TRUE(storeAlias(dir_, "Ana Lívia"));
    EXPECT_EQ(storedAlias(dir_), "Ana Lívia");

    EXPECT_EQ(cleanedAlias("  Bo  "), "Bo");
    EXPECT_EQ(cleanedAlias("a\tb"), "a?b");
    EXPECT_EQ(cleanedAlias("   "), "");
    EXPECT_EQ(cleanedAlias("\u00a0Bo Ek\u3000\u2003"), "Bo Ek");
    EXPECT_EQ(cleanedAlias(std::string(63, 'x') + " yz"), std::string(63, 'x'));  // cut after a space
    const std::string cut = cleanedAlias(std::string(63, 'x') + "é");  // é would straddle 64
    EXPECT_EQ(cut, std::string(63, 'x'));
    EXPECT_FALSE(defaultAlias().empty());
}

// The alias file is its first line, as an editor or `echo Ana > player.alias` writes it; a file
// that cannot give an alias is said in one line naming it, never skipped in silence.
TEST_F(IdentityTest, TheAliasFileGivesItsFirstLineOrSaysWhyNot) {
    const std::string file = dir_ + "/" + kAliasFile;
    std::optional<testsupport::FifoGuard> fifo;
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string alias;
        const char* said;  // part of the problem, "" when there is none
    } cases[] = {
        {"missing", [] {}, "", ""},
        {"newline", [&] { platform::writeFileAtomic(file, "Ana\n"); }, "Ana", ""},
        {"CRLF", [&] { platform::writeFileAtomic(file, "Ana Lívia\r\n"); }, "Ana Lívia", ""},
        {"two lines", [&] { platform::writeFileAtomic(file, "Bo\nsecond"); }, "Bo", ""},
        {"byte-order mark", [&] { platform::writeFileAtomic(file, "\xEF\xBB\xBF" "Ana\n"); }, "Ana", ""},
        {"trailing space", [&] { platform::writeFileAtomic(file, "Emil \n"); }, "Emil", ""},
        {"trailing white space, CRLF", [&] { platform::writeFileAtomic(file, "Emil Ek \t \r\n"); }, "Emil Ek", ""},
        {"only spaces", [&] { platform::writeFileAtomic(file, "   \n"); }, "", "(An alias needs at least one character)"},
        {"leading space", [&] { platform::writeFileAtomic(file, " Emil\n"); }, "Emil", ""},
        // White space of any width, as the sign-in field and XALVOR_PLAYER are read.
        {"trailing no-break space", [&] { platform::writeFileAtomic(file, "Mia\u00a0\n"); }, "Mia", ""},
        {"ideographic spaces", [&] { platform::writeFileAtomic(file, "\u3000Mia\u3000"); }, "Mia", ""},
        {"inner white space kept", [&] { platform::writeFileAtomic(file, "\u2003Ana\u00a0Lu\u202f\r\n"); },
         "Ana\u00a0Lu", ""},
        {"64 bytes", [&] { platform::writeFileAtomic(file, std::string(64, 'x') + "\n"); }, std::string(64, 'x'), ""},
        {"65 bytes", [&] { platform::writeFileAtomic(file, std::string(65, 'x')); }, "", "longer than 64 bytes"},
        {"not UTF-8", [&] { platform::writeFileAtomic(file, "Ana\xff\n"); }, "", "is not UTF-8 text"},
        {"empty", [&] { platform::writeFileAtomic(file, "\n"); }, "", "holds no valid alias"},
        {"control character", [&] { platform::writeFileAtomic(file, "A\tna"); }, "",
         "holds no valid alias (An alias cannot hold control characters)"},
        // What the service accepted once is kept, though its rules now refuse it: the service
        // takes it as this key's stored alias, and judges it otherwise.
        {"invisible character", [&] { platform::writeFileAtomic(file, "An\u200Ba"); }, "An\u200Ba", ""},
        {"rare letter", [&] { platform::writeFileAtomic(file, "\uab30lex\n"); }, "\uab30lex", ""},
        {"folder", [&] { fs::create_directory(file); }, "", "is not a regular file"},
        {"FIFO", [&] { ASSERT_TRUE(fifo.emplace(file).ok()); }, "", "is not a regular file"},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, "", "is not a regular file"},
        {"over its cap", [&] { platform::writeFileAtomic(file, "Ana\n" + std::string(kAliasFileCap, 'x')); }, "",
         "is larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file);
        c.make();
        std::string problem = "stale";
        const std::string alias = storedAlias(dir_, &problem);
        EXPECT_EQ(alias, c.alias);
        if (*c.said) {
            EXPECT_NE(problem.find(file + " "), std::string::npos) << problem;
            EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
            EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
        } else {
            EXPECT_EQ(problem, "");
        }
        EXPECT_FALSE(fifo && fifo->released()) << "the FIFO was waited on";
    }
}

TEST_F(IdentityTest, XalvorPlayerPresetsTheAliasOverTheKeptOne) {
    ASSERT_TRUE(storeAlias(dir_, "Kept"));
    std::string error;
    ::setenv("XALVOR_PLAYER", "Preset", 1);
    auto me = localIdentity(dir_, error);
    ::unsetenv("XALVOR_PLAYER");
    ASSERT_TRUE(me) << error;
    EXPECT_EQ(me->alias, "Preset");
    EXPECT_EQ(localIdentity(dir_, error)->alias, "Kept");
}

// A preset alias pasted with white space of any width around it is the alias without it: no
// gap beside it on screen, and the French elision before a vowel; the kept alias is read the
// same way, and its file is left as it was.
TEST_F(IdentityTest, XalvorPlayerIsReadWithoutTheWhiteSpaceAroundIt) {
    ASSERT_TRUE(storeAlias(dir_, "\u3000Mia\u3000"));  // as an earlier release kept it
    std::string error;
    EXPECT_EQ(localIdentity(dir_, error)->alias, "Mia");
    const std::pair<const char*, const char*> cases[] = {
        {"\u3000Mia\u3000", "Mia"}, {"\u00a0Ugo Bo\u2003\t", "Ugo Bo"}, {" Ana\u00a0Lu\u205f", "Ana\u00a0Lu"}};
    for (const auto& [set, read] : cases) {
        SCOPED_TRACE(set);
        ::setenv("XALVOR_PLAYER", set, 1);
        auto me = localIdentity(dir_, error);
        ::unsetenv("XALVOR_PLAYER");
        ASSERT_TRUE(me) << error;
        EXPECT_EQ(me->alias, read);
    }
    EXPECT_EQ(platform::readFile(dir_ + "/" + kAliasFile, kAliasFileCap), "\u3000Mia\u3000");
}

// An invited id pasted with white space around it is the id; what is left inside stays, for
// the game to refuse as no player id.
TEST_F(IdentityTest, XalvorInviteIsReadWithoutTheWhiteSpaceAroundIt) {
    const std::pair<const char*, const char*> cases[] = {
        {" p30741517806d03e4", "p30741517806d03e4"}, {"\tp30741517806d03e4 \r\n", "p30741517806d03e4"},
        {"p3074 1517806d03e4", "p3074 1517806d03e4"}, {" \t ", ""}, {"", ""},
        {"\u00a0p30741517806d03e4\u3000", "p30741517806d03e4"}, {"\u2003\u202f", ""}};
    for (const auto& [set, read] : cases) {
        SCOPED_TRACE(set);
        ::setenv("XALVOR_INVITE", set, 1);
        EXPECT_EQ(inviteRecipient(), read);
    }
    ::unsetenv("XALVOR_INVITE");
    EXPECT_EQ(inviteRecipient(), "");
}

// The kept alias is sent as it is even where the rules now refuse it (the service accepted it,
// and takes it as this key's own); a preset equal to it too, while any other preset is judged.
TEST_F(IdentityTest, AKeptAliasTheRulesNowRefuseIsSentAsKept) {
    const std::string kept = "\uab30lex";  // barred alpha, a rare letter now
    ASSERT_TRUE(net::aliasProblem(kept).has_value());
    ASSERT_TRUE(storeAlias(dir_, kept));
    std::string error;
    EXPECT_EQ(localIdentity(dir_, error)->alias, kept);
    const std::pair<std::string, std::string> presets[] = {{kept, kept}, {"K\uab30te", kept}, {"Ana", "Ana"}};
    for (const auto& [preset, alias] : presets) {
        SCOPED_TRACE(preset);
        ::setenv("XALVOR_PLAYER", preset.c_str(), 1);
        testing::internal::CaptureStderr();
        auto me = localIdentity(dir_, error);
        const std::string said = testing::internal::GetCapturedStderr();
        ::unsetenv("XALVOR_PLAYER");
        ASSERT_TRUE(me) << error;
        EXPECT_EQ(me->alias, alias);
        EXPECT_EQ(said.empty(), preset == alias) << said;
    }
}

// A preset that is not a valid name is refused in one line, never stored mangled: by the
// rules of the panel and the service, with their reason, so the service never refuses it
// in silence later.
TEST_F(IdentityTest, AnInvalidXalvorPlayerIsRefusedInOneLine) {
    ASSERT_TRUE(storeAlias(dir_, "Kept"));
    for (const char* bad : {"Ana\xff", "A\tna", "Bo\x7f", "A\u0085na", "Ana\u202E", "A\u200Bna", "An\uFEFFa"}) {
        SCOPED_TRACE(bad);
        std::string error;
        ::setenv("XALVOR_PLAYER", bad, 1);
        testing::internal::CaptureStderr();
        auto me = localIdentity(dir_, error);
        const std::string said = testing::internal::GetCapturedStderr();
        ::unsetenv("XALVOR_PLAYER");
        ASSERT_TRUE(me) << error;
        EXPECT_EQ(me->alias, "Kept");
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(said.rfind("xalvor: XALVOR_PLAYER ", 0), 0u) << said;
        if (const auto why = net::aliasProblem(bad); why && platform::isValidUtf8(bad)) {
            EXPECT_NE(said.find(net::aliasProblemText(*why)), std::string::npos) << said;
        }
    }
}

// One's own photo is refused as the service would refuse it, and is shown at the player
// picture's size whatever its own: enlarged or reduced to 280 pixels on its longer side.
TEST_F(IdentityTest, TheOwnPhotoIsShownAtThePictureSizeOrNotAtAll) {
    using servertest::makePng;
    struct Case {
        const char* name;
        std::string png;
        std::pair<unsigned, unsigned> shown;  // zeros: no photo
        const char* said;
    } cases[] = {
        {"large", makePng(2000, 2000, false), {280, 280}, ""},
        {"small", makePng(96, 96), {280, 280}, ""},
        {"wide", makePng(1200, 300, false), {280, 70}, ""},
        {"too wide", makePng(4097, 1, false), {0, 0}, "too many pixels"},
        {"too many pixels", makePng(2049, 2049, false), {0, 0}, "too many pixels"},
        {"not a PNG", "GIF89a", {0, 0}, "not a PNG image"},
        {"a chunk longer than the file", servertest::pngOfChunks({{"zTXt", "ab"}}, 0x7fffffff), {0, 0},
         "does not decode"},
        {"over the upload size", makePng(300, 300), {0, 0}, "is larger than"},
    };
    const std::string file = dir_ + "/photo.png";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.png;
        ::setenv("XALVOR_PLAYER_PHOTO", file.c_str(), 1);
        std::string error;
        testing::internal::CaptureStderr();
        const auto me = localIdentity(dir_, error);
        const std::string said = testing::internal::GetCapturedStderr();
        ::unsetenv("XALVOR_PLAYER_PHOTO");
        ASSERT_TRUE(me) << error;
        if (c.shown.first) {
            EXPECT_EQ(me->photo, c.png);  // sent as it is: the service makes its own copy
            EXPECT_EQ(servertest::pngSize(me->shownPhoto), c.shown);
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(me->photo, "");
            EXPECT_EQ(me->shownPhoto, "");
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find("XALVOR_PLAYER_PHOTO " + file + ": "), std::string::npos) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
    }
}

}  // namespace
