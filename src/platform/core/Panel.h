#pragma once
// Typed text and modal panels: what a keyboard gives the game, and a panel of nodes that
// takes the touches and the typed text while it is open (a sign-in form, say).

#include "platform/core/Geometry.h"
#include "platform/core/Node.h"

#include <string>

namespace platform {

/// One piece of keyboard input: text typed (UTF-8), or an editing key.
struct TextInput {
    enum class Kind { Text, Backspace, Enter, Escape };
    Kind kind = Kind::Text;
    std::string text;  ///< the typed characters, for Kind::Text
};

/// A modal panel shown over the presented scene: its node is drawn above the scene (and
/// follows the view to the next scene), and while it is open every touch and every piece of
/// typed text goes to it, unless an alert is open above it.
class Panel {
public:
    virtual ~Panel() = default;
    /// The panel's nodes, in scene points; the view adds it to the presented scene.
    virtual NodePtr node() = 0;
    /// A finger went down at `p` (scene points).
    virtual void touchBegan(Point p) { (void)p; }
    /// A finger was lifted at `p`.
    virtual void touchEnded(Point p) { (void)p; }
    /// Keyboard input for the panel's focused field.
    virtual void textInput(const TextInput& input) { (void)input; }
};

/// Removes the last character from UTF-8 `text` as a reader sees it (a grapheme cluster:
/// an emoji with its skin tone or joined family, a flag, a letter with its accents), whole.
void eraseLastCharacter(std::string& text);

}  // namespace platform
