/*
 * Tests the node tree: draw order by z and insertion, reparenting with cycles refused, scene
 * membership, a node outliving its own removal, point conversion through a parent's transform, the
 * physics world's notices, node kinds and defaults, and path arcs. The helpers named and names
 * build bare nodes and read draw orders back as name lists. RecordingWorld turns body notices into
 * "+name" and "-name" entries, so the expected log shows the exact order of notices. The path
 * tests check the signed sweep arcSweep picks and the polylines flatten returns.
 */
#include "platform/core/LabelNode.h"
#include "platform/core/Scene.h"
#include "platform/core/ShapeNode.h"
#include "platform/core/SpriteNode.h"

#include <gtest/gtest.h>

#include <numbers>

// The core only forward-declares bodies; this test stands in for the physics library.
namespace platform {
// A complete, empty type lets the tests create bodies with std::make_shared; only whether a node
// has one matters here.
class PhysicsBody {};
}  // namespace platform

using namespace platform;

namespace {

// Builds a parentless node with a name and z, so expected orders can be written as lists of names.
NodePtr named(const std::string& name, double z = 0) {
    auto n = Node::create();
    n->setName(name);
    n->setZPosition(z);
    return n;
}

// Keeps the order of the nodes, so a draw order compares as a vector of strings.
std::vector<std::string> names(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (Node* n : nodes) out.push_back(n->name());
    return out;
}

// root draws first; among its children b (z 1) comes before a and c (z 5), and a and c tie, so
// insertion order puts a first; d, at z -1, still follows a, so each child's subtree is drawn
// whole before the next sibling.
TEST(NodeTree, DrawsChildrenByZThenInsertionDepthFirst) {
    auto root = named("root");
    auto a = named("a", 5), b = named("b", 1), c = named("c", 5), d = named("d", -1);
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);
    a->addChild(d);  // a child below its parent's z still draws after its parent
    EXPECT_EQ(names(root->drawOrder()), (std::vector<std::string>{"root", "b", "a", "d", "c"}));
}

TEST(NodeTree, RemovingAndReparentingKeepTheTreeConsistent) {
    auto root = named("root"), other = named("other"), child = named("child");
    child->removeFromParent();  // not in a tree: nothing happens
    root->addChild(child);
    other->addChild(child);  // moves
    EXPECT_TRUE(root->children().empty());
    EXPECT_EQ(child->parent(), other.get());
    EXPECT_EQ(other->childNamed("child"), child);
    EXPECT_EQ(other->childNamed("nobody"), nullptr);

    child->addChild(other);  // would make a cycle: ignored
    EXPECT_EQ(other->parent(), nullptr);
    child->addChild(child);
    EXPECT_TRUE(child->children().empty());

    // Detaching child here also clears its parent pointer.
    other->removeAllChildren();
    EXPECT_EQ(child->parent(), nullptr);
}

// Membership follows the chain of parents: leaf is only in the scene while holder hangs under it.
TEST(NodeTree, KnowsWhetherItIsInAScene) {
    auto scene = std::make_shared<Scene>(Size{100, 100});
    auto holder = named("holder"), leaf = named("leaf");
    holder->addChild(leaf);
    EXPECT_FALSE(leaf->inScene());
    scene->addChild(holder);
    EXPECT_TRUE(leaf->inScene());
    EXPECT_EQ(leaf->scene(), scene.get());
    holder->removeFromParent();
    EXPECT_FALSE(leaf->inScene());
}

// After the temporary from named is gone, root's child list holds the node's only reference.
TEST(NodeTree, LastReferenceHeldByParentSurvivesItsOwnRemoval) {
    auto root = named("root");
    root->addChild(named("only"));
    Node* only = root->children().front().get();
    only->removeFromParent();  // destroys the node once it is out; must not touch freed memory
    EXPECT_TRUE(root->children().empty());
}

