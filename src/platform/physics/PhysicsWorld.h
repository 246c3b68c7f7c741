#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsConstants.h"

namespace platform {

namespace detail {
class Simulation;
}

/// The rigid-body world of one scene, on Box2D.
///
/// Units: positions, sizes and velocities in scene points; gravity in m/s², masses in kg and
/// impulses in kg·m/s, with kPointsPerMetre points to the metre. Time advances in fixed steps
/// of kStepSeconds whatever the frame length, so a run is the same on every machine.
///
/// Each step first takes over the position, rotation and scale of any node that code has
/// changed since the last step, then simulates, then moves every dynamic node to its body.
/// Bodies live in scene space: a body's node may sit inside other nodes, but moving those
/// parents afterwards does not move the body.
/// Contacts that began during the steps of a frame are handed to the scene after them (the
/// core's frame calls takeContacts() and Scene::didBeginContact).
class PhysicsWorld final : public PhysicsWorldBase {
public:
    /// An empty world with gravity (0, -9.8).
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Gravity in m/s² (x, y).
    Point gravity() const;
    /// Changes the gravity at once and wakes every body.
    void setGravity(double dx, double dy);

    /// Runs as many fixed steps as `dt` seconds of game time (plus what was left over from
    /// earlier frames) hold, at most kMaxStepsPerFrame.
    void step(double dt) override;
    /// The contacts that began since the last call, in the order they began.
    std::vector<Contact> takeContacts() override;
    /// Puts the node's body into the world where the node stands.
    void bodyAdded(Node& node, PhysicsBody& body) override;
    /// Takes the body out of the world; bodies resting on it wake and fall.
    void bodyRemoved(Node& node, PhysicsBody& body) override;
    PhysicsWorld* asPhysicsWorld() override { return this; }

    /// Number of bodies being simulated.
    std::size_t bodyCount() const;
    /// Number of fixed steps run since the world was made.
    std::uint64_t stepCount() const { return steps_; }

private:
    void stepOnce();
    void takeOverMovedNodes();
    void moveNodesToBodies();
    void collectContacts();

    std::unique_ptr<detail::Simulation> sim_;
    double pending_ = 0;  // game time not yet simulated, in seconds
    std::uint64_t steps_ = 0;
    std::vector<Contact> contacts_;
};

/// Gives the scene a physics world (or returns the one it has) with gravity (0, -9.8).
PhysicsWorld& installPhysics(Scene& scene);

}  // namespace platform
