// Time to draw one frame off screen at 768 x 1024 with SDL's software renderer: 100 sprites,
// 20 labels and 10 shapes, as on a busy game screen (textures already made, as in play),
// and the same frame with cold caches (the first frame of a scene). Then the leaderboard's
// alert of ten names, Latin or full of emoji (colour pictures), warm and cold.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Alert.h"
#include "platform/core/LabelFit.h"
#include "platform/core/LabelNode.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/ShapeNode.h"
#include "platform/core/SpriteNode.h"
#include "platform/core/View.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/FontMeasurer.h"

using namespace platform;

namespace {

constexpr double kW = 768, kH = 1024;

std::shared_ptr<Scene> busyScene() {
    auto scene = std::make_shared<Scene>(Size{kW, kH});
    const char* pictures[] = {"JetonJaune", "JetonRouge", "Bouton1", "PersonneJ", "Manche"};
    for (int i = 0; i < 100; ++i) {
        auto s = SpriteNode::create(i == 0 ? "Plateau" : pictures[i % 5]);
        const int col = i % 7, row = (i / 7) % 6;
        s->setPosition(70 + col * 105, 255 + row * 105);
        s->setScale(i == 0 ? 1.9776 : i % 5 < 2 ? 3.0 : i % 5 == 2 ? 0.2 : i % 5 == 3 ? 0.27 : 0.045);
        s->setZPosition(i == 0 ? 5 : 4);
        scene->addChild(s);
    }
    for (int i = 0; i < 20; ++i) {
        auto l = LabelNode::create(i % 2 ? "Copperplate-Bold" : "AvenirNextCondensed-HeavyItalic");
        l->setText(i % 3 ? "Your turn" : "0 : 0");
        l->setFontSize(20 + i);
        l->setPosition(100 + (i % 4) * 170, 60 + i * 45);
        l->setZPosition(15);
        scene->addChild(l);
    }
    for (int i = 0; i < 10; ++i) {
        Path p;
        const double y = 40 + i * 95;
        p.moveTo(-96, y);
        p.lineTo(-96, y + 80);
        p.lineTo(864, y + 80);
        p.lineTo(864, y);
        p.closeSubpath();
        p.moveTo(150, y + 40);
        p.addArc(120, y + 40, 30, 0, M_PI, true);
        p.addArc(120, y + 40, 30, M_PI, 0, true);
        auto shape = ShapeNode::create(p);
        shape->setFillColor(Color::black());
        shape->setLineWidth(4.4);
        shape->setZPosition(i % 2 ? 1 : 20);
        scene->addChild(shape);
    }
    return scene;
}

void BM_FrameWarm(benchmark::State& state) {
    View view({kW, kH});
    view.presentScene(busyScene());
    sdl::OffscreenCanvas canvas(static_cast<int>(kW), static_cast<int>(kH));
    if (!canvas.ok()) {
        state.SkipWithError("no off-screen canvas");
        return;
    }
    canvas.draw(view);  // makes the textures
    for (auto _ : state) canvas.draw(view);
}
BENCHMARK(BM_FrameWarm)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FrameCold(benchmark::State& state) {
    View view({kW, kH});
    view.presentScene(busyScene());
    for (auto _ : state) {
        sdl::OffscreenCanvas canvas(static_cast<int>(kW), static_cast<int>(kH));
        canvas.draw(view);
    }
}
BENCHMARK(BM_FrameCold)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The leaderboard as the game shows it: ten rows "rank. name score" in an alert.
void presentLeaderboard(View& view, bool emoji) {
    const char* latin[] = {"Bob", "Alice Martin", "Zoe", "Mathieu Dupont", "Eve"};
    const char* pictures[] = {"\U0001F600Bo\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
                              "Bo\U0001F44D\U0001F3FD\U0001F600\U0001F600",
                              "\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F1EF\U0001F1F5\U0001F600",
                              "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA\U0001F1EE\U0001F1F9",
                              "\U0001F600\U0001F601\U0001F602\U0001F923\U0001F60D"};
    std::string message;
    std::vector<TextSpan> names;
    for (int i = 1; i <= 10; ++i) {
        if (i > 1) message += '\n';
        message += std::to_string(i) + ". ";
        const std::string name = (emoji ? pictures : latin)[i % 5];
        names.push_back({message.size(), name.size()});
        message += name + " " + std::to_string(5000 - 400 * i);
    }
    view.presentAlert({"Leaderboard", message, {"OK"}, nullptr, names});
}

// Arguments: names full of emoji (1) or Latin (0); a cold frame (1: a new canvas, so every
// line is rendered again; the layout's measures stay known) or a warm one (0).
void BM_Leaderboard(benchmark::State& state) {
    setTextMeasurer(std::make_shared<sdl::FontMeasurer>());
    View view({kW, kH});
    view.presentScene(std::make_shared<Scene>(Size{kW, kH}));
    presentLeaderboard(view, state.range(0) == 1);
    auto canvas = std::make_unique<sdl::OffscreenCanvas>(static_cast<int>(kW), static_cast<int>(kH));
    canvas->draw(view);
    for (auto _ : state) {
        if (state.range(1) == 1) canvas = std::make_unique<sdl::OffscreenCanvas>(static_cast<int>(kW), static_cast<int>(kH));
        canvas->draw(view);
    }
    setTextMeasurer(nullptr);
}
BENCHMARK(BM_Leaderboard)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"emoji", "cold"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    Resources::setProgramPath(argc > 0 ? argv[0] : "");  // finds <build>/assets
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
