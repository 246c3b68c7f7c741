/*
 * Drives the headless script runner with scripts held in strings, and reads each line of its
 * output as one JSON dump of the time, scene, alert, events, fields and nodes. Before each test
 * the scene registry is cleared and the demo scene is registered as the first scene, so scenes
 * that one test adds do not reach the next; after each test the frame renderer is reset. The tests
 * cover the script commands and their limits, and the exit status: 0 on success, 1 when a running
 * command or the start fails, and 2 for a refused line or script path. The last test runs the
 * built program from the command line.
 */
#include "platform/core/Renderer.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/View.h"
#include "platform/headless/DemoScene.h"
#include "platform/headless/Headless.h"
#include "platform/system/DataFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using Json = nlohmann::json;

namespace {

// Holds one run's exit status, the parsed dumps in output order, and everything the run wrote to
// the error stream.
struct Outcome {
    int status;
    std::vector<Json> dumps;
    std::string err;
};

class Driver : public ::testing::Test {
protected:
    // Clearing first drops scenes that earlier tests added, such as Plain and Other, so that a
    // test sees only the scenes it registers itself.
    void SetUp() override {
        SceneRegistry::clear();
        DemoScene::registerScene();
        SceneRegistry::setFirstScene("Demo");
    }
    // Without this, a renderer set by one test would stay global for the tests that follow.
    void TearDown() override { setFrameRenderer(nullptr); }

