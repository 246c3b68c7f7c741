#pragma once
// Move codes of the online-match record's Colonne that the game network writes itself and
// no device ever sends.

#include <cstdint>

namespace store {

/// The service saw the opponent leave or lose its connection while this game's stayed up:
/// the game ends in the local player's favour.
inline constexpr std::int32_t kColonneDeconnexion = 15;
/// This game left the match itself: its own connection to the game network was lost, or its
/// sign-in was taken over by another game with the same key. It cannot tell what became of
/// the opponent, so the game ends without points for a match it did not finish.
inline constexpr std::int32_t kColonneQuittee = 16;

}  // namespace store
