// What the service keeps in network.db: leaderboards and achievements across restarts, no
// state made by reads, foreign files left alone, the old network.json imported once.

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "Db.h"
#include "ServiceFixture.h"
#include "TestPng.h"
#include "server/Photo.h"

using namespace servertest;

namespace {

// Reads the whole file as raw bytes, so a missing or unreadable path yields an empty string rather
// than an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates or truncates the file and writes exactly these bytes, with no newline added; a failed
// open is not reported.
void spit(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The read used throughout: one board's scores, whose reply carries the list under "scores" and
// the asking player's own entry under "local".
const json kBoard{{"op", "scores"}, {"board", "grp.classement"}};

}  // namespace

// Ana reports 57 and then 12, Bo reports 80, and Ana reports an achievement at 100 and then at 50;
// after a second start over the same folder, 57 and 100 must be kept and Bo must rank first.
TEST_F(ServiceTest, LeaderboardAndAchievementsSurviveARestartBestFirst) {
    start();
    // One key pair serves both sign-ins, so the second run knows Ana as the player whose rows were
    // stored.
    const auto anaKey = net::generateKeyPair();
    {
        // The inner scope closes both connections before the service is started again.
        auto a = connect();
        ASSERT_TRUE(a->signIn("Ana", anaKey).value("ok", false));
        auto b = player("Bo");
        EXPECT_TRUE(a->ask({{"op", "report"}, {"board", "grp.classement"}, {"value", 57}}).value("ok", false));
        EXPECT_TRUE(a->ask({{"op", "report"}, {"board", "grp.classement"}, {"value", 12}}).value("ok", false));
        EXPECT_TRUE(b->ask({{"op", "report"}, {"board", "grp.classement"}, {"value", 80}}).value("ok", false));
        EXPECT_TRUE(a->ask({{"op", "achieve"}, {"id", "grp.online1"}, {"percent", 100}}).value("ok", false));
        EXPECT_TRUE(a->ask({{"op", "achieve"}, {"id", "grp.online1"}, {"percent", 50}}).value("ok", false));
    }
    start();
    auto a = connect();
    ASSERT_TRUE(a->signIn("Ana", anaKey).value("ok", false));
    const json read = a->ask(kBoard);
    // There are two entries, not three, because each player keeps one score per board.
    ASSERT_EQ(read["scores"].size(), 2u);
    EXPECT_EQ(read["scores"][0]["alias"], "Bo");
    EXPECT_EQ(read["scores"][0]["rank"], 1);
    EXPECT_EQ(read["scores"][1]["value"], 57);  // the best stays
    // Ana's own entry ranks 2, behind Bo's 80.
    EXPECT_EQ(read["local"]["rank"], 2);
    // The percent comes back as the number 100.0, not 50, and only one achievement is listed.
    EXPECT_EQ(a->ask({{"op", "achievements"}})["achievements"],
              json::parse(R"([{"id":"grp.online1","percent":100.0}])"));
}

// Each kind of read is repeated five times by a player who has no data, and none of them may add a
// row.
TEST_F(ServiceTest, ReadsCreateNoState) {
    start();
    auto a = player("Ana");
    for (int i = 0; i < 5; ++i) {
        const json read = a->ask(kBoard);
        EXPECT_TRUE(read["scores"].empty());
        EXPECT_TRUE(read["local"].is_null());
        EXPECT_TRUE(a->ask({{"op", "achievements"}})["achievements"].empty());
        // An id that is not known is refused with reason "unknown" instead of creating a player.
        EXPECT_EQ(a->ask({{"op", "players"}, {"ids", {"p0123456789abcdef"}}})["reason"], "unknown");
    }
    // The service is destroyed before the file is queried, so its storage work is finished when
    // the counts are read.
    service_.reset();
    const std::string db = dir_.file("network.db");
    EXPECT_EQ(count(db, "SELECT count(*) FROM scores"), 0);
    EXPECT_EQ(count(db, "SELECT count(*) FROM achievements"), 0);
    // The single players row is Ana's own, made when she signed in.
    EXPECT_EQ(count(db, "SELECT count(*) FROM players"), 1);
}

// Each case puts something that is not the service's database at network.db; the start must fail,
// name the file in its error, keep any bytes unchanged and create nothing beside it.
TEST_F(ServiceTest, AFileThatIsNotTheServicesDatabaseIsLeftUntouched) {
    const std::string db = dir_.file("network.db");
    // Writes through SQL directly, as another program would, so the result is a real SQLite file
    // without the service's tables or mark.
    auto otherProgram = [&](const char* sql) { write(db, sql); };
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"text file", [&] { spit(db, "notes of another program\n"); }},
        {"another program's tables", [&] { otherProgram("CREATE TABLE mail (id INTEGER); INSERT INTO mail VALUES (1);"); }},
        {"another program's mark", [&] { otherProgram("PRAGMA application_id = 42;"); }},
        {"a folder", [&] { std::filesystem::create_directory(db); }},
        {"a FIFO", [&] { ::mkfifo(db.c_str(), 0600); }},
    };
    for (const auto& c : cases) {
        // remove_all clears what the previous case left, a folder included.
        std::filesystem::remove_all(db);
        c.make();
        // Only a regular file is compared byte for byte; a folder has no bytes, and opening a FIFO
        // for reading would block with no writer.
        const bool regular = std::filesystem::is_regular_file(db);
        const std::string before = regular ? slurp(db) : "";
        // A local Service is used instead of the fixture's, so the failed start and its error
        // string are seen directly.
        server::Service service(options_);
        std::string error;
        EXPECT_FALSE(service.start(error)) << c.name;
        EXPECT_NE(error.find("network.db"), std::string::npos) << c.name << ": " << error;
        if (regular) {
            EXPECT_EQ(slurp(db), before) << c.name;
        }
        // Nothing beside it but the service's lock file: no journal, no log.
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path)) {
            const auto name = entry.path().filename();
            EXPECT_TRUE(name == "network.db" || name == "network.lock") << c.name << ": " << name;
        }
    }
}

