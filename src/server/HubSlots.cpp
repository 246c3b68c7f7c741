// Connection slots and what earns a player its place: connections that have not signed in
// take a small share and make room for each other, busiest source first; within a source's
// own slots, the one that has gone longest since its start with no sign-in under way makes
// room for a new one; players who never finished a match against another network take what
// the share kept for those who have leaves, and none in a match is dropped for them; a match
// played to its end marks both players; registrations that never got there expire.

#include <ctime>

#include "server/Hub.h"

namespace server {

namespace {

std::size_t countOf(const std::unordered_map<std::string, std::size_t>& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

void lower(std::unordered_map<std::string, std::size_t>& map, const std::string& key) {
    if (auto it = map.find(key); it != map.end() && --it->second == 0) map.erase(it);
}

std::size_t share(std::size_t total, double part) {
    return static_cast<std::size_t>(double(total) * part);
}

}  // namespace

std::size_t Hub::guestSlots() const {
    return std::max<std::size_t>(1, share(options_.maxConnections, options_.guestShare));
}

std::size_t Hub::playerSlots() const {
    const std::size_t all = options_.maxConnections;
    return std::max<std::size_t>(1, all - std::min(all, guestSlots()));
}

std::size_t Hub::newcomerSlots() const {
    const std::size_t kept = share(options_.maxConnections, options_.veteranShare);
    return playerSlots() - std::min(playerSlots(), kept);
}

bool Hub::newcomersFull() const {
    return newcomers_ >= newcomerSlots() || players_.size() >= playerSlots();
}

std::string Hub::admitGuest(const std::string& source) {
    if (conns_.size() >= options_.maxConnections) return "too many connections";
    return slotFor(source);
}

std::string Hub::slotFor(const std::string& source) {
    const bool addressFull = countOf(perAddress_, source) >= options_.maxPerAddress;
    if (addressFull || countOf(guestsFrom_, source) >= options_.guestsPerAddress) {
        // Full: a connection of its own that has proven nothing makes room, oldest first.
        Connection* idle = idleGuest(source);
        if (!idle) {
            return addressFull ? "too many connections from this address"
                               : "too many connections signing in from this address";
        }
        makeRoom(*idle);
    }
    if (guests_ < guestSlots()) return "";
    // Full of connections signing in: the oldest of the source with the most of them goes,
    // when that source has more than this one.
    const std::size_t mine = countOf(guestsFrom_, source);
    Connection* victim = nullptr;
    std::size_t most = 0;
    for (const auto& [raw, c] : conns_) {
        const Session& s = c->session;
        if (s.signedIn || s.signingIn || !s.parkedAs.empty() || !c->open()) continue;
        const std::size_t n = countOf(guestsFrom_, s.source);
        if (n > most || (n == most && victim && s.opened < victim->session.opened)) {
            victim = raw;
            most = n;
        }
    }
    if (!victim || most <= mine) return "the game network is busy; try again in a moment";
    logOnce(*victim, "limit", "closed to make room for another connection");
    victim->close("limit", "the game network is busy; try again in a moment");
    return "";
}

std::string Hub::admitParked(const std::string& key) {
    if (conns_.size() >= options_.maxConnections) return "too many connections";
    if (countOf(parkedFrom_, key) >= limits::kParkedPerAddress) return "too many connections from this address";
    if (parkedCount_ >= guestSlots()) return "the game network is busy; try again in a moment";
    return "";
}

Connection* Hub::idleGuest(const std::string& source) {
    const auto it = bySource_.find(source);
    if (it == bySource_.end()) return nullptr;
    const auto before = Clock::now() - options_.roomAfter;
    Connection* idle = nullptr;
    for (Connection* c : it->second) {
        const Session& s = c->session;
        if (s.signedIn || s.signingIn || !c->open() || s.started > before) continue;
        if (!idle || s.started < idle->session.started) idle = c;
    }
    return idle;
}

void Hub::makeRoom(Connection& c) {
    logOnce(c, "limit", "closed to make room for another connection of its address: no sign-in since its start");
    // It held a slot its address's other clients wanted and proved nothing: a failure.
    if (!failed(c)) c.close("limit", "no sign-in in time; this address's connections are all in use");
}

bool Hub::tellRefusal(const std::shared_ptr<Connection>& c) {
    const std::string& source = c->session.source;
    if (told_.size() >= limits::kToldRefusals || countOf(toldFrom_, source) >= options_.guestsPerAddress) {
        return false;
    }
    ++toldFrom_[source];
    told_.emplace(c.get(), c);
    c->start();
    return true;
}

void Hub::toldClosed(Connection& c) {
    if (auto it = told_.find(&c); it != told_.end()) {
        lower(toldFrom_, c.session.source);
        if (!c.finished()) lingering_.push_back(it->second);
        told_.erase(it);
    }
}

bool Hub::admitPlayer(bool veteran) {
    if (!veteran) return !newcomersFull();
    if (players_.size() < playerSlots()) return true;
    // A player who has finished a match takes the place of one who never has, and who is not
    // in a match: a key registered by this run first, then one from the busiest source, the
    // latest first.
    Connection* victim = nullptr;
    for (const auto& [id, c] : players_) {
        const Session& s = c->session;
        if (s.veteran || !c->open() || inMatch(*c)) continue;
        const auto rank = [this](const Session& x) {
            return std::tuple(x.registered, countOf(perAddress_, x.source), x.opened);
        };
        if (!victim || rank(s) > rank(victim->session)) victim = c;
    }
    if (!victim) return false;
    logOnce(*victim, "limit", "closed to make room for a player who has finished a match");
    victim->close("limit", "the game network is full; players who have finished a match go first");
    return true;
}

void Hub::unpark(Connection& c) {
    lower(parkedFrom_, c.session.parkedAs);
    --parkedCount_;
    c.session.parkedAs.clear();
}

void Hub::countOpened(Connection& c) {
    c.session.started = Clock::now();
    bySource_[c.session.source].insert(&c);
    ++perAddress_[c.session.source];
    ++guestsFrom_[c.session.source];
    ++guests_;
}

void Hub::countSignedIn(Connection& c) {
    lower(guestsFrom_, c.session.source);
    --guests_;
    if (!c.session.veteran) ++newcomers_;
}

void Hub::countClosed(Connection& c) {
    if (!c.session.parkedAs.empty()) return unpark(c);
    if (auto it = bySource_.find(c.session.source); it != bySource_.end() && it->second.erase(&c) > 0 &&
                                                     it->second.empty()) {
        bySource_.erase(it);
    }
    lower(perAddress_, c.session.source);
    if (!c.session.signedIn) {
        lower(guestsFrom_, c.session.source);
        --guests_;
    } else if (!c.session.veteran) {
        --newcomers_;
    }
}

std::vector<Connection*> Hub::playedOut(Connection& leaver, const Match& match) {
    std::vector<Connection*> played;
    for (const auto& id : match.players) {
        Connection* p = id == leaver.session.id ? &leaver : player(id);
        if (!p || p->session.match != leaver.session.match ||
            p->session.matchSent < limits::kFinishedMessages) {
            return {};
        }
        played.push_back(p);
    }
    if (played.size() < 2) return {};
    return played;
}

void Hub::matchEnded(Connection& leaver, const Match& match) {
    const std::vector<Connection*> played = playedOut(leaver, match);
    if (played.empty() || Clock::now() - match.began < options_.finishedMatch) return;
    // Only a match against a player of another network earns a kept slot: pairs of one
    // owner's keys cannot farm them.
    finish(played, !match.oneNetwork);
}

void Hub::resultReported(Connection& c) {
    // The reporter alone says so: enough to keep it from expiring, not to earn a kept slot.
    if (std::exchange(c.session.played, false)) finish({&c}, false);
}

void Hub::finish(const std::vector<Connection*>& players, bool earnsSlot) {
    std::vector<std::string> marked;
    for (Connection* p : players) {
        Session& s = p->session;
        if (earnsSlot ? s.veteran : s.finished) continue;
        if (earnsSlot) {
            s.veteran = true;
            --newcomers_;
        }
        s.finished = true;
        marked.push_back(s.id);
    }
    if (marked.empty()) return;
    storage_.post([marked, earnsSlot](Storage& storage) {
        storage.markFinished(marked, earnsSlot);
    });
}

void Hub::expireRegistrations(Clock::time_point now) {
    if (now >= nextPrune_) {
        nextPrune_ = now + std::chrono::minutes(1);
        registrations_.prune(now);
        photos_.prune(now);
    }
    if (options_.expireDays <= 0 || now < nextExpiry_) return;
    nextExpiry_ = now + options_.expirySweep;
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr)) -
                                std::int64_t(options_.expireDays) * 24 * 3600;
    storage_.post([this, before](Storage& storage) {
        const std::size_t gone = storage.expire(before);
        if (gone == 0) return;
        asio::post(io_, [this, gone] {
            log("removed " + std::to_string(gone) +
                " players who never finished a match, held no score or achievement and were not seen for " +
                std::to_string(options_.expireDays) + " days");
        });
    });
}

}  // namespace server
