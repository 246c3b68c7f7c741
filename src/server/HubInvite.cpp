// Invitations: sent to one player, accepted, declined, withdrawn or left to expire. Whoever
// waits on an invitation hears how it ended, and an inviter, and every key from its source,
// waits a while before inviting the same player again, so invitations cannot be cycled to
// flood or hold a player, with one key or many.

#include "server/Hub.h"

namespace server {

namespace {
// The newline between the two parts keeps ("ab", "c") apart from ("a", "bc"), which give "ab\nc"
// and "a\nbc". Each inviter key and each source address therefore gets its own cooldown entry for
// each invited player.
std::string inviterKey(const std::string& from, const std::string& to) { return from + '\n' + to; }
}  // namespace

void Hub::invite(Connection& c, const Request& r) {
    Session& s = c.session;
    Connection* other = player(r.to);
    if (!other) return refuse(c, r.rid, "unknown", "that player is not signed in");
    // Inviting oneself is the only refusal here that also counts a strike. The other refusals are
    // plain answers.
    if (other == &c) return refuseStrike(c, r.rid, "range", "a player cannot invite itself");
    // inviteTo_ maps each invitee to one invitation id, so a player holds at most one pending
    // invitation at a time.
    if (inMatch(*other) || inviteTo_.count(r.to)) {
        return refuse(c, r.rid, "busy", other->session.alias + " is busy");
    }
    const auto now = Clock::now();
    const Millis byKey = inviteCooldowns_.left(inviterKey(s.id, r.to), now);
    const Millis byAddress = inviteCooldowns_.left(inviterKey(s.source, r.to), now);
    // A new key from the same address still waits out the address's cooldown. The wait quoted is
    // the larger of the two, and the text names the key's own cooldown whenever that one runs. For
    // example, byKey 0 and byAddress 12 s give "was invited from your address", with a 12 s wait.
    if (byKey.count() > 0 || byAddress.count() > 0) {
        const std::string& alias = other->session.alias;
        const std::string what = byKey.count() > 0 ? "you invited " + alias
                                                   : alias + " was invited from your address";
        const Millis wait = std::max(byKey, byAddress);
        return refuse(c, r.rid, "rate", what + " a moment ago; try again in " + inSeconds(wait));
    }
    // The inviter's current match and search end before the new invitation is stored. Any earlier
    // invitation of its own is therefore withdrawn, with its cooldown, before s.invite takes the
    // new id.
    leaveMatch(c);
    stopSeeking(c);
    const std::string id = newId('i');
    // fromSource is kept so that the address cooldown can still be set when the invitation ends.
    // The deadline is what sweepInvites expires it by.
    invites_[id] = Invite{s.id, r.to, s.alias, s.source, now + options_.invitation};
    inviteTo_[r.to] = id;
    s.seek = Session::Seek::Inviting;
    s.invite = id;
    s.invited = r.to;
    reply(c, r.rid);
    send(*other, {{"ev", "invite"}, {"invite", id}, {"from", s.id}, {"alias", s.alias}});
}

void Hub::acceptInvite(Connection& c, const Request& r) {
    Session& s = c.session;
    auto it = invites_.find(r.invite);
    Connection* from = it != invites_.end() && it->second.to == s.id ? player(it->second.from)
                                                                      : nullptr;
    // The inviter must still be signed in, still inviting, and waiting on this very invitation. If
    // an ended invitation is remembered for this player under this id, its own reason (such as
    // "withdrawn") is given instead of the generic answer.
    if (!from || from->session.seek != Session::Seek::Inviting ||
        from->session.invite != r.invite) {
        auto ended = endedInvites_.find(s.id);
        if (ended != endedInvites_.end() && ended->second.id == r.invite) {
            return refuse(c, r.rid, ended->second.reason, ended->second.error);
        }
        return refuse(c, r.rid, "unknown", "the invitation is no longer valid");
    }
    // An accepted invitation leaves no endedInvites_ entry and sets no cooldown.
    inviteTo_.erase(it->second.to);
    invites_.erase(it);
    from->session.invite.clear();
    leaveMatch(c);
    stopSeeking(c);
    reply(c, r.rid);
    makeMatch(*from, c, false);
}

void Hub::decline(Connection& c, const Request& r) {
    auto it = invites_.find(r.invite);
    if (it == invites_.end() || it->second.to != c.session.id) {
        // Withdrawn or expired meanwhile: it is declined already (a game's automatic "busy"
        // answer may cross the withdrawal).
        auto ended = endedInvites_.find(c.session.id);
        // Declining an invitation that already ended for this player is answered as a success.
        if (ended != endedInvites_.end() && ended->second.id == r.invite) return reply(c, r.rid);
        return refuse(c, r.rid, "unknown", "no such invitation");
    }
    reply(c, r.rid);
    const std::string id = r.invite;
    // The inviter hears "busy" or "declined". The invitee's ending is recorded, and the usual
    // cooldown is set on both the inviter's key and its address.
    if (auto invite = takeInvite(id)) {
        inviteFailed(*invite, id, r.busy ? "busy" : "declined",
                     c.session.alias + (r.busy ? " is busy" : " declined the invitation"));
        inviteEnded(*invite, id, "unknown", "this invitation was declined", options_.inviteCooldown);
    }
}

std::optional<Hub::Invite> Hub::takeInvite(std::string inviteId) {
    auto it = invites_.find(inviteId);
    if (it == invites_.end()) return std::nullopt;
    Invite invite = std::move(it->second);
    invites_.erase(it);
    // The invitee's entry is erased only while it still names this id, so it never removes a
    // different invitation to that player.
    if (auto to = inviteTo_.find(invite.to); to != inviteTo_.end() && to->second == inviteId) {
        inviteTo_.erase(to);
    }
    return invite;
}

void Hub::inviteFailed(const Invite& invite, const std::string& inviteId, const std::string& reason,
                       const std::string& error) {
    // Only an inviter still signed in and still waiting on this invitation is told, and is
    // returned to Seek::None.
    if (Connection* from = player(invite.from); from && from->session.invite == inviteId) {
        from->session.seek = Session::Seek::None;
        from->session.invite.clear();
        send(*from, {{"ev", "findfailed"}, {"reason", reason}, {"error", error}});
    }
}

void Hub::withdrawn(const Invite& invite, const std::string& inviteId, const std::string& reason,
                    const std::string& error, Millis cooldown) {
    if (Connection* to = player(invite.to)) {
        send(*to, {{"ev", "withdrawn"}, {"invite", inviteId}, {"reason", reason}});
    }
    // The ending is always recorded as "withdrawn". The passed reason ("timeout", "gone",
    // "cancelled") reaches only the event sent to the invitee.
    inviteEnded(invite, inviteId, "withdrawn", error, cooldown);
}

void Hub::inviteEnded(const Invite& invite, const std::string& inviteId, const std::string& reason,
                      const std::string& error, Millis cooldown) {
    const auto now = Clock::now();
    // There is one entry per invitee, so a later ending overwrites an earlier one. It is kept for
    // as long as an invitation lasts.
    endedInvites_[invite.to] = EndedInvite{inviteId, reason, error, now + options_.invitation};
    for (const auto* by : {&invite.from, &invite.fromSource}) {
        inviteCooldowns_.hold(inviterKey(*by, invite.to), now + cooldown);
    }
}

void Hub::sweepInvites(Clock::time_point now) {
    // Ids are collected first because takeInvite erases from invites_, which would break the loop
    // over it.
    std::vector<std::string> expired;
    for (const auto& [id, invite] : invites_) {
        if (now > invite.deadline) expired.push_back(id);
    }
    for (const auto& id : expired) {
        auto invite = takeInvite(id);
        if (!invite) continue;
        inviteFailed(*invite, id, "timeout", "the invitation was not answered");
        // Left unanswered, the same player is not invited again for as long.
        withdrawn(*invite, id, "timeout", "the invitation from " + invite->fromAlias + " expired",
                  std::max(options_.inviteCooldown, options_.invitation));
    }
    std::erase_if(endedInvites_, [now](const auto& entry) { return entry.second.until <= now; });
    inviteCooldowns_.prune(now);
}

}  // namespace server
