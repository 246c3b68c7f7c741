/*
 * Connects scene nodes to the Box2D simulation in detail::Simulation. step() banks frame time and
 * runs fixed steps. Each step copies node changes made by code into the bodies, advances the
 * simulation, writes dynamic bodies' poses back to their nodes, and gathers the contacts that
 * began. Each body's lastPosition_ and lastRotation_ hold the node values the world last saw or
 * wrote, so only changes made by code teleport a body.
 */
#include "platform/physics/PhysicsWorld.h"

#include <cmath>

#include "platform/core/Node.h"
#include "platform/physics/Simulation.h"

namespace platform {
namespace {

// A frame of exactly kStepSeconds must run exactly one step despite rounding in the clock.
constexpr double kTimeTolerance = 1e-9;

bool isRoot(const Node* n) { return n->parent() == nullptr; }

// The node's pose in scene space: its parents' positions, rotations and scales applied.
detail::ScenePose scenePose(const Node& node) {
    // With no parent, or with the root as parent, the node's own values already are scene values.
    detail::ScenePose p;
    p.position = node.position();
    p.rotation = node.zRotation();
    p.scaleX = node.xScale();
    p.scaleY = node.yScale();
    const Node* parent = node.parent();
    if (!parent || isRoot(parent)) return p;
    // Rotations add and scales multiply up every non-root ancestor; a node at xScale 2 inside a
    // parent at 0.5 gets scaleX 1.
    p.position = parent->convertToScene(node.position());
    for (const Node* a = parent; !isRoot(a); a = a->parent()) {
        p.rotation += a->zRotation();
        p.scaleX *= a->xScale();
        p.scaleY *= a->yScale();
    }
    return p;
}

// Places the node so that its scene-space pose is `pose` (position and rotation).
void placeNode(Node& node, const detail::ScenePose& pose) {
    const Node* parent = node.parent();
    double rotation = pose.rotation;
    Point position = pose.position;
    // The inverse of scenePose for position and rotation only; scale is never written back to the
    // node.
    if (parent && !isRoot(parent)) {
        position = parent->convertFromScene(pose.position);
        for (const Node* a = parent; !isRoot(a); a = a->parent()) rotation -= a->zRotation();
    }
    node.setPosition(position);
    node.setZRotation(rotation);
}

}  // namespace

PhysicsWorld::PhysicsWorld() : sim_(std::make_unique<detail::Simulation>()) {}

PhysicsWorld::~PhysicsWorld() = default;

Point PhysicsWorld::gravity() const { return sim_->gravity(); }

void PhysicsWorld::setGravity(double dx, double dy) { sim_->setGravity({dx, dy}); }

std::size_t PhysicsWorld::bodyCount() const { return sim_->bodies().size(); }

void PhysicsWorld::step(double dt) {
    if (!std::isfinite(dt) || dt <= 0) return;
    pending_ += dt;
    int steps = 0;
    // A 0.025 s frame runs one step and keeps about 0.0083 s; the next 0.025 s frame then holds
    // 0.0333 s and runs two.
    while (pending_ >= kStepSeconds - kTimeTolerance) {
        // A 0.5 s frame runs 8 steps, about 0.133 s, and the rest of its time is dropped.
        if (steps == kMaxStepsPerFrame) {
            pending_ = 0;
            break;
        }
        stepOnce();
        pending_ -= kStepSeconds;
        ++steps;
    }
}

void PhysicsWorld::stepOnce() {
    // Moves made by code are taken before simulating, so they override the body's own motion in
    // this step.
    takeOverMovedNodes();
    sim_->step();
    ++steps_;
    moveNodesToBodies();
    collectContacts();
}

std::vector<Contact> PhysicsWorld::takeContacts() {
    std::vector<Contact> out;
    out.swap(contacts_);
    return out;
}

void PhysicsWorld::bodyAdded(Node& node, PhysicsBody& body) {
    // A repeated add for the same node and world does nothing; Simulation::add takes the body out
    // of any other world first.
    if (body.simulation_ == sim_.get() && body.nodeIdentity_ == &node) return;
    // A body given to a second node follows the node that got it last.
    sim_->add(body, scenePose(node));
    body.node_ = node.weak_from_this();
    body.nodeIdentity_ = &node;
    // Local values, matching what takeOverMovedNodes compares, so the first step does not teleport
    // the body.
    body.lastPosition_ = node.position();
    body.lastRotation_ = node.zRotation();
}

void PhysicsWorld::bodyRemoved(Node& node, PhysicsBody& body) {
    // Removing the body from a node it no longer follows leaves it in the world.
    if (body.simulation_ == sim_.get() && body.nodeIdentity_ == &node) sim_->remove(body);
}

void PhysicsWorld::takeOverMovedNodes() {
    // Copy: bodies whose node has gone leave the list while we walk it.
    std::vector<PhysicsBody*> bodies = sim_->bodies();
    for (PhysicsBody* body : bodies) {
        std::shared_ptr<Node> node = body->node_.lock();
        if (!node) {
            sim_->remove(*body);
            continue;
        }
        detail::ScenePose pose = scenePose(*node);
        if (pose.scaleX != body->scaleX_ || pose.scaleY != body->scaleY_)
            sim_->rescale(*body, pose.scaleX, pose.scaleY);
        if (node->position() != body->lastPosition_ || node->zRotation() != body->lastRotation_) {
            sim_->teleport(*body, pose);
            body->lastPosition_ = node->position();
            body->lastRotation_ = node->zRotation();
        }
    }
}

void PhysicsWorld::moveNodesToBodies() {
    for (PhysicsBody* body : sim_->bodies()) {
        if (!body->dynamic_) continue;
        std::shared_ptr<Node> node = body->node_.lock();
        if (!node) continue;
        placeNode(*node, sim_->pose(*body));
        // Record the written pose so the next takeOverMovedNodes does not read it as a move made
        // by code.
        body->lastPosition_ = node->position();
        body->lastRotation_ = node->zRotation();
    }
}

void PhysicsWorld::collectContacts() {
    for (const detail::BeganContact& c : sim_->takeContacts()) {
        NodePtr a = c.a->node_.lock();
        NodePtr b = c.b->node_.lock();
        // A contact is dropped when either node has gone.
        if (a && b) contacts_.push_back({std::move(a), std::move(b)});
    }
}

PhysicsWorld& installPhysics(Scene& scene) {
    // Repeated calls return the same world, keeping its gravity and bodies.
    if (PhysicsWorld* world = scene.physicsWorld()) return *world;
    auto world = std::make_unique<PhysicsWorld>();
    PhysicsWorld& ref = *world;
    scene.setPhysicsWorld(std::move(world));
    return ref;
}

}  // namespace platform
