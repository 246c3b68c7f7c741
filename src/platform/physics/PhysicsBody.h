#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Geometry.h"

class b2Body;
class b2Fixture;

namespace platform {

class Node;
class PhysicsWorld;
namespace detail {
class Simulation;
}

/// A rigid rectangle attached to one node with `node->setPhysicsBody(body)`.
///
/// Sizes, positions and velocities are in scene points; mass is in kilograms, impulses in
/// kilogram-metres per second and gravity in metres per second squared, with
/// `kPointsPerMetre` points to the metre (PhysicsConstants.h). Every property can be changed
/// at any time, before or after the node joins a scene; a change wakes the body, and a mask
/// change also wakes the bodies touching it.
class PhysicsBody {
public:
    /// A dynamic rectangle of `size` points centred on its node; it grows and shrinks with the
    /// node's scale. Defaults: dynamic, affected by gravity, rotation allowed, restitution 0.2,
    /// friction 0.2, every category and collision bit set, contact-test mask 0, and a mass of
    /// one kilogram per square metre of its scaled area.
    static std::shared_ptr<PhysicsBody> rectangle(Size size);

    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;
    ~PhysicsBody();

    /// The unscaled size given at creation, in points.
    Size size() const { return size_; }

    /// True for a body moved by gravity, impulses and collisions; false for a static one.
    bool isDynamic() const { return dynamic_; }
    /// Makes the body dynamic or static.
    void setDynamic(bool dynamic);

    /// Mass in kilograms: the one set, or one kilogram per square metre of the scaled area.
    double mass() const;
    /// Fixes the mass; the density becomes mass / area and follows later scale changes.
    /// A mass that is not a positive number is ignored.
    void setMass(double kilograms);

    /// Whether the world's gravity pulls this body.
    bool affectedByGravity() const { return affectedByGravity_; }
    /// Turns the world's gravity on or off for this body alone.
    void setAffectedByGravity(bool on);

    /// Whether collisions may turn the body.
    bool allowsRotation() const { return allowsRotation_; }
    /// Lets collisions turn the body or keeps its angle fixed.
    void setAllowsRotation(bool on);

    /// Bounciness, 0 (none) to 1; two touching bodies bounce with the larger of the two, and
    /// impacts slower than 1 m/s do not bounce at all.
    double restitution() const { return restitution_; }
    /// Sets the bounciness; contacts already touching take it at once.
    void setRestitution(double restitution);

    /// Categories this body belongs to.
    std::uint32_t categoryBitMask() const { return category_; }
    /// Bodies collide when either one's collision mask meets the other's category.
    std::uint32_t collisionBitMask() const { return collision_; }
    /// A contact is reported when it begins and either one's contact-test mask meets the
    /// other's category.
    std::uint32_t contactTestBitMask() const { return contactTest_; }
    /// Sets the categories this body belongs to.
    void setCategoryBitMask(std::uint32_t mask);
    /// Sets the categories this body collides with.
    void setCollisionBitMask(std::uint32_t mask);
    /// Sets the categories whose beginning contacts with this body are reported.
    void setContactTestBitMask(std::uint32_t mask);

    /// Adds an impulse in kilogram-metres per second at the centre: the velocity changes by
    /// impulse / mass metres per second. Ignored by static bodies.
    void applyImpulse(double dx, double dy);

    /// Current velocity in points per second.
    Point velocity() const;

    /// True while the body takes part in a running world (its node is in a scene with physics).
    bool isSimulated() const { return body_ != nullptr; }
    /// True while the body is simulated and not asleep.
    bool isAwake() const;

private:
    explicit PhysicsBody(Size size);
    friend class detail::Simulation;
    friend class PhysicsWorld;

    void wakeWithNeighbours();
    void refilter();

    Size size_;
    bool dynamic_ = true;
    bool affectedByGravity_ = true;
    bool allowsRotation_ = true;
    double restitution_ = 0.2;
    double mass_ = -1;  // < 0: none set, density 1 kg/m²
    std::uint32_t category_ = 0xFFFFFFFFu;
    std::uint32_t collision_ = 0xFFFFFFFFu;
    std::uint32_t contactTest_ = 0;
    Point pendingVelocity_;  // velocity in m/s kept while not simulated

    // Bookkeeping of the world that simulates the body.
    detail::Simulation* simulation_ = nullptr;
    b2Body* body_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    std::weak_ptr<Node> node_;
    const Node* nodeIdentity_ = nullptr;  // the node it was added with, compared only
    Point lastPosition_;  // node position written by (or read into) the world
    double lastRotation_ = 0;
    double scaleX_ = 1, scaleY_ = 1;  // scale the fixture was built for
    // Where the world last placed the body, in scene points and as Box2D's floats: poses are
    // read back as offsets from it, so a node that does not move keeps its exact position.
    Point anchorPoints_;
    Point anchorMetres_;
    double anchorRotation_ = 0;
    double anchorAngle_ = 0;
    bool swept_ = false;  // gets swept collisions in the coming step
};

}  // namespace platform
