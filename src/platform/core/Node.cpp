/*
 * Maintains the scene tree: a parent owns its children through shared pointers, a child keeps a
 * plain back pointer, and each change to the tree bumps the redraw count. When a subtree joins or
 * leaves a tree whose root is a scene, each physics body in it is reported to that scene's world.
 * Running actions are numbered from a file-wide counter and stamped with the current action frame.
 */
#include "platform/core/Node.h"

#include "platform/core/Action.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Starts at 1 and is only ever incremented, so order values are unique across all nodes and rank
// actions by when they were run.
std::uint64_t nextActionOrder = 1;
}

std::uint64_t& actionFrameCounter() {
    static std::uint64_t frame = 0;
    return frame;
}
std::uint64_t currentActionFrame() { return actionFrameCounter(); }
std::uint64_t actionsRunSoFar() { return nextActionOrder; }
void beginActionFrame() { ++actionFrameCounter(); }

NodePtr Node::create() { return std::make_shared<Node>(); }

Node::Node() = default;

Node::~Node() {
    // Children can outlive this node through other shared handles; clearing their back pointer
    // keeps them from reaching a destroyed parent.
    for (auto& c : children_) c->parent_ = nullptr;
}

Scene* Node::scene() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n->asScene();
}

void Node::notifyBodies(Node& subtree, Scene* scene, bool added) {
    if (!scene) return;
    PhysicsWorldBase* world = scene->physicsWorldBase();
    if (!world) return;
    std::vector<Node*> stack{&subtree};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n->physicsBody_) {
            if (added)
                world->bodyAdded(*n, *n->physicsBody_);
            else
                world->bodyRemoved(*n, *n->physicsBody_);
        }
        for (auto& c : n->children_) stack.push_back(c.get());
    }
}

void Node::addChild(NodePtr child) {
    if (!child || child.get() == this) return;
    // Walks this node's ancestors: if the child is one of them, attaching it would put the child
    // below itself.
    for (Node* p = parent_; p; p = p->parent_)
        if (p == child.get()) return;  // would make a cycle
    // Removing first tells the old scene's physics world that the bodies left, before the new
    // scene is told they arrived.
    if (child->parent_) child->removeFromParent();
    child->parent_ = this;
    children_.push_back(child);
    markVisibleChange();
    notifyBodies(*child, scene(), true);
}

void Node::detachFromParent() {
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const NodePtr& c) { return c.get() == this; });
    parent_ = nullptr;
    markVisibleChange();
    if (it != siblings.end()) siblings.erase(it);  // may release this node last: keep it last
}

void Node::removeFromParent() {
    if (!parent_) return;
    // Holds the node alive while the parent's vector drops its handle, which may be the last one.
    NodePtr keep = shared_from_this();
    notifyBodies(*this, scene(), false);
    detachFromParent();
}

void Node::removeAllChildren() {
    Scene* s = scene();
    std::vector<NodePtr> old;
    // Swapping empties the list before the bodies are reported; the old handles, and any child
    // held by nothing else, are released when the function returns.
    old.swap(children_);
    if (!old.empty()) markVisibleChange();
    for (auto& c : old) {
        notifyBodies(*c, s, false);
        c->parent_ = nullptr;
    }
}

NodePtr Node::childNamed(const std::string& name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

std::vector<Node*> Node::sortedChildren() const {
    std::vector<Node*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    // The stable sort keeps insertion order among equal z: children A, B, C at z 1, 0, 1 come out
    // B, A, C.
    std::stable_sort(out.begin(), out.end(),
                     [](const Node* a, const Node* b) { return a->zPosition_ < b->zPosition_; });
    return out;
}

void Node::collectDrawOrder(std::vector<Node*>& out) {
    out.push_back(this);
    for (Node* c : sortedChildren()) c->collectDrawOrder(out);
}

std::vector<Node*> Node::drawOrder() {
    std::vector<Node*> out;
    collectDrawOrder(out);
    return out;
}

Point Node::convertToScene(Point p) const {
    // Applies each transform from this node up to the root, root excluded: scale, then rotate,
    // then move. Example: position (10, 0), rotation pi/2 and scale 2 take (1, 0) to (2, 0), then
    // (0, 2), then (10, 2).
    for (const Node* n = this; n && n->parent_; n = n->parent_) {
        double x = p.x * n->xScale_, y = p.y * n->yScale_;
        double c = std::cos(n->zRotation_), s = std::sin(n->zRotation_);
        p = {x * c - y * s + n->position_.x, x * s + y * c + n->position_.y};
    }
    return p;
}

Point Node::convertFromScene(Point p) const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n && n->parent_; n = n->parent_) chain.push_back(n);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Node* n = *it;
        double x = p.x - n->position_.x, y = p.y - n->position_.y;
        double c = std::cos(-n->zRotation_), s = std::sin(-n->zRotation_);
        double rx = x * c - y * s, ry = x * s + y * c;
        // Undoes move, rotate and scale from the root down; a zero scale gives 0 on that axis
        // instead of dividing by zero.
        p = {n->xScale_ != 0 ? rx / n->xScale_ : 0, n->yScale_ != 0 ? ry / n->yScale_ : 0};
    }
    return p;
}

void Node::runAction(const ActionPtr& action) { runAction(action, std::string()); }

void Node::runAction(const ActionPtr& action, const std::string& key) {
    if (!action) return;
    if (!key.empty()) removeActionForKey(key);
    auto run = std::make_shared<RunningAction>();
    run->action = action->clone();
    run->key = key;
    run->order = nextActionOrder++;
    run->frame = currentActionFrame();
    actions_.push_back(std::move(run));
}

bool Node::hasActionForKey(const std::string& key) const {
    return std::any_of(actions_.begin(), actions_.end(),
                       [&](const auto& r) { return !r->stopped && r->key == key; });
}

void Node::removeActionForKey(const std::string& key) {
    // Each match is marked stopped before it is erased, so a runner still holding the
    // RunningAction sees it as stopped. An empty key matches every action run without a key.
    for (auto& r : actions_)
        if (r->key == key) r->stopped = true;
    std::erase_if(actions_, [&](const auto& r) { return r->key == key; });
}

void Node::removeAllActions() {
    for (auto& r : actions_) r->stopped = true;
    actions_.clear();
}

void Node::pruneActions() {
    std::erase_if(actions_, [](const auto& r) { return r->stopped || r->action->isDone(); });
}

void Node::setPhysicsBody(std::shared_ptr<PhysicsBody> body) {
    // Setting the same body again returns early, so the world is not told that it left and came
    // back.
    if (body == physicsBody_) return;
    Scene* s = scene();
    PhysicsWorldBase* world = s ? s->physicsWorldBase() : nullptr;
    if (world && physicsBody_) world->bodyRemoved(*this, *physicsBody_);
    physicsBody_ = std::move(body);
    if (world && physicsBody_) world->bodyAdded(*this, *physicsBody_);
}

}  // namespace platform
