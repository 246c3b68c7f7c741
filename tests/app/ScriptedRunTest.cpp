// Whole runs of the program's headless driver from a fresh data folder, read back from the dump.
#include <nlohmann/json.hpp>

#include <sstream>

#include "AppFixture.h"
#include "app/menu/MenuLayout.h"
#include "app/Start.h"
#include "platform/headless/Headless.h"

namespace apptest {
namespace {

// Drives the real application through the headless script runner, against the fixture's data
// folder, instead of calling the menu directly.
class ScriptedRun : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The application is installed only after the fixture has prepared the data folder.
        app::installApplication();
    }
    void TearDown() override {
        app::terminateApplication();
        // The start hook is cleared so that the next test's run does not call into this one's.
        platform::setStartHook(nullptr);
        AppTest::TearDown();
    }

    /// Runs `script` and returns its dumps.
    std::vector<nlohmann::json> run(const std::string& script, std::vector<std::string> langs) {
        platform::AppOptions options;
        options.headless = true;
        options.dataDir = dir_;
        options.languages = std::move(langs);
        std::istringstream in(script);
        std::ostringstream out, err;
        // The runner must exit with 0; on failure its stderr is printed.
        EXPECT_EQ(platform::runHeadlessScript(options, in, out, err), 0) << err.str();
        std::vector<nlohmann::json> dumps;
        std::istringstream lines(out.str());
        // Each output line holds one JSON dump, so the number of dumps equals the number of "dump"
        // commands.
        for (std::string line; std::getline(lines, line);) dumps.push_back(nlohmann::json::parse(line));
        return dumps;
    }

    /// "tap X Y" at grid point (c, r) of a 375 x 667 menu.
    static std::string tapAt(double c, double r) {
        // Uses the same 667 x 375 size the headless run reports, so a grid point maps to the pixel
        // the menu uses.
        const auto m = app::MenuLayout::CalculRelatif(667, 375);
        std::ostringstream s;
        // One frame is run after each tap so that the tap is handled before the next command.
        s << "tap " << m.x(c) << ' ' << m.y(r) << "\nframes 1\n";
        return s.str();
    }

    // Returns the first dumped node with that name, or a null JSON value.
    static nlohmann::json node(const nlohmann::json& dump, const std::string& name) {
        for (const auto& n : dump["nodes"])
            if (n["name"] == name) return n;
        return nullptr;
    }
};

TEST_F(ScriptedRun, FirstStartShowsTheMenuInThePreferredLanguage) {
    // The preferred language es-ES gives Langage 3 on a first start.
    const auto dumps = run("frames 1\ndump\n", {"es-ES"});
    ASSERT_EQ(dumps.size(), 1u);
    const auto& d = dumps[0];
    EXPECT_EQ(d["scene"], "Menu");
    EXPECT_EQ(d["fields"]["Langage"], 3);
    EXPECT_EQ(d["fields"]["Longueur"], 667);
    EXPECT_EQ(d["fields"]["Largeur"], 375);
    const store::Textes es = base().Texte(3);
    EXPECT_EQ(node(d, "LabelTitre1")["text"], es(1));
    EXPECT_EQ(node(d, "LabelJoueur2")["text"], es(3));
    // A first start also stores the screen size.
    EXPECT_EQ(base().Dimension({}), (store::Dimensions{667, 375}));
}

TEST_F(ScriptedRun, SettingsTapsAreStoredAndSurviveARestart) {
    // In order: open the settings, sound off, red token, level 2, open the language grid, German,
    // OK.
    const std::string script = tapAt(2.75, 4.5) + tapAt(5.5, 26) + tapAt(5.5, 21) +
                               tapAt(16.5, 21) + tapAt(16.5, 26) + tapAt(9, 25) + tapAt(11, 10) +
                               "dump\n";
    const auto dumps = run(script, {"en-US"});
    ASSERT_EQ(dumps.size(), 1u);
    const auto& f = dumps[0]["fields"];
    EXPECT_EQ(f["EcranMenu"], 1);
    EXPECT_EQ(f["Son"], 0);
    EXPECT_EQ(f["Jeton"], 2);
    EXPECT_EQ(f["Difficulte"], 2);
    EXPECT_EQ(f["Langage"], 4);
    EXPECT_EQ(base().Parametre(), (store::Parametres{0, 2, 4, 0, 0, 2, 1, 1}));

    // The next start (without --lang, which would choose the run's language) reads the stored
    // settings: German texts.
    const auto again = run("dump\n", {});
    EXPECT_EQ(node(again[0], "LabelTitre1")["text"], base().Texte(4)(1));
    EXPECT_EQ(again[0]["fields"]["Langage"], 4);
}

TEST_F(ScriptedRun, OnlineWithoutNetworkShowsTheAlertThenReleasesTheButton) {
    // Taps the online button with no network; "alert 0" and one frame then close the alert, so the
    // second dump has none.
    const auto dumps = run(tapAt(11, 12) + "dump\nalert 0\nframes 1\ndump\n", {"en-US"});
    ASSERT_EQ(dumps.size(), 2u);
    const store::Textes en = base().Texte(1);
    ASSERT_TRUE(dumps[0]["alert"].is_object());
    EXPECT_EQ(dumps[0]["alert"]["title"], en(73));
    EXPECT_EQ(dumps[0]["alert"]["message"], en(74));
    // The online button is shown released again, and the online state stays 0.
    EXPECT_EQ(node(dumps[0], "BoutonJoueurOnLine")["image"], "Bouton1.png");
    EXPECT_EQ(dumps[0]["fields"]["EtatOnline"], 0);
    EXPECT_TRUE(dumps[1]["alert"].is_null());
}

}  // namespace
}  // namespace apptest
