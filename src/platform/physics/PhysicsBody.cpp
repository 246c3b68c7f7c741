#include "platform/physics/PhysicsBody.h"

#include <cmath>

#include "platform/physics/Simulation.h"

namespace platform {

std::shared_ptr<PhysicsBody> PhysicsBody::rectangle(Size size) {
    return std::shared_ptr<PhysicsBody>(new PhysicsBody(size));
}

PhysicsBody::PhysicsBody(Size size) : size_(size) {}

PhysicsBody::~PhysicsBody() {
    if (simulation_) simulation_->remove(*this);
}

void PhysicsBody::setDynamic(bool dynamic) {
    dynamic_ = dynamic;
    if (!body_) return;
    // SetType wakes the body itself and rebuilds its contacts.
    body_->SetType(dynamic ? b2_dynamicBody : b2_staticBody);
    wakeWithNeighbours();
}

double PhysicsBody::mass() const {
    if (mass_ >= 0) return mass_;
    return detail::Simulation::areaOf(*this);
}

void PhysicsBody::setMass(double kilograms) {
    // Box2D gives a massless dynamic body one kilogram; refuse such masses up front.
    if (!std::isfinite(kilograms) || kilograms <= 0) return;
    mass_ = kilograms;
    if (!fixture_) return;
    fixture_->SetDensity(detail::Simulation::densityOf(*this));
    body_->ResetMassData();
    wakeWithNeighbours();
}

void PhysicsBody::setAffectedByGravity(bool on) {
    affectedByGravity_ = on;
    if (!body_) return;
    body_->SetGravityScale(on ? 1.0f : 0.0f);
    body_->SetAwake(true);
}

void PhysicsBody::setAllowsRotation(bool on) {
    allowsRotation_ = on;
    if (!body_) return;
    body_->SetFixedRotation(!on);
    body_->SetAwake(true);
}

void PhysicsBody::setRestitution(double restitution) {
    if (!std::isfinite(restitution)) return;
    restitution_ = restitution;
    if (!fixture_) return;
    fixture_->SetRestitution(static_cast<float>(restitution));
    // A contact mixes the restitutions when it is created; refresh the ones already there.
    for (b2ContactEdge* ce = body_->GetContactList(); ce; ce = ce->next)
        ce->contact->ResetRestitution();
    wakeWithNeighbours();
}

void PhysicsBody::setCategoryBitMask(std::uint32_t mask) {
    category_ = mask;
    refilter();
}

void PhysicsBody::setCollisionBitMask(std::uint32_t mask) {
    collision_ = mask;
    refilter();
}

void PhysicsBody::setContactTestBitMask(std::uint32_t mask) {
    contactTest_ = mask;
    wakeWithNeighbours();
}

void PhysicsBody::applyImpulse(double dx, double dy) {
    if (!dynamic_ || !std::isfinite(dx) || !std::isfinite(dy)) return;
    if (body_) {
        body_->ApplyLinearImpulseToCenter(b2Vec2(static_cast<float>(dx), static_cast<float>(dy)),
                                          true);
        return;
    }
    // Kept until the body joins a world.
    double m = mass();
    pendingVelocity_.x += dx / m;
    pendingVelocity_.y += dy / m;
}

Point PhysicsBody::velocity() const {
    if (body_) return detail::toPoints(body_->GetLinearVelocity());
    return {pendingVelocity_.x * kPointsPerMetre, pendingVelocity_.y * kPointsPerMetre};
}

bool PhysicsBody::isAwake() const { return body_ && body_->IsAwake(); }

void PhysicsBody::wakeWithNeighbours() {
    if (!body_) return;
    body_->SetAwake(true);
    for (b2ContactEdge* ce = body_->GetContactList(); ce; ce = ce->next) ce->other->SetAwake(true);
}

void PhysicsBody::refilter() {
    if (!fixture_) return;
    // Box2D checks the filter again for the contacts it has and looks for new pairs.
    fixture_->Refilter();
    wakeWithNeighbours();
}

}  // namespace platform
