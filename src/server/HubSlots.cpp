// Connection slots and what earns a player its place: connections that have not signed in
// take a small share, shared between networks (an IPv4 /24, an IPv6 /48) by what each holds in
// silence. When it is full, a connection past its grace (the round trip a sign-in takes after
// the welcome) with no sign-in under way gives way: one of the newcomer's own network from a
// source holding more, else one of a network holding more such than the newcomer's; its
// closing counts as a failure of its source and network (whose connections then make room in
// no other network for a while, unless they sign in more often than that). Within a source's
// own slots, the one that has gone longest since its welcome with no sign-in under way makes
// room for a new one; players who never finished a match against another network take what
// the share kept for those who have leaves, and none in a match is dropped for them; a match
// played to its end marks both players; registrations that never got there expire.

#include <algorithm>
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

// Calls `each` on the connections of `guests` that hold their slot in silence (past their grace
// at `before`, no sign-in under way), oldest first, until it returns true; returns that one, or
// none when the connections run out or `looked` (counting every connection looked at) passes
// the bound.
template <class Each>
Connection* silentOnes(const std::set<std::pair<Clock::time_point, Connection*>>& guests,
                       Clock::time_point before, std::size_t& looked, Each each) {
    for (const auto& [started, c] : guests) {
        if (++looked > limits::kRoomLooks || started > before) break;
        if (c->session.signingIn || !c->open()) continue;
        if (each(*c)) return c;
    }
    return nullptr;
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

std::string Hub::admitGuest(const std::string& source, const std::string& network) {
    if (conns_.size() >= options_.maxConnections) return "too many connections";
    return slotFor(source, network);
}

std::string Hub::slotFor(const std::string& source, const std::string& network) {
    const bool addressFull = countOf(perAddress_, source) >= options_.maxPerAddress;
    if (addressFull || countOf(guestsFrom_, source) >= options_.guestsPerAddress) {
        // Full: a connection of its own that has proven nothing makes room, oldest first.
        Connection* idle = idleGuest(source);
        if (!idle) {
            return addressFull ? "too many connections from this address"
                               : "too many connections signing in from this address";
        }
        makeRoom(*idle, "closed to make room for another connection of its address: no sign-in since its start",
                 "no sign-in in time; this address's connections are all in use");
    }
    if (guests_ < guestSlots()) return "";
    Connection* victim = roomFrom(source, network);
    if (!victim) return kBusy;
    makeRoom(*victim, "closed to make room for another connection", kBusy);
    return "";
}

Connection* Hub::roomFrom(const std::string& source, const std::string& network) {
    const auto now = Clock::now();
    const auto before = now - options_.roomAfter;
    const std::size_t mySource = countOf(guestsFrom_, source);
    // Bounded, so that a refusal costs little however many networks hold the slots.
    std::size_t looked = 0;
    // What a network claims is what it holds in silence: a connection within its grace, or
    // signing in, claims nothing, so a class signing in together counts as none.
    std::size_t mine = 0;
    if (const auto own = guestsOf_.find(network); own != guestsOf_.end()) {
        // Within its own network, a silent connection of a source holding more gives way first.
        Connection* c = silentOnes(own->second, before, looked, [&](Connection& other) {
            ++mine;
            return countOf(guestsFrom_, other.session.source) > mySource;
        });
        if (c) return c;
    }
    if (networkHeld(network, now)) return nullptr;
    // Else the oldest silent connection of a network holding more in silence, busiest first.
    for (auto it = networksByGuests_.rbegin(); it != networksByGuests_.rend() && looked <= limits::kRoomLooks; ++it) {
        const auto& [count, net] = *it;
        if (count <= mine) break;
        if (net == network) continue;
        std::size_t theirs = 0;
        Connection* oldest = nullptr;
        const bool more = silentOnes(guestsOf_.at(net), before, looked, [&](Connection& c) {
            if (!oldest) oldest = &c;
            return ++theirs > mine;
        });
        if (more) return oldest;
    }
    return nullptr;
}

bool Hub::networkHeld(const std::string& network, Clock::time_point now) const {
    return silentNetworks_.left(network, now).count() > 0 && !signsIn(network, now);
}

bool Hub::signsIn(const std::string& network, Clock::time_point now) const {
    return signIns_.count(network, now) > silentCloses_.count(network, now);
}

void Hub::restartGrace(Connection& c) {
    countGuest(c, false);
    c.session.started = Clock::now();
    countGuest(c, true);
}

std::string Hub::admitParked(const std::string& key) {
    if (conns_.size() >= options_.maxConnections) return "too many connections";
    const std::size_t mine = countOf(parkedFrom_, key);
    if (mine >= limits::kParkedPerAddress) return "too many connections from this address";
    if (parkedCount_ < guestSlots()) return "";
    // The line is full: it is shared between the barred sources and networks waiting in it, and
    // the newest waiting connection of the one with the most gives way to one that has at
    // least two fewer (not to one that would only trade places with it).
    const auto busiest = std::max_element(parkedFrom_.begin(), parkedFrom_.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    if (busiest == parkedFrom_.end() || busiest->second <= mine + 1) return kBusy;
    auto& waiting = parked_[busiest->first];
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
        auto c = it->lock();
        if (!c || !c->open() || c->session.parkedAs != busiest->first) continue;
        logOnce(*c, "limit", "closed to make room in the line for a connection of a network with fewer waiting");
        c->close("limit", kBusy);
        return "";
    }
    return kBusy;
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

void Hub::makeRoom(Connection& c, const std::string& why, const std::string& error) {
    logOnce(c, "limit", why);
    // It held a slot others wanted and proved nothing: a failure of its source and network.
    if (!failed(c, true)) c.close("limit", error);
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

void Hub::countGuest(Connection& c, bool in) {
    const Session& s = c.session;
    auto& mine = guestsOf_[s.network];
    networksByGuests_.erase({mine.size(), s.network});
    if (in) {
        mine.emplace(s.started, &c);
        ++guestsFrom_[s.source];
        ++guests_;
    } else {
        mine.erase({s.started, &c});
        lower(guestsFrom_, s.source);
        --guests_;
    }
    if (mine.empty()) {
        guestsOf_.erase(s.network);
    } else {
        networksByGuests_.emplace(mine.size(), s.network);
    }
}

void Hub::countOpened(Connection& c) {
    c.session.started = Clock::now();
    bySource_[c.session.source].insert(&c);
    ++perAddress_[c.session.source];
    countGuest(c, true);
}

void Hub::countSignedIn(Connection& c) {
    countGuest(c, false);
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
        countGuest(c, false);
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
