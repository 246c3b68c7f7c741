// Every label of every screen ends inside the view, in all eleven languages, at the smallest
// accepted sizes and at the usual one: read from the headless dump's label frames, measured
// with the window's own fonts. The language grid's backdrop stays inside the view too.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>
#include <set>
#include <sstream>

#include "AppFixture.h"
#include "app/menu/MenuLayout.h"
#include "app/menu/SignInPanel.h"
#include "app/Start.h"
#include "net/Protocol.h"
#include "net/Wire.h"
#include "platform/core/LabelFit.h"
#include "platform/headless/Headless.h"
#include "platform/sdl/FontMeasurer.h"
#include "scene/Scenes.h"

namespace apptest {
namespace {

using Json = nlohmann::json;

// One tag for each row of the text table, 0 to 10.
const char* const kLanguages[] = {"fr-FR", "en-US", "pt-PT", "es-ES", "de-DE", "it-IT",
                                  "en-GB", "pt-BR", "es-MX", "sv-SV", "nl-NL"};
// The squattest and the tallest of the smallest accepted views, and the usual one.
const platform::Size kSizes[] = {{301, 392}, {301, 535}, {375, 667}};

// True when the rectangle lies inside a view of `size` (to rounding).
bool insideView(const platform::Rect& r, platform::Size size) {
    constexpr double e = 1e-6;
    return r.origin.x >= -e && r.origin.y >= -e && r.origin.x + r.size.width <= size.width + e &&
           r.origin.y + r.size.height <= size.height + e;
}

std::string sizeName(platform::Size s) {
    return std::to_string(static_cast<int>(s.width)) + "x" + std::to_string(static_cast<int>(s.height));
}

class LabelsInView : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        scene::registerGameScenes();
        app::installApplication();
        platform::setTextMeasurer(std::make_shared<platform::sdl::FontMeasurer>());
    }
    void TearDown() override {
        platform::setTextMeasurer(nullptr);
        app::terminateApplication();
        platform::setStartHook(nullptr);
        AppTest::TearDown();
    }

    /// The dumps of `script` run headless at `size` in language `lang`, from scene `scene`
    /// ("" for the menu).
    std::vector<Json> run(const std::string& script, const char* lang, platform::Size size,
                          const std::string& scene = "") {
        platform::AppOptions options;
        options.headless = true;
        options.dataDir = dir_;
        options.languages = {lang};
        options.size = size;
        options.sizeGiven = true;
        options.scene = scene;
        std::istringstream in(script);
        std::ostringstream out, err;
        EXPECT_EQ(platform::runHeadlessScript(options, in, out, err), 0) << err.str();
        std::vector<Json> dumps;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) dumps.push_back(Json::parse(line));
        return dumps;
    }

    /// Checks every label of the dumps: each one with text has a frame, and a frame that shows
    /// in the view lies inside it.
    void expectInside(const std::vector<Json>& dumps, platform::Size size, const std::string& what) {
        for (const Json& d : dumps)
            for (const Json& n : d["nodes"]) {
                if (n["kind"] != "label" || n["text"] == "" || n["fontSize"] <= 0) continue;
                const std::string where = what + " " + d["scene"].get<std::string>() + " t=" +
                                          std::to_string(d["t"].get<double>()) + " " +
                                          n["name"].get<std::string>() + " \"" + n["text"].get<std::string>() + "\"";
                if (!n.contains("frame")) {
                    ADD_FAILURE() << where << ": no frame";
                    continue;
                }
                const double x = n["frame"]["x"], y = n["frame"]["y"];
                const double w = n["frame"]["width"], h = n["frame"]["height"];
                if (x >= size.width || y >= size.height || x + w <= 0 || y + h <= 0) continue;  // off screen
                ++checked;
                EXPECT_TRUE(insideView({{x, y}, {w, h}}, size))
                    << where << ": drawn at x " << x << " to " << x + w << ", y " << y << " to " << y + h;
            }
    }

    /// Taps at grid point (c, r) of the menu at `size`, then `frames` frames.
    static std::string tapMenu(platform::Size size, double c, double r, int frames = 1) {
        const auto m = app::MenuLayout::CalculRelatif(static_cast<int>(size.height), static_cast<int>(size.width));
        std::ostringstream s;
        s << "tap " << m.x(c) << ' ' << m.y(r) << "\nframes " << frames << "\ndump\n";
        return s.str();
    }

    /// A script that wins a two-player game by four tokens in the first column, read from the
    /// first frame's dump.
    static std::string winByColumn(const Json& first) {
        double x1 = 0, x2 = 0, y = 0;
        for (const Json& n : first["nodes"]) {
            if (n["name"] == "Ground01") x1 = n["x"];
            if (n["name"] == "Ground02") x2 = n["x"];
            if (n["name"] == "Plateau") y = n["y"];
        }
        std::ostringstream s;
        for (int i = 0; i < 7; ++i) s << "tap " << (i % 2 ? x2 : x1) << ' ' << y << "\nwait 2\n";
        return s.str();
    }

    /// Stores the CPU's strength for the next one-player game.
    void difficulty(int d) {
        store::Parametres p = base().Parametre();
        p.Difficulte = d;
        base().MAJParametre(p);
    }

    int checked = 0;
};

