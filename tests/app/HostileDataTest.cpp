// Damaged or hostile files in the data folder: the game still starts and shows its menu,
// runs on defaults where it must, and leaves files that are not its own as they are.
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "AppFixture.h"
#include "platform/system/LocalNotifications.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// Opens the file with SQLite, which makes the file when it is missing, and runs the statements in
// one call. A failed open ends the helper early, and a failed statement is reported with its text.
void sql(const fs::path& file, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << text;
    sqlite3_close(db);
}

// Reads the whole file as raw bytes, so a byte-for-byte comparison before and after the second
// start shows any write.
std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One damaged or hostile state of the data folder, named for the report and the test's name.
struct Hostile {
    const char* name;
    std::function<void(const fs::path& dir)> make;  // run after a first start made the database
};

// Lets the test report show the case's name instead of its bytes.
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class HostileData : public AppTest, public ::testing::WithParamInterface<Hostile> {};

// The first start lays down the database and the default files, the case then damages them, and
// the second start is the one under test. Its stderr is captured so the test can bound how much it
// says.
TEST_P(HostileData, TheGameStartsAndShowsTheMenu) {
    const Hostile& c = GetParam();
    platform::setPreferredLanguages({"en-US"});
    start();
    const fs::path dir = dir_;
    c.make(dir);
    // Only the link case makes this file, so its bytes are taken before the second start and
    // compared after it.
    const std::string foreign = fs::exists(dir / "other.sqlite") ? bytes(dir / "other.sqlite") : "";

    testing::internal::CaptureStderr();
    start();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(menu().className(), "Menu");
    EXPECT_EQ(menu().LabelJoueur1->text(), "1 Player");
    const auto reminders = platform::LocalNotifications::scheduled();
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0].body, "Do YoU WaNt To PlAy ?");  // the built-in text 68 when need be
    // A damaged file may be reported, but at most two lines are allowed on stderr.
    EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 2) << said;
    if (!foreign.empty()) {
        EXPECT_EQ(bytes(dir / "other.sqlite"), foreign);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileData,
    ::testing::Values(
        Hostile{"Text68NotUtf8",
                [](const fs::path& d) {
                    // Puts raw bytes cast to text into text 68 of row 1, which the reminder's body
                    // is read from.
                    sql(d / "JeuXalvor100.db",
                        "update Texte set Texte68 = cast(x'446f20ff' as text) where ID = 1");
                }},
        Hostile{"NotificationsNested100000Deep",
                [](const fs::path& d) {
                    // 100000 opening brackets, then as many closing ones, so a reader that
                    // recurses once per level would run out of stack.
                    std::ofstream(d / "notifications.json")
                        << "{\"notifications\":" << std::string(100000, '[') << std::string(100000, ']') << "}";
                }},
        Hostile{"NotificationsFifo",
                [](const fs::path& d) {
                    // The old file goes first because mkfifo fails on an existing path. A reader
                    // that opened the FIFO would block waiting for a writer.
                    fs::remove(d / "notifications.json");
                    ASSERT_EQ(::mkfifo((d / "notifications.json").c_str(), 0600), 0);
                }},
        Hostile{"NotificationsLinkToDevZero",
                [](const fs::path& d) {
                    // create_symlink fails on an existing path, and /dev/zero never ends, so
                    // reading it whole would not stop.
                    fs::remove(d / "notifications.json");
                    fs::create_symlink("/dev/zero", d / "notifications.json");
                }},
        Hostile{"DatabaseLinkToAnotherProgramsDatabase",
                [](const fs::path& d) {
                    // Another program's database with one row; the game's database is then
                    // replaced by a link to it, and the test requires its bytes to stay unchanged.
                    sql(d / "other.sqlite", "create table Notes (ID integer primary key, Body text); "
                                            "insert into Notes values (1, 'keep me')");
                    fs::remove(d / "JeuXalvor100.db");
                    fs::create_symlink(d / "other.sqlite", d / "JeuXalvor100.db");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
