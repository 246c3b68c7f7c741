/*
 * Serializes the view into one JSON object, then into one line: the clock, the scene's class, the
 * scene's own fields through a FieldWriter adapter, each node after the scene in drawing order,
 * the open alert and the logged events. ordered_json keeps keys in insertion order, so the output
 * keeps the order in which the code writes them. Every human-readable text passes through
 * withoutIsolates. Label frames and alert layout appear only when the backend can measure text.
 */
#include "platform/headless/Dump.h"

#include "platform/core/Alert.h"
#include "platform/core/Events.h"
#include "platform/core/LabelFit.h"
#include "platform/core/LabelNode.h"
#include "platform/core/NameRun.h"
#include "platform/core/ShapeNode.h"
#include "platform/core/SpriteNode.h"
#include "platform/core/View.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

using Json = nlohmann::ordered_json;

// Adapts the scene's FieldWriter calls to keys of one JSON object; writing the same name twice
// keeps the later value.
class JsonFieldWriter final : public FieldWriter {
public:
    explicit JsonFieldWriter(Json& out) : out_(out) {}
    void integer(const std::string& name, std::int64_t v) override { out_[name] = v; }
    void real(const std::string& name, double v) override { out_[name] = v; }
    void text(const std::string& name, const std::string& v) override { out_[name] = withoutIsolates(v); }
    void ints(const std::string& name, const std::vector<int>& v) override { out_[name] = v; }

private:
    Json& out_;
};

Json rect(const Rect& r) {
    return Json{{"x", r.origin.x}, {"y", r.origin.y}, {"width", r.size.width}, {"height", r.size.height}};
}

// Writes the properties every node has, then adds the extras of the first matching kind (sprite,
// label or shape); other kinds get only the common keys. "scale" reports only the x scale.
Json describe(const View& view, Node& n) {
    Json j;
    j["name"] = n.name();
    j["kind"] = n.kind();
    j["x"] = n.position().x;
    j["y"] = n.position().y;
    j["z"] = n.zPosition();
    j["scale"] = n.xScale();
    j["alpha"] = n.alpha();
    j["hidden"] = n.isHidden();
    if (auto* s = dynamic_cast<SpriteNode*>(&n)) {
        j["image"] = s->imageName();
    } else if (auto* l = dynamic_cast<LabelNode*>(&n)) {
        j["text"] = withoutIsolates(l->text());
        j["font"] = l->fontName();
        j["fontSize"] = l->fontSize();
        // Where the text is drawn, known when the backend measures text.
        const LabelInView drawn = labelInView(view, *l);
        // With no measured drawing, the label has no "frame" or "textScale" keys at all.
        if (drawn.drawn) {
            j["frame"] = rect(drawn.frame);
            j["textScale"] = drawn.scale;
            // A label that keeps its text in a box (a text field) shows only what is inside.
            if (drawn.clipped) j["clipped"] = true;
        }
    } else if (auto* sh = dynamic_cast<ShapeNode*>(&n)) {
        j["lineWidth"] = sh->lineWidth();
    }
    return j;
}

// Texts are dumped as a reader reads them: a name's isolate marks (NameRun.h) left out.
Json describe(const View& view, const Alert& a) {
    std::vector<std::string> labels;
    for (const std::string& b : a.buttons) labels.push_back(withoutIsolates(b));
    Json j{{"title", withoutIsolates(a.title)}, {"message", withoutIsolates(a.message)}, {"buttons", labels}};
    // Without a measurer, the alert carries only its title, message and button texts.
    if (!textMeasurer()) return j;  // where it is drawn is known when the backend measures text
    const Scene* scene = view.scene();
    // The layout uses the scene's size, and the view's size when no scene is shown.
    const AlertLayout l = layoutAlert(a, scene ? scene->size() : view.size());
    j["box"] = rect(l.box);
    Json lines = Json::array();
    // Each laid-out line is tagged with its part, so the single "lines" array can hold the title
    // lines, then the message lines, then the button labels, in that order.
    auto add = [&lines](const char* part, const std::vector<AlertLine>& from) {
        for (const AlertLine& line : from)
            lines.push_back(Json{{"part", part}, {"text", withoutIsolates(line.text)}, {"fontSize", line.fontSize}, {"frame", rect(line.frame)}});
    };
    add("title", l.titleLines);
    add("message", l.messageLines);
    add("button", l.buttonLabels);
    j["lines"] = std::move(lines);
    Json buttons = Json::array();
    for (const Rect& b : l.buttons) buttons.push_back(rect(b));
    j["buttonFrames"] = std::move(buttons);
    return j;
}

}  // namespace

std::string dumpView(View& view) {
    Json d;
    d["t"] = view.now();
    Scene* scene = view.scene();
    // With no scene, "scene" is JSON null, "fields" stays an empty object and "nodes" an empty
    // array.
    d["scene"] = scene ? Json(scene->className()) : Json(nullptr);
    Json fields = Json::object();
    if (scene) {
        JsonFieldWriter w(fields);
        scene->dumpFields(w);
    }
    d["fields"] = std::move(fields);
    Json nodes = Json::array();
    if (scene) {
        // The first entry of the draw order is the scene itself, so the loop starts at index 1.
        std::vector<Node*> order = scene->drawOrder();
        for (std::size_t i = 1; i < order.size(); ++i) nodes.push_back(describe(view, *order[i]));  // [0] is the scene
    }
    d["nodes"] = std::move(nodes);
    if (const Alert* a = view.alert())
        d["alert"] = describe(view, *a);
    else
        d["alert"] = nullptr;
    // takeAll empties the log, so the next dump holds only later events.
    d["events"] = EventLog::instance().takeAll();
    // Texts come from files and the network: never let bad UTF-8 abort a dump.
    return d.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace platform