// Traced: child's (0,0) sits at (10,0), scaled by 2 to (20,0), turned a quarter counterclockwise
// to (0,20), shifted by (100,50) to (100,70); convertFromScene undoes each step.
TEST(NodeTree, ConvertsPointsThroughScaleRotationAndPosition) {
    auto root = named("root"), parent = named("parent"), child = named("child");
    root->addChild(parent);
    parent->addChild(child);
    parent->setPosition(100, 50);
    parent->setScale(2);
    parent->setZRotation(std::numbers::pi / 2);
    child->setPosition(10, 0);
    Point p = child->convertToScene({0, 0});
    EXPECT_NEAR(p.x, 100, 1e-9);
    EXPECT_NEAR(p.y, 70, 1e-9);
    Point back = child->convertFromScene(p);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

struct RecordingWorld : PhysicsWorldBase {
    std::vector<std::string> log;
    void step(double) override {}
    std::vector<Contact> takeContacts() override { return {}; }
    void bodyAdded(Node& n, PhysicsBody&) override { log.push_back("+" + n.name()); }
    void bodyRemoved(Node& n, PhysicsBody&) override { log.push_back("-" + n.name()); }
};

// Expected log: +early when the world is set; +token when its group joins; a replaced body gives
// -token then +token; the group's removal gives -token; clearing the body once out gives nothing.
TEST(NodeTree, TellsThePhysicsWorldWhenBodiesEnterAndLeave) {
    auto scene = std::make_shared<Scene>(Size{100, 100});
    auto early = named("early");
    early->setPhysicsBody(std::make_shared<PhysicsBody>());
    scene->addChild(early);
    auto world = std::make_unique<RecordingWorld>();
    auto* log = &world->log;
    scene->setPhysicsWorld(std::move(world));  // bodies already there are announced

    auto group = named("group"), token = named("token");
    token->setPhysicsBody(std::make_shared<PhysicsBody>());
    group->addChild(token);
    scene->addChild(group);               // a body inside an added subtree
    token->setPhysicsBody(std::make_shared<PhysicsBody>());  // replaced while in the scene
    group->removeFromParent();
    token->setPhysicsBody(nullptr);       // not in the scene any more: no news
    EXPECT_EQ(*log, (std::vector<std::string>{"+early", "+token", "-token", "+token", "-token"}));
}

TEST(Nodes, KindsAndDefaults) {
    auto sprite = SpriteNode::createEmpty({10, 20}, Color::red());
    EXPECT_EQ(sprite->kind(), "sprite");
    EXPECT_EQ(sprite->size(), (Size{10, 20}));
    EXPECT_EQ(sprite->anchorPoint(), (Point{0.5, 0.5}));
    auto label = LabelNode::create("Copperplate-Bold");
    EXPECT_EQ(label->kind(), "label");
    EXPECT_EQ(label->verticalAlignment(), LabelNode::VerticalAlignment::Baseline);
    auto rev = label->revision();
    label->setText("x");
    EXPECT_GT(label->revision(), rev);
    auto shape = ShapeNode::create();
    EXPECT_EQ(shape->kind(), "shape");
    EXPECT_TRUE(shape->evenOddFill());
    EXPECT_EQ(Node::create()->kind(), "node");
}

// Clockwise sweeps come out negative, counterclockwise positive, each in the asked direction even
// when that is the long way: pi/2 to 0 counterclockwise sweeps 1.5 pi.
TEST(Paths, ArcsTurnTheAskedWayAndJoinTheCurrentPoint) {
    constexpr double pi = std::numbers::pi;
    struct Case {
        double start, end;
        bool clockwise;
        double sweep;
    } cases[] = {
        {0, pi, true, -pi},          {pi, 0, true, -pi},       {-pi / 2, pi, true, -pi / 2},
        {0, pi / 2, false, pi / 2},  {pi / 2, pi, false, pi / 2}, {0, -pi / 2, true, -pi / 2},
        {pi / 2, 0, false, 1.5 * pi},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Path::arcSweep(c.start, c.end, c.clockwise), c.sweep, 1e-12)
            << c.start << " -> " << c.end << (c.clockwise ? " cw" : " ccw");

    Path p;
    p.moveTo(-50, -10);
    // The centre (0,0) and radius 10 put the start at angle -pi/2 on (0,-10) and the end at angle
    // 0 on (10,0).
    p.addArc(0, 0, 10, -pi / 2, 0, false);  // joins (-50,-10) to the arc's start (0,-10)
    std::vector<bool> closed;
    auto lines = p.flatten(closed);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][0], (Point{-50, -10}));
    EXPECT_NEAR(lines[0][1].x, 0, 1e-9);
    EXPECT_NEAR(lines[0][1].y, -10, 1e-9);
    EXPECT_NEAR(lines[0].back().x, 10, 1e-9);
    EXPECT_NEAR(lines[0].back().y, 0, 1e-9);
}

// Half arcs about (5,5) with radius 10, 0 to pi and pi to 0, cover the full circle, so the bounds
// run from -5 to 15 on each axis; moveTo(15,5) is already the first arc's start, and the flattened
// result is one polyline.
TEST(Paths, TwoClockwiseHalvesMakeACircleAndClosingMarksTheSubpath) {
    constexpr double pi = std::numbers::pi;
    Path circle;
    circle.moveTo(15, 5);
    circle.addArc(5, 5, 10, 0, pi, true);
    circle.addArc(5, 5, 10, pi, 0, true);
    circle.closeSubpath();
    Rect b = circle.bounds();
    EXPECT_NEAR(b.origin.x, -5, 1e-6);
    EXPECT_NEAR(b.origin.y, -5, 1e-6);
    EXPECT_NEAR(b.size.width, 20, 1e-6);
    EXPECT_NEAR(b.size.height, 20, 1e-6);
    std::vector<bool> closed;
    auto lines = circle.flatten(closed);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(closed[0]);
}

}  // namespace
