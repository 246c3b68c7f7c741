// Frame cost of the platform core without drawing: a scene of 100 nodes, each running
// actions, stepped frame by frame at 1/60 s as the headless driver does.

#include "platform/core/Action.h"
#include "platform/core/LabelNode.h"
#include "platform/core/ShapeNode.h"
#include "platform/core/SpriteNode.h"
#include "platform/core/View.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// BusyScene keeps one callback pending under the key "tick" for the whole run: each tick()
// schedules the next one 0.5 s later, so every frame also carries the scene's own scheduler work
// as well as the node actions.
class BusyScene : public Scene {
public:
    explicit BusyScene(Size s) : Scene(s) {}
    void update(double now) override { last_ = now; }
    void tick() {
        ++ticks_;
        schedule(0.5, "tick", [this] { tick(); });
    }

private:
    double last_ = 0;
    int ticks_ = 0;
};

// Builds 100 nodes that cycle through the types by i % 3: 34 sprites (i = 0, 3, …, 99), 33 labels
// and 33 half-circle shapes. Each node runs two actions at once, so every frame advances 200
// running sequences.
std::shared_ptr<BusyScene> makeScene(Size size) {
    auto scene = std::make_shared<BusyScene>(size);
    for (int i = 0; i < 100; ++i) {
        NodePtr n;
        switch (i % 3) {
        case 0: n = SpriteNode::createEmpty({20, 20}, Color::yellow()); break;
        case 1: {
            auto l = LabelNode::create("Copperplate-Bold");
            l->setText("Label " + std::to_string(i));
            n = l;
            break;
        }
        default: {
            Path p;
            p.addArc(0, 0, 10, 0, 3.14159, true);
            n = ShapeNode::create(p);
        }
        }
        n->setPosition(i * 3.0, i * 5.0);
        // i % 7 gives z values 0 to 6, so many siblings share a z position.
        n->setZPosition(i % 7);
        scene->addChild(n);
        // Long enough to keep running for the whole measurement (1,000 frames = 16.7 s).
        n->runAction(Action::sequence({Action::group({Action::moveBy(100, 50, 20), Action::fadeOut(20)}),
                                       Action::wait(1), Action::rotateBy(3, 5)}));
        n->runAction(Action::sequence({Action::scaleTo(2, 10), Action::scaleTo(1, 10)}));
    }
    // Starts the self-rescheduling tick once. Without this call, no callback would ever be
    // scheduled.
    scene->tick();
    return scene;
}

void BM_Frame100Nodes(benchmark::State& state) {
    View view({375, 667});
    view.presentScene(makeScene(view.size()));
    // Each iteration advances exactly one 1/60 s frame. The 1,000 iterations cover 16.7 s of scene
    // time, which ends before the 20 s moveBy and fadeOut finish.
    for (auto _ : state) view.frame(1.0 / 60);
    benchmark::DoNotOptimize(view.now());
}
BENCHMARK(BM_Frame100Nodes)->Iterations(1000)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