    Outcome run(const std::string& script, AppOptions options = {}) {
        std::istringstream in(script);
        std::ostringstream out, err;
        Outcome r;
        r.status = runHeadlessScript(options, in, out, err);
        r.err = err.str();
        std::istringstream lines(out.str());
        // Every output line must be a JSON document; any other output makes Json::parse throw, and
        // the test fails.
        for (std::string line; std::getline(lines, line);) r.dumps.push_back(Json::parse(line));
        return r;
    }
};

TEST_F(Driver, RunsAScriptAndDumpsTheState) {
    // Text after # and whole comment lines are skipped, and each dump carries only the events
    // since the previous dump.
    Outcome r = run(R"(# a comment line
dump
tap 100 200   # a tap counts on the demo scene
wait 0.5
dump
frame 0.25
frames 3
dump
quit
dump
)");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);  // nothing after quit

    const Json& first = r.dumps[0];
    EXPECT_EQ(first["t"], 0.0);
    EXPECT_EQ(first["scene"], "Demo");
    EXPECT_EQ(first["alert"], nullptr);
    EXPECT_EQ(first["events"], Json::array());
    EXPECT_EQ(first["fields"]["taps"], 0);
    ASSERT_EQ(first["nodes"].size(), 3u);
    const Json& ring = first["nodes"][0];  // z -1: drawn first
    EXPECT_EQ(ring["name"], "Ring");
    EXPECT_EQ(ring["kind"], "shape");
    EXPECT_EQ(ring["lineWidth"], 3.0);
    const Json& title = first["nodes"][2];
    EXPECT_EQ(title["kind"], "label");
    EXPECT_EQ(title["text"], "Xalvor");
    EXPECT_EQ(title["font"], "Copperplate-Bold");
    EXPECT_EQ(title["fontSize"], 24.0);
    // Every node carries its position, depth, scale, alpha and hidden keys, and only image nodes
    // such as the middle one carry image.
    for (const char* key : {"x", "y", "z", "scale", "alpha", "hidden"}) EXPECT_TRUE(title.contains(key)) << key;
    EXPECT_FALSE(title.contains("image"));
    EXPECT_TRUE(first["nodes"][1].contains("image"));

    const Json& second = r.dumps[1];
    EXPECT_DOUBLE_EQ((second["t"].template get<double>()), 1.0 / 60 + 0.5);  // the tap's frame, then 30 frames
    EXPECT_EQ(second["fields"]["taps"], 1);
    EXPECT_EQ(second["fields"]["lastX"], 100.0);
    EXPECT_EQ(second["events"], (Json{"posted:DemoTap", "sound:Chute", "timer:DemoTimer"}));

    // frame 0.25 adds one frame of 0.25 s and frames 3 adds three frames of 1/60 s, 0.05 s in all.
    EXPECT_DOUBLE_EQ((r.dumps[2]["t"].template get<double>()), 1.0 / 60 + 0.75 + 0.05);
    EXPECT_EQ(r.dumps[2]["events"], Json::array());  // taken by the previous dump
}

TEST_F(Driver, AnswersAlertsAndEndsTransitionsOnTheNewScene) {
    // The tap at 10,660 opens the demo's alert, and alert 1 picks its second button, Yes, whose
    // answer brings in a new scene behind a transition.
    Outcome r = run("tap 10 660\ndump\nalert 1\nwait 0.5\ndump\nwait 0.5\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["alert"], (Json{{"title", "Demo"}, {"message", "Start again?"}, {"buttons", {"No", "Yes"}}}));
    EXPECT_EQ(r.dumps[1]["alert"], nullptr);
    EXPECT_EQ(r.dumps[1]["fields"]["frames"], 0);  // the new scene waits for its doors
    EXPECT_EQ(r.dumps[2]["fields"]["frames"], 1);  // and starts when they have closed
}

TEST_F(Driver, TypesTextAndKeysIntoTheFocusedField) {
    // The three spaces arrive as one, backspace drops the last a, enter shows as <enter>, and the
    // text after # is a comment, so only x is typed.
    Outcome r = run("type Ana   Lívia\nkey backspace\nkey enter\ntype x # not typed\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["fields"]["typed"], "Ana Lívi<enter>x");
}

// Typing and keys need an open text field, as answering needs an open alert: on a scene
// without one, under an alert or during a transition, the line fails instead of being lost.
TEST_F(Driver, TypingWithNoTextFieldOpenStopsTheScript) {
    // Plain is a bare Scene with no text field, for the cases that must fail.
    SceneRegistry::add("Plain", [](Size s) { return std::make_shared<Scene>(s); });
    AppOptions plain;
    plain.scene = "Plain";
    struct Case {
        std::string script;
        AppOptions options;
        std::string error;
    } cases[] = {
        {"dump\ntype Ana\n", plain, "line 2: no text field is open"},
        {"key enter\n", plain, "line 1: no text field is open"},
        {"key tab\n", plain, "line 1: unknown key \"tab\" (enter, backspace, escape)"},
        {"tap 10 660\ntype Ana\n", {}, "line 2: no text field is open"},         // under the alert
        {"tap 10 660\nkey backspace\n", {}, "line 2: no text field is open"},
        {"tap 10 660\nalert 1\nkey escape\n", {}, "line 3: no text field is open"},  // doors closing
    };
    // Each refused line ends the run with status 2 and a single error line that names it; the
    // driver knows only the keys enter, backspace and escape.
    for (const Case& c : cases) {
        Outcome r = run(c.script, c.options);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_EQ(r.err, c.error + "\n") << c.script;
    }
    // After the alert's Yes and one second of game time, the field of the new Demo scene takes the
    // text.
    Outcome r = run("tap 10 660\nalert 1\nwait 1\ntype Ana\ndump\n");  // the new scene's field
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["fields"]["typed"], "Ana");
}

TEST_F(Driver, MalformedLinesStopWithTheirLineNumber) {
    struct Case {
        std::string script;
        std::string error;
    } cases[] = {
        {"jump 3\n", "line 1: unknown command \"jump\""},
        {"dump\n\n# c\nwait\n", "line 4: usage: wait SECONDS"},
        {"wait abc\n", "line 1: the time must be a number, got \"abc\""},
        {"wait -1\n", "line 1: the time must not be negative"},
        {"frames 2.5\n", "line 1: the frame count must be a whole number, got \"2.5\""},
        {"tap 1\n", "line 1: usage: tap X Y"},
        {"down 1 2 3\n", "line 1: usage: down X Y"},
        {"alert 0\n", "line 1: no alert is open"},
        {"tap 10 660\nalert 2\n", "line 2: the alert has no button 2 (it has 2)"},
        {"dump extra\n", "line 1: usage: dump"},
        {"until taps 1\n", "line 1: usage: until FIELD VALUE SECONDS"},
        {"until taps 1 -1\n", "line 1: the time-out must not be negative"},
        {"await taps 1\n", "line 1: usage: await FIELD VALUE SECONDS"},
        {"await taps 1 1e300\n", "line 1: the time-out must be at most 86400 seconds (a day of game time), got \"1e300\""},
        {"until taps 1 1e300\n", "line 1: the time-out must be at most 86400 seconds (a day of game time), got \"1e300\""},
        {"type\n", "line 1: usage: type TEXT"},
        {"key tab\n", "line 1: unknown key \"tab\" (enter, backspace, escape)"},
        // Numbers beyond a day of game time, or not finite, never run (nor overflow).
        {"wait 1e300\n", "line 1: the time must be at most 86400 seconds (a day of game time), got \"1e300\""},
        {"wait 9.3e18\n", "line 1: the time must be at most 86400 seconds (a day of game time), got \"9.3e18\""},
        {"wait 1e9\n", "line 1: the time must be at most 86400 seconds (a day of game time), got \"1e9\""},
        {"wait nan\n", "line 1: the time must be a number, got \"nan\""},
        {"wait -inf\n", "line 1: the time must be a number, got \"-inf\""},
        {"frame 1e12\nframe 1e12\nframe 1e12\n",
         "line 1: the frame length must be at most 86400 seconds (a day of game time), got \"1e12\""},
        {"frame inf\n", "line 1: the frame length must be a number, got \"inf\""},
        {"frames 5184001\n", "line 1: the frame count must be at most 5184000 (a day of game time), got \"5184001\""},
        {"frames 1e12\n", "line 1: the frame count must be a whole number, got \"1e12\""},
        {"frames 99999999999999999999\n", "line 1: the frame count must be a whole number, got \"99999999999999999999\""},
        {"tap 1e300 5\n", "line 1: X must lie within a million points of the origin, got \"1e300\""},
        {"dump\n" + std::string(9000, '\0'), "line 2: the line is longer than 8192 characters"},
        {[] {
             // Each line adds one day of 86400 s, and the total passes a year at the 366th line,
             // which is the line refused.
             std::string year;
             for (int i = 0; i < 366; ++i) year += "frame 86400\n";
             return year;
         }(),
         "line 366: the script's game time would pass a year"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.script);
        // Only the first 40 characters name the script on failure, because some of these scripts
        // run to thousands of characters.
        EXPECT_EQ(r.status, 2) << c.script.substr(0, 40);
        EXPECT_EQ(r.err, c.error + "\n") << c.script.substr(0, 40);
    }
}

TEST_F(Driver, AScriptPathMustNameARegularFile) {
    // mkdtemp makes a fresh folder to hold the FIFO and the missing path.
    std::string pattern = (std::filesystem::temp_directory_path() / "xalvor-script-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string path, problem;
    } cases[] = {
        {dir.string(), "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {(dir / "fifo").string(), "is not a regular file"},
        {(dir / "missing").string(), "no such file"},
    };
    // /dev/zero never ends and opening a FIFO with no writer blocks, so both are refused like the
    // directory; a missing path gets its own reason. Each case exits 2 and prints nothing on
    // stdout.
    for (const Case& c : cases) {
        AppOptions o;
        o.script = c.path;
        std::ostringstream out, err;
        EXPECT_EQ(runHeadless(o, out, err), 2) << c.path;
        EXPECT_EQ(err.str(), "xalvor: cannot read the script " + c.path + ": " + c.problem + "\n");
        EXPECT_EQ(out.str(), "");
    }
    std::filesystem::remove_all(dir);
}

// `until` runs frames until a field, the scene or the open alert reads a value, and leaves
// the events to the next dump; past its real-time limit it stops the script.
TEST_F(Driver, UntilRunsFramesUntilTheDumpShowsAValue) {
    // A value may list alternatives split by |, so 7|9 stops at the first frame count of 7; until
    // alert Demo matches the title of the open alert.
    Outcome r = run("until frames 5 2\ndump\ntap 10 660\nuntil alert Demo 2\n"
                    "until frames 7|9 2\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["fields"]["frames"], 5);
    EXPECT_EQ(r.dumps[1]["scene"], "Demo");
    EXPECT_EQ(r.dumps[1]["fields"]["frames"], 7);
    EXPECT_EQ(r.dumps[1]["alert"]["title"], "Demo");

    // When the limit passes first, the run stops with status 1 and the dump after it is never
    // printed.
    r = run("tap 1 1\nuntil taps 2 0.05\ndump\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.dumps.empty());
    EXPECT_EQ(r.err, "line 2: until: taps is 1, not 2, after 0.05 s\n");
}

// `await` waits as `until` does, but its frames keep to the wall clock: 30 frames take at
// least half a second of real time, however fast the machine.
TEST_F(Driver, AwaitKeepsTheGamesClockAtTheWallClocksPace) {
    const auto start = std::chrono::steady_clock::now();
    Outcome r = run("await frames 30 60\ndump\n");
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_EQ(r.dumps[0]["fields"]["frames"], 30);
    // Thirty frames at 60 per second take half a second, so a faster run would mean the frames did
    // not keep to the wall clock.
    EXPECT_GE(took, 0.5);

    r = run("tap 1 1\nawait taps 2 0.05\ndump\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.dumps.empty());
    EXPECT_EQ(r.err, "line 2: await: taps is 1, not 2, after 0.05 s\n");
}

TEST_F(Driver, ScreenshotsNeedARenderer) {
    // With no renderer set, screenshot fails as a running command with status 1, and the script
    // ends there.
    Outcome r = run("screenshot shot.png\ndump\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("line 1: screenshot: no renderer"), std::string::npos) << r.err;
    EXPECT_TRUE(r.dumps.empty());

    struct Fake : FrameRenderer {
        std::string file;
        // The fake records the path it receives and fails only when there is no scene, so the test
        // sees the script's relative path arrive unchanged.
        bool renderToPng(View& v, const std::string& f, std::string& error) override {
            file = f;
            if (!v.scene()) return error = "no scene", false;
            return true;
        }
    };
    auto fake = std::make_shared<Fake>();
    setFrameRenderer(fake);
    r = run("screenshot out/shot.png\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fake->file, "out/shot.png");
}

TEST_F(Driver, SceneOptionSizeAndUnknownScenes) {
    struct Other : Scene {
        using Scene::Scene;
        std::string className() const override { return "Other"; }
        // Whatever dumpFields writes appears under fields: a double, a text and a list of ints. A
        // width of 320.5 shows that the size passes through without rounding.
        void dumpFields(FieldWriter& w) const override {
            w.field("width", size().width);
            w.text("board", "12//1111////");
            w.ints("ColonneChoisie", {0, 1, 0});
        }
    };
    SceneRegistry::add("Other", [](Size s) { return std::make_shared<Other>(s); });
    AppOptions o;
    o.scene = "Other";
    o.size = {320.5, 480};
    Outcome r = run("dump\n", o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dumps[0]["scene"], "Other");
    EXPECT_EQ(r.dumps[0]["fields"], (Json{{"width", 320.5}, {"board", "12//1111////"}, {"ColonneChoisie", {0, 1, 0}}}));

    // Nope is not registered, so the run fails with status 1 and lists the known names, here Demo
    // and Other only.
    o.scene = "Nope";
    r = run("dump\n", o);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("unknown scene \"Nope\" (known: Demo, Other)"), std::string::npos) << r.err;
}

TEST_F(Driver, WithoutDataFolderEveryRunGetsAFreshTemporaryOne) {
    std::string seen;
    // The start hook runs during the run, while the temporary data folder still exists, and keeps
    // that folder's path for the checks below.
    setStartHook([&](View&, const AppOptions&) { seen = dataFolder(); });
    run("quit\n");
    setStartHook(nullptr);
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.find("xalvor-headless-"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(seen));  // removed after the run
}

TEST(Program, RunsHeadlessFromTheCommandLine) {
    // --size 320x480 sets the scene's size and --script reads the file written below; the tap and
    // one second of game time run before the single dump.
    const char* bin = "bin/xalvor";  // tests run in the build folder
    if (!std::filesystem::exists(bin)) GTEST_SKIP() << "bin/xalvor not built";
    std::string script = (std::filesystem::temp_directory_path() / "xalvor-e2e.script").string();
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("tap 50 50\nwait 1\ndump\n", f);
        std::fclose(f);
    }
    std::string cmd = std::string(bin) + " --headless --scene Demo --size 320x480 --seed 3 --script " + script;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int status = ::pclose(p);
    std::remove(script.c_str());
    EXPECT_EQ(status, 0);
    Json d = Json::parse(out);
    EXPECT_EQ(d["fields"]["taps"], 1);
    EXPECT_EQ(d["nodes"][0]["x"], 160.0);  // centred in the asked size
}

}  // namespace
