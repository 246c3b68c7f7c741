/*
 * Tracks each known match's players and their last state, so that admit() can pass new events and
 * mark repeated or unrelated ones; leave() and clear() forget matches.
 */
#include "platform/network/MatchRoster.h"

#include <algorithm>

namespace platform::network {

MatchRoster::Verdict MatchRoster::admit(const Event& e) {
    switch (e.kind) {
        case Event::Kind::MatchFound: {
            if (states_.count(e.match)) return Verdict::Repeat;
            auto& players = states_[e.match];
            // Every player starts at state 1, so a PlayerState of 1 that follows is a Repeat.
            for (const auto& p : e.players) players[p] = 1;
            order_.push_back(e.match);
            // order_ holds matches in arrival order, so past kMaxMatches the oldest one is
            // forgotten, and its later events become Foreign.
            if (order_.size() > kMaxMatches) {
                states_.erase(order_.front());
                order_.pop_front();
            }
            return Verdict::Pass;
        }
        case Event::Kind::Data:
        case Event::Kind::PlayerState: {
            auto match = states_.find(e.match);
            if (match == states_.end()) return Verdict::Foreign;
            auto player = match->second.find(e.player);
            if (player == match->second.end()) return Verdict::Foreign;
            if (e.kind == Event::Kind::Data) return Verdict::Pass;
            if (player->second == e.state) return Verdict::Repeat;
            player->second = e.state;
            if (e.state == 2) leave(e.match);  // a player gone ends the match
            return Verdict::Pass;
        }
        default:
            return Verdict::Pass;
    }
}

void MatchRoster::leave(const std::string& match) {
    states_.erase(match);
    // The match may sit anywhere in order_ because a gone player ends it early, so it is removed
    // by value.
    order_.erase(std::remove(order_.begin(), order_.end(), match), order_.end());
}

void MatchRoster::clear() {
    states_.clear();
    order_.clear();
}

}  // namespace platform::network
