// A whole won game through the headless driver's script, read back from its JSON dump.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "SceneFixture.h"
#include "platform/core/SceneRegistry.h"
#include "platform/headless/Headless.h"

namespace {

using namespace scenetest;

class Script : public DataFolderTest {};

TEST_F(Script, WonGameDumpShowsBoardWatchAndOutlines) {
    Base(480, 320);
    scene::registerGameScenes();
    // 480 x 320: columns 40 points wide, board from y 94.4 to 374.4.
    std::ostringstream script;
    script << "frames 1\nwait 6.1\n";  // the first round's wait and countdown
    for (int c : {1, 2, 1, 2, 1, 2, 1}) {
        const double x = (c == 1 ? 0.625 : 1.75) * 40;
        script << "tap " << x << " 234\nwait 1.5\n";
    }
    script << "dump\n";
    platform::AppOptions options;
    options.headless = true;
    options.dataDir = dossier.string();
    options.size = {320, 480};
    options.scene = "JeuDouble";
    std::istringstream entree(script.str());
    std::ostringstream sortie, erreurs;
    ASSERT_EQ(platform::runHeadlessScript(options, entree, sortie, erreurs), 0) << erreurs.str();
    const auto d = nlohmann::json::parse(sortie.str());
    const auto& f = d["fields"];
    EXPECT_EQ(f["board"], "1111/222/////");
    EXPECT_EQ(f["CombinaisonVerticale"], 4);
    EXPECT_EQ(f["EtatChute"], 2);  // a round's last fall keeps its watch state until the reset
    EXPECT_EQ(f["CodeContact"], 13);
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(f["ColonneChoisie" + std::to_string(n)], 0);
    EXPECT_NEAR(f["ShapeVertical.x1"].get<double>(), 26.8 + 0.0, 1e-3);
    EXPECT_NEAR(f["ShapeVertical.y1"].get<double>(), 130.24, 1e-3);
    EXPECT_NEAR(f["ShapeVertical.y2"].get<double>(), 262.4, 1e-3);
    int fins = 0;
    for (const auto& e : d["events"]) fins += e == "timer:FinChute";
    EXPECT_EQ(fins, 7);
    bool contour = false;
    for (const auto& n : d["nodes"])
        if (n["name"] == "ShapeVertical") contour = n["alpha"] == 1.0 && n["kind"] == "shape";
    EXPECT_TRUE(contour);
}

}  // namespace
