#pragma once
// Move codes of the online-match record's Colonne that the game network writes itself and
// no device ever sends.

#include <cstdint>

namespace store {

/// The opponent left or was lost: the game ends in the local player's favour.
inline constexpr std::int32_t kColonneDeconnexion = 15;
/// This game's sign-in was taken over by another game with the same key: the game ends
/// without points for a match it did not finish.
inline constexpr std::int32_t kColonneRemplace = 16;

}  // namespace store
