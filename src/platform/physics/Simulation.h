#pragma once

// Internal to the physics library: the Box2D world behind a PhysicsWorld. Only files of
// src/platform/physics include this header (and so Box2D).

#include <box2d/box2d.h>

#include <vector>

#include "platform/core/Geometry.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsConstants.h"

namespace platform::detail {

/// Points to Box2D metres and back.
inline b2Vec2 toMetres(Point p) {
    return {static_cast<float>(p.x / kPointsPerMetre), static_cast<float>(p.y / kPointsPerMetre)};
}
inline Point toPoints(b2Vec2 v) {
    return {static_cast<double>(v.x) * kPointsPerMetre, static_cast<double>(v.y) * kPointsPerMetre};
}

/// A pose in scene space: centre in points, angle in radians, and the scale of the body.
struct ScenePose {
    Point position;
    double rotation = 0;
    double scaleX = 1, scaleY = 1;
};

/// Two bodies whose contact began in the last step and was asked for by a contact-test mask.
struct BeganContact {
    PhysicsBody* a;
    PhysicsBody* b;
};

/// One Box2D world with the game's collision and contact rules.
class Simulation final : private b2ContactFilter, private b2ContactListener {
public:
    Simulation();
    ~Simulation() override;
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    /// Gravity in m/s²; a change wakes every body.
    void setGravity(Point metresPerSecondSquared);
    Point gravity() const { return gravity_; }

    /// Puts `body` into this world at `pose` (taking it out of any other world first).
    void add(PhysicsBody& body, const ScenePose& pose);
    /// Takes `body` out of this world, waking what touched it.
    void remove(PhysicsBody& body);
    /// Moves a simulated body to `pose` (position and angle) and wakes it.
    void teleport(PhysicsBody& body, const ScenePose& pose);
    /// Rebuilds the body's rectangle for a new scale, keeping its mass when one was set.
    void rescale(PhysicsBody& body, double scaleX, double scaleY);
    /// The body's pose in scene space after the last step.
    ScenePose pose(const PhysicsBody& body) const;

    /// One fixed step of kStepSeconds; contacts that began are kept for takeContacts().
    void step();
    /// The contacts that began since the last call, in the order Box2D reported them.
    std::vector<BeganContact> takeContacts();

    /// The bodies in this world, in the order they were added.
    const std::vector<PhysicsBody*>& bodies() const { return bodies_; }

    /// Builds (or rebuilds) the rectangle fixture of a simulated body from its size and scale.
    static void buildFixture(PhysicsBody& body);
    /// Density that gives the body its set mass over its current area (1 when none is set).
    static float densityOf(const PhysicsBody& body);
    /// Area in square metres of the body's scaled rectangle as Box2D holds it.
    static double areaOf(const PhysicsBody& body);

private:
    static void anchor(PhysicsBody& body, const ScenePose& pose);
    void markSweptBodies();
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void BeginContact(b2Contact* contact) override;

    b2World world_;
    Point gravity_;
    std::vector<PhysicsBody*> bodies_;
    std::vector<BeganContact> began_;
};

/// The PhysicsBody behind a Box2D fixture or body.
inline PhysicsBody* bodyOf(b2Fixture* fixture) {
    return reinterpret_cast<PhysicsBody*>(fixture->GetUserData().pointer);
}
inline PhysicsBody* bodyOf(b2Body* body) {
    return reinterpret_cast<PhysicsBody*>(body->GetUserData().pointer);
}

}  // namespace platform::detail
