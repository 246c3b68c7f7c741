// The player's key and alias in the data folder: made once, private, never replaced, and
// refused when the file cannot be trusted.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/network/Identity.h"
#include "platform/system/DataFolder.h"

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
        EXPECT_EQ(fs::symlink_status(key_).type(), before) << c.name;
    }
}

TEST_F(IdentityTest, TheAliasIsKeptAndCleaned) {
    EXPECT_EQ(storedAlias(dir_), "");
    ASSERT_TRUE(storeAlias(dir_, "Ana Lívia"));
    EXPECT_EQ(storedAlias(dir_), "Ana Lívia");
    ASSERT_TRUE(platform::writeFileAtomic(dir_ + "/" + kAliasFile, "bad\nalias"));
    EXPECT_EQ(storedAlias(dir_), "");

    EXPECT_EQ(cleanedAlias("  Bo  "), "Bo");
    EXPECT_EQ(cleanedAlias("a\tb"), "a?b");
    EXPECT_EQ(cleanedAlias("   "), "");
    const std::string cut = cleanedAlias(std::string(63, 'x') + "é");  // é would straddle 64
    EXPECT_EQ(cut, std::string(63, 'x'));
    EXPECT_FALSE(defaultAlias().empty());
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

}  // namespace
