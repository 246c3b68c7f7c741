#pragma once
// The online scene's own steps of the match flow: the endings of an online game, the points
// and leaderboard scores, and the sending of move codes to the opponent.

#include <cstdint>
#include <string>

#include "flow/Flux.h"

namespace flow::online {

/// "+%d" of a side's points.
std::string Plus(int32_t n);
/// Reloads the scene's copies of the online-match record.
void Recharge(GameScene& s);
/// Writes the record, reloads it and asks the host to send the record's move code.
void Envoie(GameScene& s);
/// Flips the starting side of the next round (after every round that has a winner).
void BasculeDebut(GameScene& s);

/// The opponent's column as its move: the silence watch restarts and its token falls, of the
/// colour to play; FinChute then hands the turn over. Nothing into a full column.
void JoueColonneAdversaire(GameScene& s, int32_t colonne);
/// True from the moment the move that decides this round is seen (the opponent's token
/// falling, its time-out received, or the round's end here) until this device's countdown
/// ends, when the opponent begins the coming round and the game goes on: a column from the
/// opponent then is its first move of that round, which its device sent before this one was
/// ready. A column kept while the opponent's token falls is let go if the round goes on.
bool AvantPremierCoupAdversaire(const GameScene& s);

/// True while the opponent's token falls in a round under way: its move may decide the game.
bool ChuteAdverse(const GameScene& s);
/// A departure (code 14, 15, or 16 for this game's own link) that comes while the opponent's
/// token falls or once the game is decided on the board, before its result: held in
/// DepartRetenu for the end that move brings, and true. False (nothing held) otherwise.
bool RetientDepart(GameScene& s, int32_t code);
/// The game ends by departure `code` before a result: an abandon (14), this game's own lost
/// link (16) or a disconnection.
void FinDepart(GameScene& s, int32_t code);
/// The departure held while the opponent's token fell (DepartRetenu), once the token has
/// landed and the game goes on: the game ends by it, as it would have on its arrival.
/// Nothing while the game is decided (its end then takes the departure).
void DepartApresChute(GameScene& s);
/// The opponent's rematch request is shown: its sound and the button that accepts it.
void MontreDemandeAdversaire(GameScene& s);

/// The local player (MAJPoint1) or the opponent (MAJPoint2) takes the round: one point per
/// direction of the winning move, one for a round won on time, and the round win.
void MAJPoint1(GameScene& s);
void MAJPoint2(GameScene& s);
/// The leaderboard score labels: "%d", or "Score : -" for 0.
void MAJScore1(GameScene& s);
void MAJScore2(GameScene& s);
/// Posts the online achievements that Score1 has reached (11, 51, 101).
void VerificationGameCenter(GameScene& s);
/// The point award after a game: achievements, point sound, the points flying into the
/// scores, then the points and round wins zeroed.
void AttributionScore(GameScene& s);

/// The game won (own name, text 61) or lost (opponent's name, text 64), 2 s after the
/// deciding round: points into the scores, stored and reported, the award in 1 s, Replay (or
/// the opponent's rematch request, when it came meanwhile); a departure held meanwhile then
/// ends the game as a departure after a result (no points).
void FinPartieGagne(GameScene& s);
void FinPartiePerdu(GameScene& s);

/// Endings of a game that was not played out: the opponent gone after a result or silent
/// after a rematch request (text 71), an abandon (66), a disconnection (67). A result already
/// shown stays, and a game decided on the board gains no point. Each does nothing once the
/// game has been ended this way.
void FinPartieDepart(GameScene& s);
void FinPartieAbandon(GameScene& s);
void FinPartieDeconnection(GameScene& s);
/// The game ends without being played out because this game left the match (its connection
/// to the game network was lost, or its sign-in went to another game): no points, nothing
/// reported, no name announced; a result already shown (a game decided) stays on screen.
void FinPartieQuittee(GameScene& s);

/// True when a side has the round wins that decide the game.
bool SerieDecidee(const GameScene& s);
/// A round decided the game: the starting side flips and the record is stored and reloaded;
/// unless the game was already ended, its end (won when `gagne`) is due in 2 s and, when
/// `envoie`, the move code is sent. The score line shows the final round wins.
void FinSerie(GameScene& s, bool gagne, bool envoie);
/// A round had a winner and the game goes on: the next round in 1 s (ProchaineManche), the
/// starting side flips, the record is stored and reloaded and, when `envoie`, sent.
void SuiteSerie(GameScene& s, bool envoie);

/// The end of a round decided by a move time-out (the local one when `envoie`, which sends
/// code 11; the opponent's otherwise): the game's end in 2 s or the next round in 1 s.
void FinTempsEcoule(GameScene& s, bool envoie);

}  // namespace flow::online