// Among the old scores only Ana's 57 is importable: -5 and 99999999999 are out of range and
// grp.junk is not a known board; among the achievements only grp.online1 at 100 is, since
// grp.bogus is unknown and 250 is out of range.
TEST_F(ServiceTest, OldStateFileIsImportedOnceAndLeftInPlace) {
    const std::string old = R"({"boards":{"grp.classement":{"ana":{"alias":"Ana","value":57},
        "neg":{"alias":"Neg","value":-5},"big":{"alias":"Big","value":99999999999}},
        "grp.junk":{"x":{"alias":"X","value":1}}},
        "achievements":{"ana":{"grp.online1":100,"grp.bogus":100,"grp.online2":250}}})";
    spit(dir_.file("network.json"), old);
    start();
    auto a = player("Bo");
    json read = a->ask(kBoard);
    ASSERT_EQ(read["scores"].size(), 1u);  // out-of-range and unknown entries are skipped
    EXPECT_EQ(read["scores"][0]["alias"], "Ana");
    EXPECT_EQ(read["scores"][0]["value"], 57);
    // The client is dropped before the next start.
    a.reset();
    // A different network.json with a new player; because the import happens once, Zed must not
    // appear.
    spit(dir_.file("network.json"), R"({"boards":{"grp.classement":{"zed":{"alias":"Zed","value":9}}}})");
    start();
    read = player("Cy")->ask(kBoard);
    EXPECT_EQ(read["scores"].size(), 1u);  // not imported a second time
    // The old file stays where it was, so the import happening only once cannot rely on the file
    // being gone.
    EXPECT_TRUE(std::filesystem::exists(dir_.file("network.json")));
    service_.reset();
    // Of the three old achievements, only one row was imported.
    EXPECT_EQ(count(dir_.file("network.db"), "SELECT count(*) FROM achievements"), 1);
}

