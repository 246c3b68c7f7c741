// Random matchmaking, matches and the relay of match data.

#include "server/Hub.h"

namespace server {

// Ids draw on the same counter as search tickets. With prefix 'm' and counter 41 the id is "m41",
// and the next ticket gets 42.
std::string Hub::newId(char prefix) {
    std::string id(1, prefix);
    id += std::to_string(nextId_++);
    return id;
}

bool Hub::inMatch(const Connection& c) const {
    auto it = matches_.find(c.session.match);
    // A match id with no entry, or a match listing one player, counts as not being in a match.
    return it != matches_.end() && it->second.players.size() > 1;
}

void Hub::find(Connection& c, const Request& r) {
    if (!r.invite.empty()) return acceptInvite(c, r);
    if (!r.to.empty()) return invite(c, r);
    leaveMatch(c);
    stopSeeking(c);
    // The reply goes out before pairing, so the client hears its answer before any "match" event.
    reply(c, r.rid);
    seekRandom(c);
}

void Hub::seekRandom(Connection& c) {
    Session& s = c.session;
    s.seek = Session::Seek::Random;
    // Entries left in waiting_ or cooling_ under an older ticket no longer match this one, and
    // seeker() treats them as gone.
    s.ticket = nextId_++;  // places of earlier searches in the queue no longer count
    const auto now = Clock::now();
    if (const Millis wait = pairing_.cooldown(s.id, now); wait.count() > 0) {
        logOnce(c, "cooldown",
                "left random matches before their end; paired again in " + inSeconds(wait));
        // A cooling seeker waits in cooling_, not in the queue. sweepSeekers moves it on once its
        // cooldown has passed.
        cooling_.push_back({s.id, s.ticket});
        return;
    }
    pairRandom(c, now);
}

void Hub::pairRandom(Connection& c, Clock::time_point now) {
    // The queue is read oldest first. Stale entries are dropped, and seekers met recently are left
    // in place. The first other seeker is paired, and the newcomer joins the end only if none
    // fits.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        Connection* other = seeker(*it);
        if (!other || other == &c) {
            it = waiting_.erase(it);
        } else if (pairing_.metRecently(c.session.id, other->session.id, now)) {
            ++it;
        } else {
            waiting_.erase(it);
            // The waiting seeker is passed as the first player.
            return makeMatch(*other, c, true);
        }
    }
    waiting_.push_back({c.session.id, c.session.ticket});
}

Connection* Hub::seeker(const Seeker& place) {
    Connection* c = player(place.id);
    const bool current = c && c->session.seek == Session::Seek::Random &&
                         c->session.ticket == place.ticket;
    return current ? c : nullptr;
}

void Hub::sweepSeekers(Clock::time_point now) {
    std::vector<Seeker> due;
    std::erase_if(cooling_, [&](const Seeker& place) {
        // Stale entries are dropped, entries still cooling are kept, and those whose cooldown has
        // passed are moved to `due`.
        if (!seeker(place)) return true;
        if (pairing_.cooldown(place.id, now).count() > 0) return false;
        due.push_back(place);
        return true;
    });
    // Seekers kept apart because they just met may be paired once that has passed: the queue
    // is taken again from its oldest seeker.
    if (waiting_.size() > 1 || !due.empty()) {
        std::deque<Seeker> queue = std::exchange(waiting_, {});
        queue.insert(queue.end(), due.begin(), due.end());
        for (const Seeker& place : queue) {
            if (Connection* c = seeker(place)) pairRandom(*c, now);
        }
    }
    pairing_.prune(now);
}

void Hub::stopSeeking(Connection& c) {
    Session& s = c.session;
    // The reason is "gone" when the connection has already closed and "cancelled" otherwise. The
    // cooldown applies either way.
    if (s.seek == Session::Seek::Inviting) {
        if (auto invite = takeInvite(s.invite)) {
            const bool gone = !c.open();
            withdrawn(*invite, s.invite, gone ? "gone" : "cancelled",
                      s.alias + (gone ? " is gone" : " withdrew the invitation"),
                      options_.inviteCooldown);
        }
    }
    // A random seeker's place in the queue is skipped when its turn comes.
    s.seek = Session::Seek::None;
    s.invite.clear();
}

void Hub::makeMatch(Connection& a, Connection& b, bool random) {
    const std::string id = newId('m');
    const auto now = Clock::now();
    // oneNetwork is what matchEnded uses to decide whether finishing the match earns a kept slot.
    const bool oneNetwork = a.session.network == b.session.network;
    matches_[id] = Match{{a.session.id, b.session.id}, now, random, oneNetwork};
    // Marking the pair as met keeps pairRandom from pairing them again for a while.
    pairing_.met(a.session.id, b.session.id, now);
    for (auto [me, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        me->session.seek = Session::Seek::None;
        me->session.invite.clear();
        me->session.match = id;
        me->session.matchSent = 0;
        me->session.played = true;
        auto& seen = opponents_[me->session.id];
        // At most 256 distinct opponents are recorded per player; later ones are not added.
        if (seen.size() < 256) seen.insert(other->session.id);
        send(*me, {{"ev", "match"}, {"match", id}, {"players", {other->session.id}}, {"expected", 0}});
    }
    logFrom(a.session.network, "match", "match " + id + ": " + a.session.id + " and " + b.session.id);
}

void Hub::leaveMatch(Connection& c) {
    Session& s = c.session;
    if (s.match.empty()) return;
    auto it = matches_.find(s.match);
    if (it != matches_.end()) {
        // Leaving a random match before it was played out makes random pairing wait for this
        // player.
        if (it->second.random && playedOut(c, it->second).empty()) {
            pairing_.left(s.id, Clock::now());
        }
        matchEnded(c, it->second);
        // The match ends for everyone in it: the others hear that this player is gone.
        const std::vector<std::string> everyone = std::move(it->second.players);
        matches_.erase(it);
        for (const auto& other : everyone) {
            Connection* o = other == s.id ? nullptr : player(other);
            // Players already in another match are skipped. Each of the others has its match
            // cleared and hears state 2 for the leaver.
            if (!o || o->session.match != s.match) continue;
            o->session.match.clear();
            send(*o, {{"ev", "state"}, {"match", s.match}, {"player", s.id}, {"state", 2}});
        }
    }
    s.match.clear();
}

void Hub::relay(Connection& c, const Request& r) {
    const Session& s = c.session;
    auto it = matches_.find(r.match);
    // The sender must name its own match, and that match must still exist.
    if (r.match != s.match || it == matches_.end()) {
        return refuse(c, r.rid, "unknown", "not in that match");
    }
    const std::string out =
        json{{"ev", "data"}, {"match", r.match}, {"from", s.id}, {"data", r.data}}.dump();
    const std::vector<std::string> others = it->second.players;  // a send may end the match
    // Each relayed message counts toward the number playedOut requires from every player before a
    // match counts as played to its end.
    ++c.session.matchSent;
    for (const auto& id : others) {
        Connection* o = id == s.id ? nullptr : player(id);
        if (o && o->session.match == r.match) o->send(out);
    }
    reply(c, r.rid);
}

}  // namespace server