struct Case {
    platform::Size size;
    const char* lang;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.lang << ' ' << sizeName(c.size); }

class EveryScreen : public LabelsInView, public ::testing::WithParamInterface<Case> {};

TEST_P(EveryScreen, HasEveryLabelInsideTheView) {
    const auto [size, lang] = GetParam();
    const std::string what = std::string(lang) + " " + sizeName(size);
    // The menu, its settings (each strength, colour and sound) and its language grid.
    std::string menu = "frames 10\ndump\n" + tapMenu(size, 2.75, 4.5, 10);
    for (int i = 0; i < 4; ++i) menu += tapMenu(size, 16.5, 21);
    menu += tapMenu(size, 5.5, 21) + tapMenu(size, 5.5, 26) + tapMenu(size, 16.5, 26, 10);
    expectInside(run(menu, lang, size), size, what);
    // The two-player game from its countdown to a won round and its replay button.
    const std::vector<Json> start = run("frames 1\ndump\nwait 2.3\ndump\nwait 4.4\ndump\n", lang, size, "JeuDouble");
    expectInside(start, size, what);
    ASSERT_FALSE(start.empty());
    const std::vector<Json> won =
        run("wait 6.7\n" + winByColumn(start[0]) + "wait 0.5\ndump\nwait 3\ndump\n", lang, size, "JeuDouble");
    ASSERT_EQ(won.size(), 2u);
    EXPECT_EQ(won[1]["fields"]["ScoreJoueur"], 1) << "the round is won";
    expectInside(won, size, what);
    expectInside(run("frames 1\ndump\nwait 3\ndump\n", lang, size, "JeuOnline"), size, what);
    EXPECT_GT(checked, 100) << "labels checked";
}

// The one-player game at each strength, its countdown and its move clock.
TEST_P(EveryScreen, HasEveryLabelOfTheOnePlayerGameInsideTheView) {
    const auto [size, lang] = GetParam();
    base().DATABASE(store::Dimensions::fromView(size.width, size.height));  // to store the strength in
    std::set<std::string> strengths;
    for (int d = 1; d <= 4; ++d) {
        difficulty(d);
        const std::vector<Json> dumps =
            run(d == 1 ? "frames 1\ndump\nwait 2.3\ndump\nwait 6\ndump\n" : "frames 1\ndump\n", lang, size, "Jeu");
        expectInside(dumps, size, std::string(lang) + " " + sizeName(size) + " strength " + std::to_string(d));
        for (const Json& n : dumps.at(0)["nodes"])
            if (n["name"] == "LabelDifficulte") strengths.insert(n["text"].get<std::string>());
    }
    EXPECT_EQ(strengths.size(), 4u) << "each strength's name is shown";
    EXPECT_GT(checked, 40) << "labels checked";
}

std::vector<Case> everyCase() {
    std::vector<Case> out;
    for (platform::Size size : kSizes)
        for (const char* lang : kLanguages) out.push_back({size, lang});
    return out;
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndSizes, EveryScreen, ::testing::ValuesIn(everyCase()), [](const auto& info) {
    std::string name = std::string(info.param.lang) + "_" + sizeName(info.param.size);
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
});

