/*
 * Joins a player's name and a game text with exactly one space, whatever white space sits at the
 * ends that meet, and uses the elided form of the text before a name that starts with a vowel.
 * PremierCaractere cuts off the first UTF-8 character by looking at its lead byte.
 * CommenceParVoyelle compares that whole character with each character of the vowel table in turn.
 * Joint trims the facing ends and adds the single space. The public functions wrap the trimmed
 * name with platform::nameRun before joining it.
 */
#include "store/Phrases.h"

#include "platform/core/NameRun.h"
#include "platform/system/WhiteSpace.h"

namespace store {

namespace {

// The vowels, in UTF-8; a name is checked by its first character.
constexpr std::string_view kVoyelles =
    "aeiouAEIOU"
    "àáâãäåāăąèéêëēĕėęěìíîïĩīĭįıòóôõöøōŏőùúûüũūŭůűųæœ"
    "ÀÁÂÃÄÅĀĂĄÈÉÊËĒĔĖĘĚÌÍÎÏĨĪĬĮİÒÓÔÕÖØŌŎŐÙÚÛÜŨŪŬŮŰŲÆŒ";

// The bytes of the first UTF-8 character of `t` ("" for an empty text).
std::string_view PremierCaractere(std::string_view t) {
    if (t.empty()) return t;
    const auto tete = static_cast<unsigned char>(t[0]);
    std::size_t n = 1;
    // The lead byte gives the character's length: 0xf0 and up starts 4 bytes, 0xe0 and up 3, 0xc0
    // and up 2, anything lower 1. For example "é" is 0xc3 0xa9, so 2 bytes. substr stops at the
    // end of a text that is cut short.
    if (tete >= 0xf0) {
        n = 4;
    } else if (tete >= 0xe0) {
        n = 3;
    } else if (tete >= 0xc0) {
        n = 2;
    }
    return t.substr(0, n);
}

std::string Joint(std::string_view gauche, std::string_view droite) {
    gauche = platform::withoutTrailingWhiteSpace(gauche);
    droite = platform::withoutLeadingWhiteSpace(droite);
    std::string out(gauche);
    // The space goes in only when both sides still hold something after trimming: "Alba " and "
    // attend" give "Alba attend", while "" and "attend" give "attend".
    if (!gauche.empty() && !droite.empty()) out += ' ';
    out += droite;
    return out;
}

}  // namespace

bool CommenceParVoyelle(std::string_view texte) {
    const std::string_view c = PremierCaractere(texte);
    if (c.empty()) return false;
    // Matching whole characters, not bytes, keeps a multibyte vowel from being matched by a single
    // byte it shares with another character.
    for (std::string_view reste = kVoyelles; !reste.empty();) {
        const std::string_view v = PremierCaractere(reste);
        if (v == c) return true;
        reste.remove_prefix(v.size());
    }
    return false;
}

std::string NomPuisTexte(std::string_view nom, std::string_view texte) {
    return Joint(platform::nameRun(platform::withoutWhiteSpaceAround(nom)), texte);
}

std::string TextePuisNom(std::string_view texte, std::string_view nom, std::string_view elision) {
    const std::string_view n = platform::withoutWhiteSpaceAround(nom);
    // The elided form takes the place of `texte` entirely and gets no space after it, because the
    // apostrophe already ends it.
    if (!elision.empty() && CommenceParVoyelle(n)) return std::string(elision) + platform::nameRun(n);
    return Joint(texte, platform::nameRun(n));
}

}  // namespace store
