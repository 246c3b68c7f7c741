/*
 * Decides what a piece of typed text adds to the alias field and how to word what was left out.
 * typeIntoAliasField walks the joined field and piece character by character, passing over
 * characters wholly inside the field. It drops the byte ranges the network rules refuse, and stops
 * taking text once the field would pass net::kMaxName bytes. Everything dropped or past the limit
 * collects in leftOut. leftOutSaid turns that result into one sentence that notes the limit and
 * quotes a shortened copy of what was left out.
 */
#include "app/menu/SignInPanelField.h"

#include <algorithm>
#include <utility>

#include "net/Protocol.h"
#include "net/Wire.h"
#include "platform/core/LabelFit.h"
#include "platform/core/NameRun.h"
#include "platform/core/TextLayout.h"

namespace app {

namespace {

// So many bytes of what was left out are shown at the most (whole characters), then "…".
constexpr std::size_t kShownLeftOut = 32;

// Cuts at the last character break within 32 bytes: 40 ASCII bytes give 32 bytes plus "…".
std::string shortened(const std::string& text) {
    if (text.size() <= kShownLeftOut) return text;
    std::size_t cut = 0;
    for (std::size_t end : platform::measurerOrEstimate().characterBreaks(text)) {
        if (end > kShownLeftOut) break;
        cut = end;
    }
    return text.substr(0, cut) + "…";
}

}  // namespace

FieldTyping typeIntoAliasField(const std::string& field, const std::string& piece) {
    FieldTyping typed{field, {}, std::nullopt, false};
    // A piece that is not UTF-8 adds nothing and leaves nothing out; only the reason is set.
    if (!net::validUtf8(piece)) {
        typed.refused = net::AliasProblem::NotUtf8;
        return typed;
    }
    const std::string text = field + piece;
    const std::size_t from = field.size();
    const std::vector<net::RefusedCharacter> refused = net::typedCharactersRefused(text, from);
    auto nextRefused = refused.begin();
    std::size_t begin = 0;
    for (const std::size_t end : platform::measurerOrEstimate().characterBreaks(text)) {
        // character is the start of the current character, and begin moves to its end for the next
        // one.
        const std::size_t character = std::exchange(begin, end);
        if (end <= from) continue;
        const std::size_t start = std::max(character, from);  // what the piece adds to it
        // The added part, without the characters the rules refuse.
        std::string allowed;
        bool bad = false;
        for (std::size_t at = start; at < end;) {
            if (nextRefused != refused.end() && nextRefused->at == at) {
                // Only the first reason is kept, and none once the limit is reached.
                if (!typed.refused && !typed.atLimit) typed.refused = nextRefused->why;
                bad = true;
                at += (nextRefused++)->length;
                continue;
            }
            allowed += text[at++];
        }
        if (!bad && !typed.atLimit && typed.field.size() + (end - start) > net::kMaxName) {
            typed.atLimit = true;
            // A character the piece would finish goes whole, with its part already in the field.
            if (character < from) {
                allowed.insert(0, typed.field, character);
                typed.field.resize(character);
            }
        }
        // Once the limit is reached, every later character of the piece also goes to leftOut.
        if (bad || typed.atLimit) {
            typed.leftOut += allowed;
            continue;
        }
        typed.field += allowed;
    }
    return typed;
}

std::string leftOutSaid(const SignInWords& words, const FieldTyping& typed) {
    std::string said = typed.atLimit ? words.atLimit : "";
    if (typed.leftOut.empty()) return said;
    if (!said.empty()) said += ". ";
    const std::string sentence = words.leftOut;
    // A shortened, run-formatted copy of leftOut takes the place of the sentence's "{}".
    const std::size_t slot = sentence.find("{}");
    return said + sentence.substr(0, slot) + platform::nameRun(shortened(typed.leftOut)) +
           sentence.substr(slot + 2);
}

}  // namespace app