// The sign-in panel, asking and refusing, with the words of each language.
TEST_F(LabelsInView, TheSignInPanelInEveryLanguage) {
    for (platform::Size size : kSizes)
        for (int lang = 0; lang <= 10; ++lang) {
            platform::View view(size);
            view.presentScene(std::make_shared<platform::Scene>(size));
            const app::SignInWords& words = app::signInWords(lang);
            auto panel = std::make_shared<app::SignInPanel>(size, "Xalvor Network", "Anneliese-Marguerite", app::SignInPanel::Handlers{},
                                                            lang);
            view.presentPanel(panel);
            auto check = [&](const std::string& when) {
                for (platform::Node* n : view.scene()->drawOrder()) {
                    auto* l = dynamic_cast<platform::LabelNode*>(n);
                    if (!l || l->text().empty()) continue;
                    const platform::LabelInView v = platform::labelInView(view, *l);
                    ASSERT_TRUE(v.drawn) << l->name();
                    ++checked;
                    const platform::Rect& f = v.frame;
                    EXPECT_TRUE(insideView(f, size))
                        << sizeName(size) << " language " << lang << " " << when << " " << l->name() << " \"" << l->text()
                        << "\" from x " << f.origin.x << " to " << f.origin.x + f.size.width;
                }
            };
            check("asking");
            panel->showRefusal("alias-taken", "the alias Anneliese-Marguerite is taken");
            panel->setDetail(words.unreachable);
            check("refused");
            for (int i = 0; i < 70; ++i) panel->textInput({platform::TextInput::Kind::Text, "W"});
            ASSERT_EQ(panel->alias().size(), net::kMaxName);
            check("at the limit");
        }
    EXPECT_GT(checked, 100);
}

// A sprite's rectangle in its parent's coordinates.
platform::Rect spriteRect(const platform::SpriteNode& s) {
    const double w = s.size().width * s.xScale(), h = s.size().height * s.yScale();
    return {{s.position().x - s.anchorPoint().x * w, s.position().y - s.anchorPoint().y * h}, {w, h}};
}

bool holds(const platform::Rect& outer, const platform::Rect& inner) {
    return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
}

struct Screen {
    platform::Size size;
};
void PrintTo(const Screen& s, std::ostream* os) { *os << sizeName(s.size); }

class LanguageGrid : public AppTest, public ::testing::WithParamInterface<Screen> {};

// The language grid's backdrop, its border included, lies inside the view at every size the
// game accepts, in every language, and still holds its eleven flags.
TEST_P(LanguageGrid, LiesInsideTheViewAndHoldsItsFlags) {
    const platform::Size size = GetParam().size;
    for (int lang = 0; lang <= 10; ++lang) {
        SCOPED_TRACE("language " + std::to_string(lang));
        store::Store::imposeLangage(lang);
        start(size);
        tap(2.75, 4.5);  // settings
        tap(16.5, 26);   // language
        ASSERT_EQ(menu().EcranMenu, 3);
        const platform::Rect box = spriteRect(*menu().FondChoix);
        ASSERT_GT(box.size.width, 0);
        EXPECT_TRUE(insideView(box, size)) << "from x " << box.origin.x << " to " << box.origin.x + box.size.width;
        EXPECT_NEAR(box.origin.x + box.size.width / 2, size.width / 2, 1) << "centred";
        for (const auto& flag : menu().Flag) EXPECT_TRUE(holds(box, spriteRect(*flag))) << flag->name();
    }
}

INSTANTIATE_TEST_SUITE_P(AcceptedSizes, LanguageGrid,
                         ::testing::Values(Screen{{301, 392}}, Screen{{301, 535}}, Screen{{320, 480}},
                                           Screen{{375, 667}}, Screen{{414, 736}}, Screen{{540, 960}},
                                           Screen{{768, 1024}}, Screen{{1080, 1920}}, Screen{{1125, 2000}},
                                           Screen{{1500, 2000}}),
                         [](const auto& info) { return sizeName(info.param.size); });

}  // namespace
}  // namespace apptest
