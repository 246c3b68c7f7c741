// A full board's worth of tokens (42 dynamic bodies on 7 floors) dropped and settling: the
// time of each fixed physics step. Target: median under 100 µs, worst under 500 µs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace platform;

// The game's numbers on a 320 x 480 point screen.
constexpr std::array<double, 7> kColumnX{27.2, 71.2, 115.2, 159.6, 204.0, 248.4, 292.8};
constexpr std::array<double, 6> kRowMass{100, 80, 60, 40, 20, 10};
constexpr double kFloorY = 78.4;
constexpr Size kFloorSize{20, 57.792};
constexpr double kTokenHeight = 35 * 1.39 * 0.93;

struct Board {
    std::shared_ptr<Scene> scene = std::make_shared<Scene>(Size{320, 480});
    PhysicsWorld& world = installPhysics(*scene);

    Board() {
        world.setGravity(0, -15);
        for (double x : kColumnX) {
            auto floor = Node::create();
            floor->setPosition(x, kFloorY);
            auto body = PhysicsBody::rectangle(kFloorSize);
            body->setDynamic(false);
            body->setCategoryBitMask(1);
            body->setCollisionBitMask(1);
            body->setContactTestBitMask(1);
            body->setRestitution(0);
            floor->setPhysicsBody(body);
            scene->addChild(floor);
            // Every token of the column falls at once, each from a little above its row.
            for (int row = 1; row <= 6; ++row) {
                auto token = Node::create();
                token->setPosition(x, 150 + row * (kTokenHeight + 25));
                auto tb = PhysicsBody::rectangle({35 * 0.125, 35});
                tb->setCategoryBitMask(1);
                tb->setCollisionBitMask(1);
                tb->setContactTestBitMask(1);
                tb->setAllowsRotation(false);
                tb->setMass(kRowMass[row - 1]);
                tb->setRestitution(0.25);
                token->setScale(1.39 * 0.93);
                token->setPhysicsBody(tb);
                scene->addChild(token);
            }
        }
    }
};

double threadMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// One iteration drops the 42 tokens and runs three seconds of steps; every step is timed.
// Steps are timed in this thread's CPU time, so that other programs on a busy machine do not
// count. Counters: the median step; the slowest step of the episode (each step's time taken
// as its median over the iterations, so that cache and scheduler hiccups do not count); and
// the slowest single step observed, hiccups included.
void BM_DropAndSettle(benchmark::State& state) {
    constexpr int kSteps = 180;
    std::vector<std::vector<double>> byStep(kSteps);
    std::vector<double> all;
    for (auto _ : state) {
        state.PauseTiming();
        auto board = std::make_unique<Board>();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            double t0 = threadMicros();
            board->scene->runPhysics(kStepSeconds);
            double us = threadMicros() - t0;
            byStep[i].push_back(us);
            all.push_back(us);
        }
        state.PauseTiming();
        board.reset();
        state.ResumeTiming();
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    double worst = 0;
    for (auto& v : byStep) worst = std::max(worst, median(v));
    state.counters["median_step_us"] = median(all);
    state.counters["worst_step_us"] = worst;
    state.counters["max_observed_us"] = *std::max_element(all.begin(), all.end());
}
BENCHMARK(BM_DropAndSettle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
