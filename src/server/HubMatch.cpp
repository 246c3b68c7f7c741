// Matchmaking, invitations and the relay of match data.

#include "server/Hub.h"

namespace server {

std::string Hub::newId(char prefix) {
    std::string id(1, prefix);
    id += std::to_string(nextId_++);
    return id;
}

bool Hub::inMatch(const Connection& c) const {
    auto it = matches_.find(c.session.match);
    return it != matches_.end() && it->second.size() > 1;
}

void Hub::find(Connection& c, const Request& r) {
    Session& s = c.session;
    if (!r.invite.empty()) {
        auto it = invites_.find(r.invite);
        Connection* from = it != invites_.end() && it->second.to == s.id ? player(it->second.from)
                                                                          : nullptr;
        if (!from || from->session.seek != Session::Seek::Inviting ||
            from->session.invite != r.invite) {
            return refuse(c, r.rid, "unknown", "the invitation is no longer valid");
        }
        inviteTo_.erase(it->second.to);
        invites_.erase(it);
        from->session.invite.clear();
        leaveMatch(c);
        stopSeeking(c);
        reply(c, r.rid);
        return makeMatch(*from, c);
    }
    if (!r.to.empty()) {
        Connection* other = player(r.to);
        if (!other) return refuse(c, r.rid, "unknown", "that player is not signed in");
        if (other == &c) return refuse(c, r.rid, "range", "a player cannot invite itself");
        if (inMatch(*other) || inviteTo_.count(r.to)) {
            return refuse(c, r.rid, "busy", other->session.alias + " is busy");
        }
        leaveMatch(c);
        stopSeeking(c);
        const std::string id = newId('i');
        invites_[id] = Invite{s.id, r.to, Clock::now() + options_.invitation};
        inviteTo_[r.to] = id;
        s.seek = Session::Seek::Inviting;
        s.invite = id;
        reply(c, r.rid);
        return send(*other, {{"ev", "invite"}, {"invite", id}, {"from", s.id}, {"alias", s.alias}});
    }
    leaveMatch(c);
    stopSeeking(c);
    reply(c, r.rid);
    while (!waiting_.empty()) {
        const std::string id = std::move(waiting_.front());
        waiting_.pop_front();
        Connection* other = player(id);
        if (other && other != &c && other->session.seek == Session::Seek::Random) {
            return makeMatch(*other, c);
        }
    }
    s.seek = Session::Seek::Random;
    waiting_.push_back(s.id);
}

void Hub::decline(Connection& c, const Request& r) {
    auto it = invites_.find(r.invite);
    if (it == invites_.end() || it->second.to != c.session.id) {
        return refuse(c, r.rid, "unknown", "no such invitation");
    }
    reply(c, r.rid);
    inviteFailed(r.invite, r.busy ? "busy" : "declined",
                 c.session.alias + (r.busy ? " is busy" : " declined the invitation"));
}

void Hub::inviteFailed(std::string inviteId, const std::string& reason,
                       const std::string& error) {
    auto it = invites_.find(inviteId);
    if (it == invites_.end()) return;
    const Invite invite = it->second;
    invites_.erase(it);
    if (auto to = inviteTo_.find(invite.to); to != inviteTo_.end() && to->second == inviteId) {
        inviteTo_.erase(to);
    }
    if (Connection* from = player(invite.from); from && from->session.invite == inviteId) {
        from->session.seek = Session::Seek::None;
        from->session.invite.clear();
        send(*from, {{"ev", "findfailed"}, {"reason", reason}, {"error", error}});
    }
}

void Hub::stopSeeking(Connection& c) {
    Session& s = c.session;
    if (s.seek == Session::Seek::Inviting) {
        auto it = invites_.find(s.invite);
        if (it != invites_.end()) {
            if (auto to = inviteTo_.find(it->second.to); to != inviteTo_.end() && to->second == s.invite) {
                inviteTo_.erase(to);
            }
            invites_.erase(it);
        }
    }
    // A random seeker's place in the queue is skipped when its turn comes.
    s.seek = Session::Seek::None;
    s.invite.clear();
}

void Hub::makeMatch(Connection& a, Connection& b) {
    const std::string id = newId('m');
    matches_[id] = {a.session.id, b.session.id};
    for (auto [me, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        me->session.seek = Session::Seek::None;
        me->session.invite.clear();
        me->session.match = id;
        me->session.matchStarted = Clock::now();
        me->session.matchSent = 0;
        auto& seen = opponents_[me->session.id];
        if (seen.size() < 256) seen.insert(other->session.id);
        send(*me, {{"ev", "match"}, {"match", id}, {"players", {other->session.id}}, {"expected", 0}});
    }
    log("match " + id + ": " + a.session.id + " and " + b.session.id);
}

void Hub::leaveMatch(Connection& c) {
    Session& s = c.session;
    if (s.match.empty()) return;
    auto it = matches_.find(s.match);
    if (it != matches_.end()) {
        // The match ends for everyone in it: the others hear that this player is gone.
        const std::vector<std::string> everyone = std::move(it->second);
        matches_.erase(it);
        matchEnded(c, everyone);
        for (const auto& other : everyone) {
            Connection* o = other == s.id ? nullptr : player(other);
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
    if (r.match != s.match || it == matches_.end()) {
        return refuse(c, r.rid, "unknown", "not in that match");
    }
    const std::string out =
        json{{"ev", "data"}, {"match", r.match}, {"from", s.id}, {"data", r.data}}.dump();
    const std::vector<std::string> others = it->second;  // a send may end the match
    ++c.session.matchSent;
    for (const auto& id : others) {
        Connection* o = id == s.id ? nullptr : player(id);
        if (o && o->session.match == r.match) o->send(out);
    }
    reply(c, r.rid);
}

}  // namespace server
