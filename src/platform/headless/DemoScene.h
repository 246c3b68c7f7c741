#pragma once

#include "platform/core/LabelNode.h"
#include "platform/core/Scene.h"
#include "platform/core/SpriteNode.h"

namespace platform {

/// A small stand-in scene for the driver and its tests: a tap anywhere counts, posts
/// "DemoTap", plays "Chute" and fires the timer "DemoTimer" 0.5 s later; a tap in the
/// top-left corner opens an alert whose second button presents a fresh demo scene with a
/// 1-second doors-close transition. Typed text collects in the dump field "typed".
class DemoScene : public Scene {
public:
    /// A demo scene of the given size.
    explicit DemoScene(Size size);
    /// Registers the scene as "Demo".
    static void registerScene();

    std::string className() const override { return "Demo"; }
    void update(double now) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void dumpFields(FieldWriter& w) const override;
    void textInput(const TextInput& input) override;
    bool takesText() const override { return true; }

private:
    LabelNodePtr label_;
    SpriteNodePtr box_;
    std::string typed_;
    int taps_ = 0;
    int timersFired_ = 0;
    int frames_ = 0;
    double lastX_ = 0, lastY_ = 0;
};

}  // namespace platform
