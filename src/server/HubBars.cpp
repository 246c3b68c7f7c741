// Barred sources: the strikes of clients that never signed in count against their source
// across its connections, and a source that fails too often is barred. A bar keeps no key
// that proves itself out; what it closes is the cheap path to failing again: each further
// strike closes its connection at once and bars the source longer, and its signature checks
// wait their turn for a small bucket of its own, oldest first, so that a barred source costs
// the service little however fast it fails while its honest players still sign in.

#include "server/Hub.h"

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
    return false;
}

void Hub::sweepBars(Clock::time_point now) {
    std::vector<CheckWaiting> due;
    for (auto it = checksWaiting_.begin(); it != checksWaiting_.end();) {
        auto& [source, waiting] = *it;
        const bool barred = addressBars_.left(source, now).count() > 0;
        while (!waiting.empty()) {
            auto c = waiting.front().c.lock();
            if (c && c->open()) {
                if (barred && !addressBars_.takeCheck(source, now)) break;
                due.push_back(std::move(waiting.front()));
            }
            waiting.pop_front();
        }
        it = waiting.empty() ? checksWaiting_.erase(it) : std::next(it);
    }
    for (auto& [weak, r] : due) {
        auto c = weak.lock();
        if (!c || !c->open()) continue;
        c->session.signingIn = false;
        c->session.checkDue = true;
        try {
            login(*c, r);
        } catch (const std::exception& e) {
            logFrom(c->session.network, "error on the connection",
                    "error on the connection of " + c->address() + ": " + e.what());
            c->close("protocol", "internal error");
        }
    }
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

}  // namespace server
