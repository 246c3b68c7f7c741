// Barred sources: the strikes of clients that never signed in count against their source
// (and an IPv6 source's against its /48 too) across its connections, and a source that fails
// too often is barred. A bar keeps no key that proves itself out; what it closes is the cheap
// path to failing again: each further strike closes its connection at once and bars the
// source longer, and its connections' starts and signature checks wait their turn for small
// buckets of its own, oldest first, so that a barred source costs the service little however
// fast it fails. Its connections wait without holding a slot, so however many its attacker
// opens, an honest player behind it waits behind them, not outside.

#include "server/Hub.h"

#include <type_traits>

namespace server {

namespace {

// `silent`: the failure counts against the source's network, an IPv4 /24 too.
AddressBars::Origin origin(const Session& s, bool silent = false) {
    return {s.source, s.network, silent ? s.network : s.subscriber};
}

}  // namespace

bool Hub::failed(Connection& c, bool silent) {
    Session& s = c.session;
    const auto now = Clock::now();
    if (silent) {
        // A network whose connections sign in is no network holding slots it never uses: its
        // slot closed in silence (a game on a link slower than the grace, say) is its source's
        // failure alone, and holds it back from no slot.
        const bool signing = signsIn(s.network, now);
        silentCloses_.add(s.network, now);
        if (!signing && silentNetworks_.size() < limits::kFailingSources) {
            silentNetworks_.hold(s.network, now + limits::kSilentNetworkHold);
        }
        silent = !signing;
    }
    const auto f = addressBars_.fail(origin(s, silent), now, ++s.strikes >= limits::kStrikes);
    if (f.bar.count() == 0) return false;
    // The bar is written when it begins; its further failures are summed up (sweepBars).
    if (f.fresh) {
        // An IPv6 source is its /64, which the line names, so that a ban takes all of it.
        const bool slash64 = s.source.find('/') != std::string::npos;
        const std::string what = f.network ? "its network " + s.network
                                 : slash64 ? "its network " + s.source
                                           : std::string("its address");
        logBarred(c, std::string(kBarredKind) + ": " + what + " is barred for " + inSeconds(f.bar));
    }
    c.close("limit", "too many failed or malformed requests");
    return true;
}

bool Hub::signatureTurn(Connection& c, const Request& r) {
    Session& s = c.session;
    if (std::exchange(s.checkDue, false)) return true;
    const auto now = Clock::now();
    const std::string key = addressBars_.barredAs(origin(s), now);
    if (key.empty()) return true;
    auto it = checksWaiting_.find(key);
    if (it == checksWaiting_.end() && addressBars_.takeCheck(key, now)) return true;
    if (it == checksWaiting_.end()) it = checksWaiting_.try_emplace(key).first;
    // It waits unheld: a line sent meanwhile is a second sign-in (a strike, which closes it),
    // and its closing is seen at once.
    it->second.push_back({c.weak_from_this(), r});
    s.signingIn = true;
    waitTurn();
    return false;
}

bool Hub::startsNow(const std::shared_ptr<Connection>& c, const std::string& key) {
    auto it = parked_.find(key);
    if (it == parked_.end() && addressBars_.takeTurn(key, Clock::now()) &&
        slotFor(c->session.source, c->session.network).empty()) {
        return true;
    }
    if (it == parked_.end()) it = parked_.try_emplace(key).first;
    it->second.push_back(c);
    c->session.parkedAs = key;
    ++parkedFrom_[key];
    ++parkedCount_;
    c->park();
    waitTurn();
    return false;
}

namespace {

// Takes from each queue in `queues` (one per barred source or network), oldest first, the
// entries whose connection is still open while `turn(key, connection)` gives them a turn;
// forgets the others that closed.
template <class Entry, class Turn>
std::vector<Entry> takeTurns(std::unordered_map<std::string, std::deque<Entry>>& queues, Turn turn) {
    const auto connection = [](const Entry& e) {
        if constexpr (std::is_same_v<Entry, std::weak_ptr<Connection>>) {
            return e.lock();
        } else {
            return e.c.lock();
        }
    };
    std::vector<Entry> due;
    for (auto it = queues.begin(); it != queues.end();) {
        auto& [key, waiting] = *it;
        while (!waiting.empty()) {
            auto c = connection(waiting.front());
            if (c && c->open()) {
                if (!turn(key, *c)) break;
                due.push_back(std::move(waiting.front()));
            }
            waiting.pop_front();
        }
        it = waiting.empty() ? queues.erase(it) : std::next(it);
    }
    return due;
}

}  // namespace

void Hub::waitTurn() {
    if (turnsDue_) return;
    turnsDue_ = true;
    // Turns come back at a few tens a second: a short tick serves them about as they come.
    turnsTimer_.expires_after(Millis(25));
    turnsTimer_.async_wait([this](const std::error_code& ec) {
        if (ec) return;  // cancelled: the hub may be going
        turnsDue_ = false;
        giveTurns(Clock::now());
        if (!parked_.empty() || !checksWaiting_.empty()) waitTurn();
    });
}

void Hub::sayBarred(Clock::time_point now, Millis interval) {
    addressBars_.sayFailures(now, interval, [this](const AddressBars::Unsaid& u) {
        logFrom(u.network, kBarredKind,
                "(not signed in) " + u.source + ": " + std::string(kBarredKind) + ": " +
                    std::to_string(u.failures) + (u.subscriber ? " more from its network" : " more from its address") +
                    " in the last " + secondsText(u.over) + " s; it is barred for " + inSeconds(u.left));
    });
}

void Hub::sweepBars(Clock::time_point now) {
    giveTurns(now);
    sayBarred(now, options_.logInterval);
    if (now >= nextBarsPrune_) {
        nextBarsPrune_ = now + std::chrono::minutes(1);
        addressBars_.prune(now);
        silentNetworks_.prune(now);
        signIns_.prune(now);
        silentCloses_.prune(now);
    }
}

void Hub::giveTurns(Clock::time_point now) {
    // A connection starts in its turn once its source has a slot for it (it takes it at once);
    // meanwhile it stays first in line.
    const auto started = takeTurns(parked_, [&](const std::string& key, Connection& c) {
        if (!addressBars_.takeTurn(key, now) || !slotFor(c.session.source, c.session.network).empty()) return false;
        unpark(c);
        countOpened(c);
        return true;
    });
    for (auto& weak : started) {
        if (auto c = weak.lock(); c && c->open()) c->start();
    }
    const auto checks = takeTurns(checksWaiting_, [&](const std::string& key, Connection&) {
        return addressBars_.left(key, now).count() == 0 || addressBars_.takeCheck(key, now);
    });
    for (auto& [weak, r] : checks) {
        auto c = weak.lock();
        if (!c || !c->open()) continue;
        c->session.signingIn = false;
        c->session.checkDue = true;
        try {
            login(*c, r);
        } catch (const std::exception& e) {
            internalError(*c, e);
        }
    }
}

}  // namespace server
