#pragma once

// A tiny game board in a scene stepped at 1/60 s, in the manner of Box2D's own tests: the
// floors and tokens are built with the numbers a 320 x 480 point screen gives the game.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"

namespace physics_test {

using namespace platform;

/// A scene that records every contact with the step in which it was delivered.
class RecordingScene : public Scene {
public:
    using Scene::Scene;
    struct Heard {
        int step;
        NodePtr a, b;
    };
    std::vector<Heard> heard;
    std::function<void(const Contact&)> onContact;
    int step = 0;

    void didBeginContact(const Contact& c) override {
        heard.push_back({step, c.nodeA, c.nodeB});
        if (onContact) onContact(c);
    }
};

// Layout of a 320 x 480 point screen: column x, floor centre and size, token start height.
inline constexpr std::array<double, 7> kColumnX{27.2, 71.2, 115.2, 159.6, 204.0, 248.4, 292.8};
inline constexpr double kFloorY = 78.4;
inline constexpr Size kFloorSize{20, 57.792};
inline constexpr double kFloorTop = kFloorY + 57.792 / 2;
inline constexpr double kTokenStartY = 0.5 * 32 + 8 * 44.8;
inline constexpr double kPlayGravity = -15;
inline constexpr double kClearGravity = -50;
// A 35-point token picture (scaled, about one row of the board high): the body is an eighth
// of its width and its full height, and the node is scaled by 1.39 x 0.93.
inline constexpr double kPicture = 35;
inline constexpr Size kTokenBody{kPicture * 0.125, kPicture};
inline constexpr double kTokenScale = 1.39 * 0.93;
inline constexpr double kTokenHeight = kPicture * kTokenScale;
inline constexpr std::array<double, 6> kRowMass{100, 80, 60, 40, 20, 10};

/// How far a resting contact may sit from touching: half of Box2D's linear slop of 5 mm, in
/// points, either way (plus a hair for rounding).
inline constexpr double kContactPlay = 0.5 * 0.005 * 150 + 0.01;
/// How far the token of `row` may rest from its ideal height: the play of each contact below.
inline double rowPlay(int row) { return row * kContactPlay; }

/// Height at which the centre of the token of row `row` (1 at the bottom) rests.
inline double restingY(int row) { return kFloorTop + (row - 0.5) * kTokenHeight; }

/// A scene with a physics world under the game's playing gravity, and the game's bodies.
class TinyBoard {
public:
    std::shared_ptr<RecordingScene> scene = std::make_shared<RecordingScene>(Size{320, 480});
    PhysicsWorld& world = installPhysics(*scene);

    TinyBoard() { world.setGravity(0, kPlayGravity); }

    /// A static floor as the game builds it: masks 1/1/0, restitution 0, no gravity.
    NodePtr addFloor(double x) {
        auto node = Node::create();
        node->setPosition(x, kFloorY);
        auto body = PhysicsBody::rectangle(kFloorSize);
        body->setDynamic(false);
        body->setCategoryBitMask(1);
        body->setCollisionBitMask(1);
        body->setContactTestBitMask(0);
        body->setRestitution(0);
        body->setAffectedByGravity(false);
        body->setAllowsRotation(false);
        node->setPhysicsBody(body);
        scene->addChild(node);
        return node;
    }

    /// A token hanging at the top of its column, as the game shows a preview.
    NodePtr addToken(double x, double mass, double y = kTokenStartY) {
        auto node = Node::create();
        node->setPosition(x, y);
        auto body = PhysicsBody::rectangle(kTokenBody);
        body->setCategoryBitMask(1);
        body->setCollisionBitMask(1);
        body->setContactTestBitMask(0);
        node->setScale(kTokenScale);
        body->setAffectedByGravity(false);
        body->setAllowsRotation(false);
        body->setMass(mass);
        node->setPhysicsBody(body);
        scene->addChild(node);
        return node;
    }

    /// Lets a hanging token fall with the bounce the game gives it.
    static void release(const NodePtr& token, double restitution = 0.25) {
        token->physicsBody()->setRestitution(restitution);
        token->physicsBody()->setAffectedByGravity(true);
    }

    /// Runs whole frames of 1/60 s through the scene's own physics phase.
    void run(double seconds) {
        int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) {
            ++scene->step;
            scene->runPhysics(kStepSeconds);
        }
    }

    /// Fills a column token by token the way the game does: arm the landing node, release,
    /// wait for the fall to end, then disarm (a floor loses its collision mask, a covered
    /// token its gravity).
    std::vector<NodePtr> fillColumn(const NodePtr& floor, int tokens) {
        std::vector<NodePtr> column;
        for (int row = 1; row <= tokens; ++row) {
            NodePtr landing = row == 1 ? floor : column.back();
            NodePtr token = addToken(floor->position().x, kRowMass[row - 1]);
            landing->physicsBody()->setContactTestBitMask(1);
            release(token);
            run(1.5);
            landing->physicsBody()->setContactTestBitMask(0);
            if (row == 1)
                landing->physicsBody()->setCollisionBitMask(0);
            else
                landing->physicsBody()->setAffectedByGravity(false);
            column.push_back(token);
        }
        return column;
    }
};

class PhysicsFixture : public ::testing::Test, public TinyBoard {};

}  // namespace physics_test
