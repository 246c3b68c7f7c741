// Collisions and contact reports: who collides, who is heard, and when.

#include "physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

bool isPair(const RecordingScene::Heard& h, const NodePtr& x, const NodePtr& y) {
    return (h.a == x && h.b == y) || (h.a == y && h.b == x);
}

struct LandingCase {
    const char* name;
    std::uint32_t floorContactTest;
    double restitution;
    std::size_t fewestHeard, mostHeard;
};

void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }

class Landing : public PhysicsFixture, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(Landing, IsHeardOnlyWhileTheFloorIsArmed) {
    const LandingCase& c = GetParam();
    NodePtr floor = addFloor(kColumnX[3]);
    NodePtr token = addToken(kColumnX[3], 100);
    floor->physicsBody()->setContactTestBitMask(c.floorContactTest);
    release(token, c.restitution);
    run(3);

    ASSERT_GE(scene->heard.size(), c.fewestHeard);
    ASSERT_LE(scene->heard.size(), c.mostHeard);
    for (const auto& h : scene->heard) EXPECT_TRUE(isPair(h, floor, token));
    // Heard or not, the token lands and stays on the floor, in its column.
    EXPECT_NEAR(token->position().y, restingY(1), rowPlay(1));
    EXPECT_DOUBLE_EQ(token->position().x, kColumnX[3]);
    EXPECT_DOUBLE_EQ(floor->position().y, kFloorY);
}

INSTANTIATE_TEST_SUITE_P(
    Floors, Landing,
    ::testing::Values(LandingCase{"Unarmed", 0, 0.25, 0, 0},
                      LandingCase{"ArmedDeadStop", 1, 0, 1, 1},
                      // The game's first token bounces and is heard coming back down (a last
                      // hop of a point or so may be heard too).
                      LandingCase{"ArmedBouncing", 1, 0.25, 2, 3},
                      LandingCase{"ArmedForAnotherCategory", 2, 0.25, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, SecondLandingOfABouncingTokenComesWellWithinTheFallWait) {
    NodePtr floor = addFloor(kColumnX[0]);
    NodePtr token = addToken(kColumnX[0], 100);
    floor->physicsBody()->setContactTestBitMask(1);
    release(token);
    run(3);
    ASSERT_GE(scene->heard.size(), 2u);
    // The fall from the top of the board takes about half a second; the bounce is short.
    EXPECT_GT(scene->heard[0].step, 20);
    EXPECT_LT(scene->heard[0].step, 45);
    int gap = scene->heard[1].step - scene->heard[0].step;
    EXPECT_GT(gap, 3);
    EXPECT_LT(gap, 45);  // 0.75 s
}

TEST_F(PhysicsFixture, ArmingWhileAlreadyTouchingIsSilentUntilTheNextLanding) {
    NodePtr floor = addFloor(kColumnX[2]);
    NodePtr bottom = addToken(kColumnX[2], 100);
    release(bottom, 0);
    run(2);
    // Arming bodies that already touch reports nothing: that contact began long ago.
    floor->physicsBody()->setContactTestBitMask(1);
    bottom->physicsBody()->setContactTestBitMask(1);
    run(1);
    EXPECT_TRUE(scene->heard.empty());

    floor->physicsBody()->setContactTestBitMask(0);
    NodePtr top = addToken(kColumnX[2], 80);
    release(top, 0);
    run(2);
    ASSERT_EQ(scene->heard.size(), 1u);
    EXPECT_TRUE(isPair(scene->heard[0], bottom, top));
}

TEST_F(PhysicsFixture, EitherCollisionMaskIsEnough) {
    struct Case {
        std::uint32_t floorCollision, tokenCategory, tokenCollision;
        bool held;
    };
    const Case cases[] = {
        {1, 1, 1, true},
        {0, 1, 1, true},   // the game's disarmed floor
        {1, 1, 0, true},   // the floor alone asks for the collision
        {1, 2, 2, false},  // neither mask meets the other's category
        {1, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "floor collision " << c.floorCollision
                                          << ", token category " << c.tokenCategory
                                          << ", token collision " << c.tokenCollision);
        scene->removeAllChildren();
        ASSERT_EQ(world.bodyCount(), 0u);
        NodePtr floor = addFloor(kColumnX[1]);
        floor->physicsBody()->setCollisionBitMask(c.floorCollision);
        NodePtr token = addToken(kColumnX[1], 60);
        token->physicsBody()->setCategoryBitMask(c.tokenCategory);
        token->physicsBody()->setCollisionBitMask(c.tokenCollision);
        release(token);
        run(2);
        if (c.held)
            EXPECT_NEAR(token->position().y, restingY(1), rowPlay(1));
        else
            EXPECT_LT(token->position().y, 0);
    }
}

TEST_F(PhysicsFixture, DisarmedFloorKeepsHoldingItsSleepingColumn) {
    NodePtr floor = addFloor(kColumnX[4]);
    std::vector<NodePtr> column = fillColumn(floor, 3);
    run(3);  // long enough for the column to fall asleep
    EXPECT_FALSE(column[0]->physicsBody()->isAwake());
    // Changing masks wakes the body and what touches it; the column must not sink.
    floor->physicsBody()->setCollisionBitMask(0);
    floor->physicsBody()->setContactTestBitMask(0);
    EXPECT_TRUE(column[0]->physicsBody()->isAwake());
    run(3);
    for (int row = 1; row <= 3; ++row)
        EXPECT_NEAR(column[row - 1]->position().y, restingY(row), rowPlay(row)) << "row " << row;
}

TEST_F(PhysicsFixture, NodesRemovedDuringContactDeliveryAreSafe) {
    NodePtr floor = addFloor(kColumnX[6]);
    NodePtr token = addToken(kColumnX[6], 10);
    floor->physicsBody()->setContactTestBitMask(1);
    std::weak_ptr<Node> watched = token;
    scene->onContact = [&](const Contact& c) {
        c.nodeA->removeFromParent();
        c.nodeB->removeFromParent();
    };
    release(token);
    token.reset();
    run(2);
    EXPECT_EQ(scene->heard.size(), 1u);
    EXPECT_EQ(world.bodyCount(), 0u);
    scene->heard.clear();
    EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace physics_test
