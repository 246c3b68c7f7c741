#include "platform/physics/Simulation.h"

#include <algorithm>
#include <cmath>

namespace platform::detail {
namespace {

// Box2D cannot build a box of zero size: a zero or negative size (a screen-size record of
// 0 by 0 gives such floors) becomes this smallest half-extent instead, in metres.
constexpr double kMinHalfExtent = 0.001;
// Box2D wraps every polygon in a skin of b2_polygonRadius. Two resting bodies settle with
// their skins anywhere from just touching to b2_linearSlop into each other, depending on how
// they came to rest. Building the box smaller by the skin less a quarter of the slop puts the
// rectangles' faces within half a slop (0.4 points) of touching either way, instead of
// floating 3 points apart at every level of a stack.
constexpr double kSkinInset = b2_polygonRadius - 0.25 * b2_linearSlop;
// Closing speed in m/s above which two bodies' collisions are swept (2.5 points per step).
constexpr float kSweepSpeed = 1.0f;
constexpr float kFriction = 0.2f;
constexpr float kLinearDamping = 0.1f;
constexpr float kAngularDamping = 0.1f;

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Half-extents of the polygon Box2D is given, in metres (the skin adds kSkinInset around it).
b2Vec2 halfExtents(const PhysicsBody& body, double scaleX, double scaleY) {
    auto half = [](double points, double scale) {
        double h = std::fabs(finiteOr(points, 0) * finiteOr(scale, 1)) / 2 / kPointsPerMetre;
        return static_cast<float>(std::max(h - kSkinInset, kMinHalfExtent));
    };
    return {half(body.size().width, scaleX), half(body.size().height, scaleY)};
}

}  // namespace

Simulation::Simulation() : world_(b2Vec2(0.0f, -9.8f)), gravity_{0, -9.8} {
    world_.SetContactFilter(this);
    world_.SetContactListener(this);
}

Simulation::~Simulation() {
    // The world goes first; bodies that outlive it become unsimulated again.
    for (PhysicsBody* body : bodies_) {
        body->simulation_ = nullptr;
        body->body_ = nullptr;
        body->fixture_ = nullptr;
        body->node_.reset();
        body->nodeIdentity_ = nullptr;
    }
}

void Simulation::setGravity(Point g) {
    gravity_ = {finiteOr(g.x, 0), finiteOr(g.y, 0)};
    world_.SetGravity(b2Vec2(static_cast<float>(gravity_.x), static_cast<float>(gravity_.y)));
    // Box2D leaves sleeping bodies asleep under a new gravity.
    for (b2Body* b = world_.GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

void Simulation::add(PhysicsBody& body, const ScenePose& pose) {
    if (body.simulation_) body.simulation_->remove(body);
    body.scaleX_ = pose.scaleX;
    body.scaleY_ = pose.scaleY;

    b2BodyDef def;
    def.type = body.dynamic_ ? b2_dynamicBody : b2_staticBody;
    def.position = toMetres({finiteOr(pose.position.x, 0), finiteOr(pose.position.y, 0)});
    def.angle = static_cast<float>(finiteOr(pose.rotation, 0));
    def.fixedRotation = !body.allowsRotation_;
    def.gravityScale = body.affectedByGravity_ ? 1.0f : 0.0f;
    def.linearDamping = kLinearDamping;
    def.angularDamping = kAngularDamping;
    def.linearVelocity = b2Vec2(static_cast<float>(body.pendingVelocity_.x),
                                static_cast<float>(body.pendingVelocity_.y));
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&body);
    body.body_ = world_.CreateBody(&def);
    body.simulation_ = this;
    anchor(body, pose);
    buildFixture(body);
    bodies_.push_back(&body);
}

void Simulation::anchor(PhysicsBody& body, const ScenePose& pose) {
    b2Vec2 at = body.body_->GetPosition();
    body.anchorPoints_ = {finiteOr(pose.position.x, 0), finiteOr(pose.position.y, 0)};
    body.anchorMetres_ = {at.x, at.y};
    body.anchorRotation_ = finiteOr(pose.rotation, 0);
    body.anchorAngle_ = body.body_->GetAngle();
}

void Simulation::remove(PhysicsBody& body) {
    if (body.simulation_ != this || !body.body_) return;
    // Whatever rested on the body must notice that it is gone.
    for (b2ContactEdge* ce = body.body_->GetContactList(); ce; ce = ce->next)
        ce->other->SetAwake(true);
    b2Vec2 v = body.body_->GetLinearVelocity();
    body.pendingVelocity_ = {v.x, v.y};
    world_.DestroyBody(body.body_);
    body.body_ = nullptr;
    body.fixture_ = nullptr;
    body.simulation_ = nullptr;
    body.node_.reset();
    body.nodeIdentity_ = nullptr;
    bodies_.erase(std::find(bodies_.begin(), bodies_.end(), &body));
}

void Simulation::teleport(PhysicsBody& body, const ScenePose& pose) {
    if (!body.body_) return;
    body.body_->SetTransform(
        toMetres({finiteOr(pose.position.x, 0), finiteOr(pose.position.y, 0)}),
        static_cast<float>(finiteOr(pose.rotation, 0)));
    anchor(body, pose);
    body.wakeWithNeighbours();
}

void Simulation::rescale(PhysicsBody& body, double scaleX, double scaleY) {
    body.scaleX_ = scaleX;
    body.scaleY_ = scaleY;
    if (!body.body_) return;
    buildFixture(body);
    body.wakeWithNeighbours();
}

ScenePose Simulation::pose(const PhysicsBody& body) const {
    ScenePose p;
    if (!body.body_) return p;
    b2Vec2 at = body.body_->GetPosition();
    p.position = {body.anchorPoints_.x + (at.x - body.anchorMetres_.x) * kPointsPerMetre,
                  body.anchorPoints_.y + (at.y - body.anchorMetres_.y) * kPointsPerMetre};
    p.rotation = body.anchorRotation_ + (body.body_->GetAngle() - body.anchorAngle_);
    p.scaleX = body.scaleX_;
    p.scaleY = body.scaleY_;
    return p;
}

void Simulation::step() {
    markSweptBodies();
    world_.Step(static_cast<float>(kStepSeconds), kVelocityIterations, kPositionIterations);
}

// Tokens are narrow. One that falls fast onto another would sink into it further than it is
// wide in a single step, and Box2D would then push the two apart sideways. So for the coming
// step, two dynamic bodies that may meet and close in on each other faster than kSweepSpeed
// get swept collisions (Box2D bullets), which stop each where it first touches. Everything
// else does without: sweeping a whole board, or a column falling together, costs up to ten
// times the step.
void Simulation::markSweptBodies() {
    for (PhysicsBody* pb : bodies_) pb->swept_ = false;
    // Box2D keeps a contact for every pair whose margins overlap: the pairs that may meet in
    // the coming step. Dynamic against static is always swept by Box2D itself.
    for (b2Contact* c = world_.GetContactList(); c; c = c->GetNext()) {
        b2Body* a = c->GetFixtureA()->GetBody();
        b2Body* b = c->GetFixtureB()->GetBody();
        if (a->GetType() != b2_dynamicBody || b->GetType() != b2_dynamicBody) continue;
        if ((a->GetLinearVelocity() - b->GetLinearVelocity()).LengthSquared() <=
            kSweepSpeed * kSweepSpeed)
            continue;
        bodyOf(a)->swept_ = true;
        bodyOf(b)->swept_ = true;
    }
    for (PhysicsBody* pb : bodies_)
        if (pb->dynamic_) pb->body_->SetBullet(pb->swept_);
}

std::vector<BeganContact> Simulation::takeContacts() {
    std::vector<BeganContact> out;
    out.swap(began_);
    return out;
}

double Simulation::areaOf(const PhysicsBody& body) {
    // Box2D's mass comes from the polygon alone, without its skin.
    b2Vec2 h = halfExtents(body, body.scaleX_, body.scaleY_);
    return 4.0 * static_cast<double>(h.x) * static_cast<double>(h.y);
}

float Simulation::densityOf(const PhysicsBody& body) {
    if (body.mass_ < 0) return 1.0f;
    return static_cast<float>(body.mass_ / areaOf(body));
}

void Simulation::buildFixture(PhysicsBody& body) {
    if (body.fixture_) body.body_->DestroyFixture(body.fixture_);
    b2Vec2 h = halfExtents(body, body.scaleX_, body.scaleY_);
    b2PolygonShape box;
    box.SetAsBox(h.x, h.y);
    b2FixtureDef def;
    def.shape = &box;
    def.density = densityOf(body);
    def.friction = kFriction;
    def.restitution = static_cast<float>(body.restitution_);
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&body);
    body.fixture_ = body.body_->CreateFixture(&def);
}

bool Simulation::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    const PhysicsBody* a = bodyOf(fa);
    const PhysicsBody* b = bodyOf(fb);
    return (a->collision_ & b->category_) != 0 || (b->collision_ & a->category_) != 0;
}

void Simulation::BeginContact(b2Contact* contact) {
    PhysicsBody* a = bodyOf(contact->GetFixtureA());
    PhysicsBody* b = bodyOf(contact->GetFixtureB());
    if ((a->contactTest_ & b->category_) != 0 || (b->contactTest_ & a->category_) != 0)
        began_.push_back({a, b});
}

}  // namespace platform::detail
