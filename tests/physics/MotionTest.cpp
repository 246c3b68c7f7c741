// Motion: units, stacking, gravity switches, removal, clearing the board, fixed steps.

#include "physics/PhysicsTestSupport.h"

namespace physics_test {
namespace {

TEST_F(PhysicsFixture, GravityAndImpulsesUseMetresAt150PointsEach) {
    // Free fall for one second from rest: about g/2 metres, slightly less for the damping.
    NodePtr faller = addToken(kColumnX[0], 50, 2000);
    // An impulse of 10 kg·m/s changes the velocity by 10 / mass metres per second.
    NodePtr light = addToken(kColumnX[2], 10, 2000);
    NodePtr heavy = addToken(kColumnX[4], 100, 2000);
    release(faller);
    light->physicsBody()->applyImpulse(0, 10);
    heavy->physicsBody()->applyImpulse(0, 10);
    EXPECT_NEAR(light->physicsBody()->velocity().y, 150, 1e-3);
    EXPECT_NEAR(heavy->physicsBody()->velocity().y, 15, 1e-3);
    EXPECT_DOUBLE_EQ(heavy->physicsBody()->mass(), 100);

    run(1);
    double fallen = 2000 - faller->position().y;
    EXPECT_GT(fallen, 0.9 * 0.5 * 15 * 150);
    EXPECT_LT(fallen, 0.5 * 15 * 150);
    // Without gravity the kicked tokens coast, slowed a little by damping.
    EXPECT_NEAR(light->position().y - 2000, 150, 15);
    EXPECT_NEAR(heavy->position().y - 2000, 15, 1.5);
}

TEST_F(PhysicsFixture, StackOfSixRestsAtTheHeightsItsSizesGive) {
    NodePtr floor = addFloor(kColumnX[3]);
    std::vector<NodePtr> column = fillColumn(floor, 6);
    run(2);
    for (int row = 1; row <= 6; ++row) {
        EXPECT_NEAR(column[row - 1]->position().y, restingY(row), rowPlay(row)) << "row " << row;
        EXPECT_DOUBLE_EQ(column[row - 1]->position().x, kColumnX[3]);
        EXPECT_DOUBLE_EQ(column[row - 1]->zRotation(), 0);
    }
}

TEST_F(PhysicsFixture, BodyGrowsWithItsNodeScale) {
    NodePtr floor = addFloor(kColumnX[5]);
    NodePtr token = addToken(kColumnX[5], 40);
    token->setScale(2);  // after joining the scene: the body follows
    release(token, 0);
    run(2);
    EXPECT_NEAR(token->position().y, kFloorTop + kPicture, rowPlay(1));
    EXPECT_DOUBLE_EQ(token->physicsBody()->mass(), 40);
}

TEST_F(PhysicsFixture, HangingTokenWaitsWithGravityOffThenFallsWhenSwitchedOn) {
    NodePtr floor = addFloor(kColumnX[1]);
    NodePtr token = addToken(kColumnX[1], 20);
    run(5);  // long enough for Box2D to put it to sleep
    EXPECT_DOUBLE_EQ(token->position().y, kTokenStartY);
    EXPECT_FALSE(token->physicsBody()->isAwake());

    token->physicsBody()->setAffectedByGravity(true);
    run(0.25);
    EXPECT_LT(token->position().y, kTokenStartY - 50);
    run(2);
    EXPECT_NEAR(token->position().y, restingY(1), rowPlay(1));
}

TEST_F(PhysicsFixture, CodeCanMoveABodyByMovingItsNode) {
    NodePtr token = addToken(kColumnX[0], 20);
    run(1);
    token->setPosition(kColumnX[6], 300);
    run(1);
    EXPECT_DOUBLE_EQ(token->position().x, kColumnX[6]);
    EXPECT_NEAR(token->position().y, 300, 1e-4);
}

TEST_F(PhysicsFixture, RemovingTheFloorDropsWhatSleepsOnIt) {
    NodePtr floor = addFloor(kColumnX[6]);
    std::vector<NodePtr> column = fillColumn(floor, 2);
    run(3);
    ASSERT_FALSE(column[1]->physicsBody()->isAwake());
    floor->removeFromParent();
    EXPECT_EQ(world.bodyCount(), 2u);
    EXPECT_FALSE(floor->physicsBody()->isSimulated());
    run(1);
    for (const NodePtr& t : column) EXPECT_LT(t->position().y, 0);
}

TEST_F(PhysicsFixture, BodiesFollowTheirNodesInAndOutOfTheScene) {
    NodePtr token = addToken(kColumnX[0], 20);
    std::shared_ptr<PhysicsBody> body = token->physicsBody();
    EXPECT_TRUE(body->isSimulated());
    token->removeFromParent();
    EXPECT_EQ(world.bodyCount(), 0u);
    EXPECT_FALSE(body->isSimulated());

    // Out of the scene it keeps what it is given, and comes back where its node now is.
    body->applyImpulse(0, 20);
    token->setPosition(kColumnX[2], 300);
    scene->addChild(token);
    run(0.5);
    EXPECT_DOUBLE_EQ(token->position().x, kColumnX[2]);
    EXPECT_NEAR(token->position().y, 300 + 75, 4);  // 1 m/s up for half a second, no gravity

    // A new body takes the old one's place; a body given to a second node follows that node.
    token->setPhysicsBody(PhysicsBody::rectangle(kTokenBody));
    EXPECT_FALSE(body->isSimulated());
    NodePtr other = Node::create();
    other->setPhysicsBody(token->physicsBody());
    scene->addChild(other);
    token->removeFromParent();
    EXPECT_EQ(world.bodyCount(), 1u);
    EXPECT_TRUE(other->physicsBody()->isSimulated());

    // A world that goes away leaves its bodies usable and unsimulated.
    std::shared_ptr<PhysicsBody> kept = other->physicsBody();
    scene->setPhysicsWorld(nullptr);
    EXPECT_FALSE(kept->isSimulated());
    kept->setRestitution(0.5);
    kept->applyImpulse(1, 1);
}

TEST_F(PhysicsFixture, ClearingSendsEveryTokenOffTheBottom) {
    std::vector<NodePtr> floors, tokens;
    for (double x : kColumnX) floors.push_back(addFloor(x));
    for (const NodePtr& floor : floors)
        for (const NodePtr& t : fillColumn(floor, 6)) tokens.push_back(t);
    run(2);

    // What the game does when a new round is asked for.
    world.setGravity(0, kClearGravity);
    for (const NodePtr& floor : floors) floor->removeFromParent();
    for (const NodePtr& t : tokens) t->physicsBody()->applyImpulse(0, 10);
    EXPECT_EQ(world.bodyCount(), 42u);
    run(0.05);
    for (const NodePtr& t : tokens) EXPECT_GT(t->position().y, kFloorTop);
    // Only the top token of a column feels gravity (the game turned it off for the covered
    // ones), yet it drives its whole column out of the scene within the two seconds the game
    // waits before removing the tokens.
    run(2);
    for (const NodePtr& t : tokens) EXPECT_LT(t->position().y, -kTokenHeight / 2);
}

std::vector<Point> playScript() {
    struct Run : TinyBoard {
        std::vector<Point> go() {
            std::vector<NodePtr> floors, tokens;
            for (double x : kColumnX) floors.push_back(addFloor(x));
            for (int col : {3, 2, 3, 4, 3, 0, 6})
                for (const NodePtr& t : fillColumn(floors[col], col % 3 + 1)) tokens.push_back(t);
            world.setGravity(0, kClearGravity);
            for (const NodePtr& floor : floors) floor->removeFromParent();
            for (const NodePtr& t : tokens) t->physicsBody()->applyImpulse(0, 10);
            run(0.5);
            std::vector<Point> out;
            for (const NodePtr& t : tokens) out.push_back(t->position());
            return out;
        }
    };
    return Run().go();
}

TEST(Physics, SameScriptGivesTheSamePositions) {
    std::vector<Point> first = playScript();
    std::vector<Point> second = playScript();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

TEST_F(PhysicsFixture, FramesOfAnyLengthRunWholeFixedSteps) {
    struct Case {
        double frame;
        int frames;
        std::uint64_t steps;
    };
    const Case cases[] = {
        {1.0 / 60, 60, 60}, {1.0 / 30, 10, 20}, {1.0 / 120, 11, 5},
        {1.0 / 144, 144, 60},  // a fast monitor still simulates one second per second
        {5.0, 1, kMaxStepsPerFrame},  // a stall does not make the world race to catch up
        {0, 10, 0}, {-1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        PhysicsWorld w;
        for (int i = 0; i < c.frames; ++i) w.step(c.frame);
        EXPECT_NEAR(static_cast<double>(w.stepCount()), static_cast<double>(c.steps),
                    c.frame == 1.0 / 144 ? 1 : 0);
    }
}

TEST_F(PhysicsFixture, DegenerateSizesAndValuesDoNotBreakTheWorld) {
    // A screen-size record of 0 by 0 gives floors of no width and a negative height.
    auto node = Node::create();
    auto body = PhysicsBody::rectangle({0, -3.2});
    body->setDynamic(false);
    node->setPhysicsBody(body);
    scene->addChild(node);
    NodePtr token = addToken(0, 10, 100);
    token->physicsBody()->setMass(0);  // refused: keeps 10
    token->physicsBody()->applyImpulse(std::nan(""), 1);
    world.setGravity(0, std::nan(""));
    release(token);
    run(1);
    EXPECT_DOUBLE_EQ(token->physicsBody()->mass(), 10);
    EXPECT_TRUE(std::isfinite(token->position().y));
}

}  // namespace
}  // namespace physics_test
