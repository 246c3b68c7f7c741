// Barred sources: the strikes of clients that never signed in count against their source
// across its connections, and a source that fails too often is barred. A bar keeps no key
// that proves itself out; what it closes is the cheap path to failing again: each further
// strike closes its connection at once and bars the source longer, and its signature checks
// wait their turn for a small bucket of its own, oldest first, so that a barred source costs
// the service little however fast it fails while its honest players still sign in.

#include "server/Hub.h"

#include <type_traits>

namespace server {

bool Hub::failed(Connection& c) {
    Session& s = c.session;
    const auto f = addressBars_.fail(s.source, s.network, Clock::now(), ++s.strikes >= limits::kStrikes);
    if (f.bar.count() == 0) return false;
    // The bar is written when it begins; its further failures are summed up (sweepBars).
    if (f.fresh) logBarred(c, std::string(kBarredKind) + ": its address is barred for " + inSeconds(f.bar));
    c.close("limit", "too many failed or malformed requests");
    return true;
}

bool Hub::signatureTurn(Connection& c, const Request& r) {
    Session& s = c.session;
    if (std::exchange(s.checkDue, false)) return true;
    const auto now = Clock::now();
    if (addressBars_.left(s.source, now).count() == 0) return true;
    auto it = checksWaiting_.find(s.source);
    if (it == checksWaiting_.end() && addressBars_.takeCheck(s.source, now)) return true;
    if (it == checksWaiting_.end()) it = checksWaiting_.try_emplace(s.source).first;
    // It waits unheld: a line sent meanwhile is a second sign-in (a strike, which closes it),
    // and its closing is seen at once.
    it->second.push_back({c.weak_from_this(), r});
    s.signingIn = true;
    waitTurn();
    return false;
}

bool Hub::startsNow(const std::shared_ptr<Connection>& c) {
    const std::string& source = c->session.source;
    auto it = parked_.find(source);
    if (it == parked_.end() && addressBars_.takeTurn(source, Clock::now())) return true;
    if (it == parked_.end()) it = parked_.try_emplace(source).first;
    it->second.push_back(c);
    c->park();
    waitTurn();
    return false;
}

namespace {

// Takes from each source's queue in `queues`, oldest first, the entries whose connection is
// still open while `turn(source)` gives them a turn; forgets the others that closed.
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
        auto& [source, waiting] = *it;
        while (!waiting.empty()) {
            auto c = connection(waiting.front());
            if (c && c->open()) {
                if (!turn(source)) break;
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

void Hub::sweepBars(Clock::time_point now) {
    giveTurns(now);
    addressBars_.sayFailures(now, options_.logInterval, [this](const AddressBars::Unsaid& u) {
        logFrom(u.network, kBarredKind,
                "(not signed in) " + u.source + ": " + std::string(kBarredKind) + ": " +
                    std::to_string(u.failures) + " more from its address in the last " + secondsText(u.over) +
                    " s; it is barred for " + inSeconds(u.left));
    });
    if (now >= nextBarsPrune_) {
        nextBarsPrune_ = now + std::chrono::minutes(1);
        addressBars_.prune(now);
    }
}

void Hub::giveTurns(Clock::time_point now) {
    for (auto& weak : takeTurns(parked_, [&](const std::string& source) { return addressBars_.takeTurn(source, now); })) {
        if (auto c = weak.lock()) c->start();
    }
    const auto checks = takeTurns(checksWaiting_, [&](const std::string& source) {
        return addressBars_.left(source, now).count() == 0 || addressBars_.takeCheck(source, now);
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
