#pragma once

#include "platform/core/Geometry.h"
#include "platform/core/Redraw.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Action;
class Node;
class Scene;
class PhysicsBody;  // defined by the physics library

/// Shared handle to an action (actions are templates: running one copies it).
using ActionPtr = std::shared_ptr<Action>;
/// Shared handle to a node; a parent holds its children through these.
using NodePtr = std::shared_ptr<Node>;

/// A node of the scene tree: position, z, scale, rotation, alpha, visibility, children and
/// running actions. Children are drawn by zPosition, then in order of insertion.
class Node : public std::enable_shared_from_this<Node> {
public:
    /// Creates a plain node (kind "node").
    static NodePtr create();
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    /// "node", "sprite", "label", "shape" or "scene": what the node draws.
    virtual std::string kind() const { return "node"; }

    /// The node's name (empty by default).
    const std::string& name() const { return name_; }
    /// Sets the node's name.
    void setName(std::string name) { name_ = std::move(name); }

    /// Position in the parent's coordinates (points, y up).
    Point position() const { return position_; }
    /// Moves the node in its parent's coordinates.
    void setPosition(Point p) { assignVisible(position_, p); }
    /// Moves the node in its parent's coordinates.
    void setPosition(double x, double y) { assignVisible(position_, Point{x, y}); }
    /// Drawing depth among siblings: higher draws later (on top).
    double zPosition() const { return zPosition_; }
    /// Sets the drawing depth.
    void setZPosition(double z) { assignVisible(zPosition_, z); }
    /// Horizontal scale factor (1 = natural size).
    double xScale() const { return xScale_; }
    /// Vertical scale factor (1 = natural size).
    double yScale() const { return yScale_; }
    /// Sets the horizontal scale.
    void setXScale(double s) { assignVisible(xScale_, s); }
    /// Sets the vertical scale.
    void setYScale(double s) { assignVisible(yScale_, s); }
    /// Sets both scales.
    void setScale(double s) {
        assignVisible(xScale_, s);
        assignVisible(yScale_, s);
    }
    /// Rotation in radians, counter-clockwise.
    double zRotation() const { return zRotation_; }
    /// Sets the rotation in radians.
    void setZRotation(double r) { assignVisible(zRotation_, r); }
    /// Opacity 0..1 (multiplies down the tree).
    double alpha() const { return alpha_; }
    /// Sets the opacity.
    void setAlpha(double a) { assignVisible(alpha_, a); }
    /// True when neither this node nor its children are drawn.
    bool isHidden() const { return hidden_; }
    /// Same as isHidden().
    bool hidden() const { return hidden_; }
    /// Hides or shows the node and its children.
    void setHidden(bool h) { assignVisible(hidden_, h); }

    /// Adds a child at the end of the children list. A child that already has a parent is
    /// first taken from it. Adding a node to itself or to one of its descendants is ignored.
    void addChild(NodePtr child);
    /// Takes the node out of its parent; does nothing when it has none.
    void removeFromParent();
    /// Takes every child out of this node.
    void removeAllChildren();
    /// The parent, or nullptr.
    Node* parent() const { return parent_; }
    /// The children in order of insertion.
    const std::vector<NodePtr>& children() const { return children_; }
    /// The scene at the root of this node's tree, or nullptr.
    Scene* scene();
    /// True when the node's root is a scene.
    bool inScene() { return scene() != nullptr; }
    /// The first child with this name (direct children only), or nullptr.
    NodePtr childNamed(const std::string& name) const;
    /// This node then its visible-or-not descendants, depth first, each parent before its
    /// children and children ordered by zPosition then insertion: the drawing order.
    std::vector<Node*> drawOrder();
    /// The children sorted by zPosition, then insertion (stable).
    std::vector<Node*> sortedChildren() const;

    /// Converts a point from this node's coordinates to its scene's (or root's) coordinates.
    Point convertToScene(Point local) const;
    /// Converts a point from the scene's (or root's) coordinates to this node's coordinates.
    Point convertFromScene(Point scenePoint) const;

    /// Runs a copy of the action on this node from the next action pass of its scene.
    void runAction(const ActionPtr& action);
    /// Runs a copy of the action under a key, replacing any running action with that key.
    void runAction(const ActionPtr& action, const std::string& key);
    /// True when an action runs under this key.
    bool hasActionForKey(const std::string& key) const;
    /// Stops the action running under this key, if any.
    void removeActionForKey(const std::string& key);
    /// Stops every action of this node (safe from inside an action of this node).
    void removeAllActions();
    /// True while the node has actions that have not finished.
    bool hasActions() const { return !actions_.empty(); }

    /// The node's physics body, or nullptr.
    const std::shared_ptr<PhysicsBody>& physicsBody() const { return physicsBody_; }
    /// Attaches (or with nullptr detaches) a physics body; the scene's world is told.
    void setPhysicsBody(std::shared_ptr<PhysicsBody> body);

    /// One running copy of an action (internal to the action runner).
    struct RunningAction {
        ActionPtr action;
        std::string key;
        std::uint64_t order = 0;
        bool stopped = false;
        bool started = false;
        std::uint64_t frame = 0;  ///< the action frame in which it was run
    };
    /// The node's running actions in start order (for the action runner).
    const std::vector<std::shared_ptr<RunningAction>>& runningActions() const { return actions_; }
    /// Drops finished or stopped actions (for the action runner).
    void pruneActions();

protected:
    /// A scene overrides this to return itself.
    virtual Scene* asScene() { return nullptr; }

private:
    void collectDrawOrder(std::vector<Node*>& out);
    void detachFromParent();
    static void notifyBodies(Node& subtree, Scene* scene, bool added);

    std::string name_;
    Point position_;
    double zPosition_ = 0;
    double xScale_ = 1, yScale_ = 1;
    double zRotation_ = 0;
    double alpha_ = 1;
    bool hidden_ = false;
    Node* parent_ = nullptr;
    std::vector<NodePtr> children_;
    std::vector<std::shared_ptr<RunningAction>> actions_;
    std::shared_ptr<PhysicsBody> physicsBody_;
};

}  // namespace platform
