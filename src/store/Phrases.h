#pragma once
// How a player's name meets a text: one space between them, whatever white space the name or
// the text carry at that end (a no-break or ideographic space too), and the French elision of a
// word before a name that begins with a vowel ("En attente d'Alba"). The name stands in the
// text as a run of its own (platform/core/NameRun.h), so that a name written right to left
// keeps its order without turning the game's words around.

#include <string>
#include <string_view>

namespace store {

/// `nom`'s run then `texte` with exactly one space between them: white space around the name
/// and at the start of the text is dropped. With either one empty, the other alone.
std::string NomPuisTexte(std::string_view nom, std::string_view texte);

/// `texte` then `nom`'s run with exactly one space between them, as NomPuisTexte. When
/// `elision` is not empty and the name, without the white space around it, begins with a
/// vowel, `elision` then the name's run with no space instead ("En attente de" + "Alba" with
/// elision "En attente d'" gives "En attente d'Alba").
std::string TextePuisNom(std::string_view texte, std::string_view nom, std::string_view elision = {});

/// True when the text begins with a vowel, plain or accented, either case (a, e, i, o, u, and
/// the ligatures æ and œ). Not y, nor a silent h: a name's sound is beyond a table of letters.
bool CommenceParVoyelle(std::string_view texte);

}  // namespace store