TEST_F(ServiceTest, DamagedOldStateFilesAreSkippedWithoutHangingTheStart) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // Each case is a way to hang or crash a reader: 100000 nested brackets, a cut-off document,
    // wrong types, a FIFO whose open waits for a writer, and the endless /dev/zero.
    const Case cases[] = {
        {"nested deep", [](const std::string& p) { spit(p, std::string(100000, '[') + std::string(100000, ']')); }},
        {"not JSON", [](const std::string& p) { spit(p, "{\"boards\": "); }},
        {"wrong types", [](const std::string& p) { spit(p, R"({"boards":[1,2],"achievements":"x"})"); }},
        {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }},
        {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so no database from the previous case marks the import as
        // already done.
        std::filesystem::remove_all(dir_.path);
        std::filesystem::create_directory(dir_.path);
        c.make(dir_.file("network.json"));
        start();
        EXPECT_TRUE(player("Ana")->ask(kBoard)["scores"].empty()) << c.name;
        // The service is stopped before the next case removes its folder.
        service_.reset();
    }
}

// A file in the first layout, holding one score and two players, must be migrated on start without
// losing rows.
TEST_F(ServiceTest, AFileOfTheFirstLayoutGainsWhatPlayersNeedWithNothingLost) {
    const std::string db = dir_.file("network.db");
    ASSERT_TRUE(writeFirstLayout(db));
    ASSERT_TRUE(write(db, "INSERT INTO scores VALUES ('grp.classement', 'pana', 30)"));
    const auto ana = *net::generateKeyPair();
    const std::string anaPhoto = makePng(600, 600, false);
    // Ana's 600x600 flat photo is valid, so it must be encoded again at kPhotoSide on each side.
    ASSERT_TRUE(write(db, "INSERT INTO players VALUES ('pana', ?1, 'Ana', 'ana', ?2)", {ana.publicKey, anaPhoto}));
    // Bo's photo bytes do not decode as an image, so the rewrite must clear them.
    ASSERT_TRUE(write(db, "INSERT INTO players VALUES ('pbo', ?1, 'Bo', 'bo', ?2)",
                      {std::string(32, 'b'), std::string("\x89PNG\r\n\x1a\n", 8) + "junk"}));
    options_.photos = {1e-6, 0, 1e-6, 0};  // no photo is decoded for a client
    start();
    // Migration has moved the file to user_version 3 by the time start returns.
    EXPECT_EQ(count(db, "PRAGMA user_version"), 3);
    // The photos are encoded again while the service serves; one that does not decode goes.
    EXPECT_TRUE(eventually([&] { return count(db, kOldPhotos) == 0; }, 20s));
    EXPECT_EQ(pngSize(blob(db, "SELECT photo FROM players WHERE id = 'pana'")),
              std::pair(unsigned(server::limits::kPhotoSide), unsigned(server::limits::kPhotoSide)));
    // The photo that did not decode is now NULL.
    EXPECT_EQ(count(db, "SELECT photo IS NULL FROM players WHERE id = 'pbo'"), 1);
    // A player on the leaderboard has played online; its unchanged upload is taken as it is.
    auto a = connect();
    // Ana signs in with her old key and the same photo bytes; the id pana shows that the migrated
    // row is reused.
    const json signIn = a->signIn("Ana", ana, anaPhoto);
    EXPECT_EQ(signIn["id"], "pana");
    EXPECT_TRUE(a->photoReply.value("ok", false)) << a->photoReply;
    EXPECT_EQ(a->ask(kBoard)["local"]["value"], 30);
    // Only pana, who has a score, is marked finished; pbo, who has none, is not.
    EXPECT_EQ(count(db, "SELECT finished FROM players WHERE id = 'pana'"), 1);
    EXPECT_EQ(count(db, "SELECT finished FROM players WHERE id = 'pbo'"), 0);
}
