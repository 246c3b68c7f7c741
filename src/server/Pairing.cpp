/*
 * Answers random pairing's two questions from two stores keyed by player or pair: met_ holds each
 * pair's key until the rematch gap ends, and leaves_ counts each player's early leaves. Every call
 * takes the time from its caller.
 */
#include "server/Pairing.h"

namespace server {

void Pairing::met(const std::string& a, const std::string& b, Clock::time_point now) {
    met_.hold(pairKey(a, b), now + options_.rematchGap);
}

bool Pairing::metRecently(const std::string& a, const std::string& b, Clock::time_point now) const {
    // A pair counts as met recently while any time is left on its hold.
    return met_.left(pairKey(a, b), now).count() > 0;
}

void Pairing::left(const std::string& id, Clock::time_point now) { leaves_.repeat(id, now); }

Millis Pairing::cooldown(const std::string& id, Clock::time_point now) const { return leaves_.left(id, now); }

void Pairing::prune(Clock::time_point now) {
    met_.prune(now);
    leaves_.prune(now);
}

}  // namespace server
