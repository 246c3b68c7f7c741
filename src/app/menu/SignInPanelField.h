#pragma once
// What the sign-in panel's alias field takes of a piece of typed text: whole characters as a
// reader sees them (grapheme clusters), those the alias rules allow, up to a name's length;
// and how the panel says what it left out.

#include <optional>
#include <string>

#include "app/words/SignInWords.h"
#include "net/Alias.h"

namespace app {

/// What the alias field made of one piece of typed text.
struct FieldTyping {
    std::string field;                         ///< the field's text after the piece
    std::string leftOut;                       ///< what was not taken, without the characters the rules refuse
    std::optional<net::AliasProblem> refused;  ///< why the rules refused a character of the piece
    bool atLimit = false;                      ///< the rest would have made the alias too long
};

/// Types `piece` (UTF-8: a key, or all that an emoji picker or a paste sends at once, which may
/// end inside a character the next piece finishes) after `field`. Each character of it, as a
/// reader sees it, that the alias rules allow is taken in order, until one would make the alias
/// longer than a name may be; the others are left out. A character that would pass the limit
/// goes whole, with the part of it already in the field (a flag's first letter, an emoji whose
/// U+FE0F does not fit): the field never keeps half a character.
FieldTyping typeIntoAliasField(const std::string& field, const std::string& piece);

/// What the panel says under the field of a piece that was not taken whole, in the language
/// of `words`: that the alias is as long as it can be, and what was left out (its first
/// characters, as a run of its own); "" when all was taken or nothing visible was left out.
std::string leftOutSaid(const SignInWords& words, const FieldTyping& typed);

}  // namespace app
