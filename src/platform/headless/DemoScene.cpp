/*
 * Builds a scene with a title label, a yellow box and a ring outline, and turns touches, typed
 * text and frames into counters and text that dumpFields reports by name. registerScene puts a
 * factory under "Demo" into SceneRegistry, so the scene can be created by name. A touch either
 * opens a restart alert, when it lands in the corner region, or counts as a tap that posts
 * "DemoTap", animates the box and schedules "DemoTimer".
 */
#include "platform/headless/DemoScene.h"

#include "platform/core/Action.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/ShapeNode.h"
#include "platform/core/View.h"

#include <numbers>

namespace platform {

DemoScene::DemoScene(Size size) : Scene(size) {
    setBackgroundColor(Color::rgba(0.1, 0.2, 0.4, 1));
    label_ = LabelNode::create("Copperplate-Bold");
    label_->setName("Title");
    label_->setText("Xalvor");
    label_->setFontSize(24);
    // The label sits at the horizontal centre, 80% of the way up the scene.
    label_->setPosition(size.width / 2, size.height * 0.8);
    // A z of 10 keeps the title above the ring's -1.
    label_->setZPosition(10);
    addChild(label_);

    box_ = SpriteNode::createEmpty({40, 40}, Color::yellow());
    box_->setName("Box");
    box_->setPosition(size.width / 2, size.height / 2);
    addChild(box_);

    Path ring;
    // The two half arcs, 0 to pi and then pi back to 0, both of radius 30 around the node's
    // origin, together trace a full circle.
    ring.addArc(0, 0, 30, 0, std::numbers::pi, true);
    ring.addArc(0, 0, 30, std::numbers::pi, 0, true);
    auto shape = ShapeNode::create(ring);
    shape->setName("Ring");
    shape->setLineWidth(3);
    shape->setPosition(size.width / 2, size.height / 2);
    shape->setZPosition(-1);
    addChild(shape);
}

void DemoScene::registerScene() {
    SceneRegistry::add("Demo", [](Size s) { return std::make_shared<DemoScene>(s); });
}

// The frame time is ignored; each call only counts one frame.
void DemoScene::update(double) { ++frames_; }

void DemoScene::touchesEnded(const std::vector<Touch>& touches) {
    Point p = touches.front().location;
    lastX_ = p.x;
    lastY_ = p.y;
    // The corner is the left quarter and the top quarter: in a 400×300 scene, x < 100 and y > 225.
    if (p.x < size().width / 4 && p.y > size().height * 3 / 4) {
        Alert a{"Demo", "Start again?", {"No", "Yes"}, nullptr};
        View* v = view();
        Size s = size();
        // The handler captures the view pointer and the size by value, not this, so it does not
        // reach into this scene when the answer comes.
        a.onAnswer = [v, s](int i) {
            // Index 1 is the "Yes" button.
            if (i == 1 && v) v->presentScene(std::make_shared<DemoScene>(s), Transition::doorsClose(1.0));
        };
        if (v) v->presentAlert(std::move(a));
        // A corner touch returns here, so it is not counted as a tap.
        return;
    }
    ++taps_;
    NotificationCenter::defaultCenter().post("DemoTap");
    box_->runAction(Action::sequence({Action::playSound("Chute.mp3", false), Action::rotateBy(std::numbers::pi / 2, 0.25)}));
    schedule(0.5, "DemoTimer", [this] { ++timersFired_; });
}

void DemoScene::dumpFields(FieldWriter& w) const {
    w.field("taps", taps_);
    w.field("timersFired", timersFired_);
    w.field("frames", frames_);
    w.field("lastX", lastX_);
    w.field("lastY", lastY_);
    w.text("typed", typed_);
}

void DemoScene::textInput(const TextInput& input) {
    switch (input.kind) {
    case TextInput::Kind::Text: typed_ += input.text; break;
    // Backspace removes the last character of typed_.
    case TextInput::Kind::Backspace: eraseLastCharacter(typed_); break;
    case TextInput::Kind::Enter: typed_ += "<enter>"; break;
    case TextInput::Kind::Escape: typed_ += "<escape>"; break;
    }
}

}  // namespace platform
