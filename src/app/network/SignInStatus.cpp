/*
 * Keeps one process-wide not-signed-in reason in a function-local static. The reason is either a
 * fixed text or a function that words it for a language row. Each setter replaces the whole
 * reason. The readers return the stored text, or call the function when there is one.
 */
#include "app/network/SignInStatus.h"

#include <utility>

namespace app {

namespace {
struct Reason {
    std::string text;                       // as set; a saying's in English
    std::function<std::string(int)> say;  // null for a text
};
// The static is built on first use, so the reason reads as an empty text with no function until a
// setter runs.
Reason& reason() {
    static Reason kept;
    return kept;
}
}  // namespace

const std::string& notSignedInReason() { return reason().text; }

std::string notSignedInReason(int langage) {
    const Reason& r = reason();
    return r.say ? r.say(langage) : r.text;
}

void setNotSignedInReason(std::string text) { reason() = {std::move(text), nullptr}; }

void setNotSignedInReason(std::function<std::string(int langage)> say) {
    // Row 1 is called once to fill text, so the language-free reader still has a text. A null say
    // leaves text empty and say null, which reads the same as a cleared reason.
    std::string english = say ? say(1) : std::string();
    reason() = {std::move(english), std::move(say)};
}

}  // namespace app
