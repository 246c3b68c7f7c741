#include "server/Hub.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>

#include "net/Alias.h"
#include "net/Crypto.h"
#include "net/Protocol.h"
#include "net/Wire.h"
#include "platform/system/WhiteSpace.h"
#include "server/LogWriter.h"

namespace server {

namespace {

// Refusal reasons, in the order of their bit in Session::logged.
constexpr std::string_view kReasons[] = {
    "protocol", "unknown", "range", "rate", "busy", "size", "not-signed-in", "refused",
    "alias-taken", "bad-alias", "bad-signature", "bad-photo", "limit", "timeout", "idle",
    "bad-key", "withdrawn", "cooldown"};

// The kind of the line that says a network's new players are held back by the reserve.
constexpr std::string_view kHeldBackKind = "new players held back";
// How long what a network's connections did with their slots weighs: half as much after this.
constexpr double kSlotMemory = std::chrono::duration<double>(limits::kSilentNetworkHold).count();
// Why a new alias with white space at either end is refused.
constexpr const char* kEndSpaceRefusal = net::kEndSpaceText;

std::uint32_t reasonBit(std::string_view reason) {
    const auto* it = std::find(std::begin(kReasons), std::end(kReasons), reason);
    return 1u << static_cast<unsigned>(it - std::begin(kReasons));
}


std::string who(const Connection& c) {
    return c.session.signedIn ? c.session.id : "(not signed in) " + c.address();
}

// Why the reserve holds back the new players of `network`, with the figures it went by.
std::string heldBack(SourceBuckets& registrations, const std::string& network, double reserve) {
    const auto now = Clock::now();
    const long recent = std::lround(registrations.recent(network, now));
    const long left = std::max(0L, std::lround(std::floor(registrations.left(now))));
    return "new players of " + network + " held back: it registered about " + std::to_string(recent) +
           " lately (a count halving each hour), more than its share of the service's last " +
           std::to_string(std::lround(reserve)) + " at once; " + std::to_string(left) + " left";
}

}  // namespace

Hub::Hub(asio::io_context& io, const Options& options, StorageWorker& storage)
    : io_(io), options_(options), storage_(storage),
      signIns_(kSlotMemory, limits::kFailingSources), silentCloses_(kSlotMemory, limits::kFailingSources),
      registrations_(options.registrations, limits::kRegistrationSources, Clock::now()),
      photos_(options.photos, limits::kRegistrationSources, Clock::now()),
      barredKeys_(options.strikeOutPause, options.maxStrikeOutPause, limits::kStrikeOutMemory),
      addressBars_(options.failures, options.strikeOutPause, options.maxStrikeOutPause, limits::kStrikeOutMemory,
                   limits::kFailingSources),
      sourceLog_(options.logInterval, limits::kLoggedSources),
      logBudget_(options.logBudget, limits::kLogBudgetWindow), pairing_(options),
      write_(options.log ? options.log : stderrLog()) {
    budget_.limit = options_.totalMemory;
    budget_.guestLimit =
        static_cast<std::size_t>(double(options_.totalMemory) * limits::kGuestMemoryShare);
    budget_.guestPerSource = limits::kGuestBytesPerAddress;
}

Hub::~Hub() { closeAll(); }

void Hub::log(const std::string& line) const { write_(line); }

void Hub::logFrom(const std::string& network, std::string_view kind, const std::string& line) {
    const auto now = Clock::now();
    // A bar names the client barred, and one source is barred at most once a pause: each is
    // written, not summed.
    if (!kind.starts_with(kBarredKind) && !sourceLog_.admit(network, kind, now)) return;
    logBudget_.flush(now, write_);
    if (logBudget_.admit(now, kind, network)) log(line);
}

void Hub::logStorageError(const std::string& what, const std::string& line) {
    logFrom("storage", "error: " + what, "error: " + line);
}

void Hub::flushLog() {
    const auto now = Clock::now();
    sayBarred(now, Millis(0));
    sourceLog_.flush(now, write_, true);
    logBudget_.flush(now, write_, true);
}

// ---- connections -----------------------------------------------------------------------

void Hub::accept(asio::ip::tcp::socket socket, asio::ssl::context* tls) {
    std::error_code ec;
    const auto remote = socket.remote_endpoint(ec);
    if (ec) return;
    const auto ip = options_.clientAddress ? options_.clientAddress(remote.address()) : remote.address();
    const std::string address = ip.to_string();
    const std::string source = sourceKey(ip), network = networkKey(ip), subscriber = subscriberKey(ip);
    // A barred source's connections wait for their turn to start, holding no slot meanwhile.
    const std::string barredAs = addressBars_.barredAs({source, network, subscriber}, Clock::now());
    const std::string refusal = barredAs.empty() ? admitGuest(source, network) : admitParked(barredAs);
    if (!refusal.empty()) {
        logFrom(network, "refused a connection", "refused a connection from " + address + ": " + refusal);
        if (!tls) {  // a plain client hears why at once; a TLS one after its handshake
            const std::string bye = R"({"ev":"bye","reason":"limit","error":")" + refusal + "\"}\n";
            socket.non_blocking(true, ec);
            socket.write_some(asio::buffer(bye), ec);
            socket.close(ec);
            return;
        }
    }
    auto c = std::make_shared<Connection>(std::move(socket), tls, *this, options_, budget_, address);
    c->session.source = source;
    c->session.network = network;
    c->session.subscriber = subscriber;
    if (!refusal.empty()) {
        c->session.refusal = refusal;
        if (!tellRefusal(c)) c->drop("");
        return;
    }
    c->session.requests = TokenBucket(options_.rate, options_.burst, Clock::now());
    conns_.emplace(c.get(), c);
    if (!barredAs.empty() && !startsNow(c, barredAs)) return;
    countOpened(*c);
    c->start();
}

void Hub::opened(Connection& c) {
    if (!c.session.refusal.empty()) return c.close("limit", c.session.refusal);
    // A game signs in one round trip after its welcome, which a TLS one gets after its handshake.
    restartGrace(c);
    c.session.nonce = net::randomBytes(net::kNonceSize);
    send(c, {{"ev", "welcome"}, {"proto", net::kProtocol}, {"nonce", net::toBase64(c.session.nonce)}});
}

void Hub::closed(Connection& c) {
    if (!c.session.refusal.empty()) return toldClosed(c);
    if (!c.why().empty()) {
        // Its kind leaves out the details in brackets (the TLS library's words, say).
        const std::string why(c.why());
        logOnce(c, "limit", "closed: " + why, "closed: " + why.substr(0, why.find(" (")));
    }
    // Only what was seen: a game of another protocol leaves here, and so does one that gave up
    // waiting for the welcome, or anything else that connects and goes.
    if (c.hungUp() && !c.session.spoke && !c.session.nonce.empty()) {
        const auto ms = std::chrono::duration_cast<Millis>(Clock::now() - c.session.opened).count();
        logOnce(c, "protocol", "closed before its first request: the client closed the connection after the "
                               "welcome, " + std::to_string(ms) + " ms after it connected");
    }
    stopSeeking(c);
    leaveMatch(c);
    if (c.session.signedIn) {
        // Invitations waiting for this player fail for their senders.
        if (auto it = inviteTo_.find(c.session.id); it != inviteTo_.end()) {
            const std::string id = it->second;
            if (auto invite = takeInvite(id)) {
                inviteFailed(*invite, id, "gone", c.session.alias + " is gone");
            }
        }
        if (auto it = players_.find(c.session.id); it != players_.end() && it->second == &c) {
            players_.erase(it);
        }
    }
    countClosed(c);
    if (auto it = conns_.find(&c); it != conns_.end()) {
        if (!c.finished()) lingering_.push_back(it->second);
        conns_.erase(it);
    }
}

void Hub::closeAll() {
    stopping_ = true;
    turnsTimer_.cancel();
    turnsDue_ = false;
    std::vector<std::shared_ptr<Connection>> all;
    for (auto& [raw, c] : conns_) all.push_back(c);
    for (auto& [raw, c] : told_) all.push_back(c);
    for (auto& c : all) c->drop("");
    for (auto& c : lingering_) c->drop("");
    lingering_.clear();
    conns_.clear();
}

void Hub::sweep(Clock::time_point now) {
    std::vector<std::shared_ptr<Connection>> due;
    for (auto& [raw, c] : conns_) due.push_back(c);
    for (auto& [raw, c] : told_) {
        if (now - c->session.opened > options_.handshake) due.push_back(c);
    }
    for (auto& c : due) {
        Session& s = c->session;
        if (!c->open()) continue;
        if (!s.refusal.empty()) {
            c->drop("");
            continue;
        }
        if (!s.signedIn && !s.signingIn && now - s.opened - s.waited > options_.handshake) {
            logOnce(*c, "timeout", "no sign-in in time");
            // A slot held in silence is a failure of its network; one that waited in line held none.
            if (!s.parkedAs.empty() || !failed(*c, true)) c->close("timeout", "no sign-in in time");
        } else if (s.pendingWrites == 0 && now - s.lastInput > options_.idle) {
            logOnce(*c, "idle", "silent past the idle time-out");
            c->close("idle", "silent past the idle time-out");
        } else if (c->unsent() > 0 && now - c->lastWrite() > options_.stalledWrite) {
            c->drop("output not read (stalled)");
        } else if (s.signedIn && now - s.lastPing > options_.ping) {
            s.lastPing = now;
            s.pingsOwed = std::min(s.pingsOwed + 1, limits::kPingsOwed);
            send(*c, {{"ev", "ping"}});
        }
    }
    std::erase_if(lingering_, [&](const std::shared_ptr<Connection>& c) {
        if (c->finished()) return true;
        if (now - c->closedAt() > std::chrono::seconds(1)) {
            c->drop("");
            return true;
        }
        return false;
    });
    sweepBars(now);
    if (barredKeys_.size() > 0) barredKeys_.prune(now);
    // The summaries are a few lines a minute whatever the flood, so the budget leaves them be.
    sourceLog_.flush(now, write_);
    logBudget_.flush(now, write_);
    sweepInvites(now);
    sweepSeekers(now);
    expireRegistrations(now);
}

// ---- requests ----------------------------------------------------------------------------

void Hub::line(Connection& c, std::string_view text) {
    c.session.spoke = true;
    const bool photoDue = std::exchange(c.session.photoDue, false);
    try {
        auto decoded = decodeRequest(text);
        if (auto* why = std::get_if<Refusal>(&decoded)) {
            if (why->fatal) return notARequest(c, why->error);
            // A request the game never sends costs its sender a strike, whatever it is: a
            // flood of them ends with the connection instead of taking the others' turns.
            if (!takeToken(c)) return refuseRate(c, why->rid);
            return refuseStrike(c, why->rid, why->reason, why->error);
        }
        const Request& r = std::get<Request>(decoded);
        if (r.op == Request::Op::Pong) {
            // The answer to a ping costs nothing; no ping goes out before sign-in, and after it
            // a pong that answers none is read at the rate of any request.
            if (c.session.pingsOwed > 0) return void(--c.session.pingsOwed);
            if (!c.session.signedIn) return notARequest(c, "a pong answers a ping, and none was sent");
        }
        if (!takeToken(c)) return refuseRate(c, r.rid);
        if (r.op == Request::Op::Photo && c.session.signedIn && !photoDue) {
            return refuseStrike(c, r.rid, "refused", "the photo comes first after sign-in");
        }
        handle(c, r);
    } catch (const std::exception& e) {
        internalError(c, e);
    }
}

void Hub::tooLong(Connection& c) { noRequest(c); }

bool Hub::noRequest(Connection& c) {
    // The connection closes at once; before sign-in its source pays for it as for a bad
    // signature, after it its key is barred as for its last strike, so that connecting (and
    // signing in) again and again to send one costs a bar.
    if (!c.session.signedIn) return failed(c);
    barKey(c);
    return false;
}

void Hub::notARequest(Connection& c, const std::string& error) {
    if (noRequest(c)) return;
    logOnce(c, "protocol", error);
    c.close("protocol", error);
}

void Hub::internalError(Connection& c, const std::exception& e) {
    logFrom(c.session.network, "error on the connection", "error on the connection of " + who(c) + ": " + e.what());
    c.close("protocol", "internal error");
}

bool Hub::takeToken(Connection& c) { return c.session.requests.tryTake(Clock::now()); }

void Hub::refuseRate(Connection& c, const std::optional<std::int64_t>& rid) {
    refuseStrike(c, rid, "rate", "too many requests; slow down");
}

void Hub::refuseStrike(Connection& c, const std::optional<std::int64_t>& rid, const std::string& reason,
                       const std::string& error) {
    refuse(c, rid, reason, error);
    // A signed-in client's strikes cost its own key, longer each time, not the other players
    // behind its address; those of a client that never signed in count against its address.
    if (!c.session.signedIn) {
        failed(c);
        return;
    }
    if (++c.session.strikes < limits::kStrikes) return;
    barKey(c);
    c.close("limit", "too many failed or malformed requests");
}

void Hub::barKey(Connection& c) {
    const Millis bar = barredKeys_.repeat(c.session.keyId, Clock::now());
    logBarred(c, std::string(kBarredKind) + ": its key is barred for " + inSeconds(bar));
}

void Hub::handle(Connection& c, const Request& r) {
    using Op = Request::Op;
    if (r.op == Op::Login) return login(c, r);
    if (!c.session.signedIn) return refuse(c, r.rid, "not-signed-in", "sign in first");
    switch (r.op) {
        case Op::Find: return find(c, r);
        case Op::Cancel:
            stopSeeking(c);
            return reply(c, r.rid);
        case Op::Decline: return decline(c, r);
        case Op::Send: return relay(c, r);
        case Op::Leave:
            if (r.match == c.session.match) leaveMatch(c);
            return reply(c, r.rid);
        case Op::Players: return players(c, r);
        case Op::Scores: return scores(c, r);
        case Op::Report: return report(c, r);
        case Op::Achieve: return achieve(c, r);
        case Op::Achievements: return achievements(c, r);
        case Op::Photo: return photo(c, r);
        case Op::Login:
        case Op::Pong: return;
    }
}

void Hub::send(Connection& c, const json& message) {
    if (stopping_) return;
    c.send(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void Hub::reply(Connection& c, const std::optional<std::int64_t>& rid, json extra) {
    if (!rid && extra.empty()) return;  // a plain "done" nobody can match to its request
    extra["ev"] = "reply";
    extra["ok"] = true;
    if (rid) extra["rid"] = *rid;
    send(c, extra);
}

void Hub::refuse(Connection& c, const std::optional<std::int64_t>& rid, const std::string& reason,
                 const std::string& error) {
    logOnce(c, reason, "refused (" + reason + "): " + error);
    json out{{"ev", "reply"}, {"ok", false}, {"reason", reason}, {"error", error}};
    if (rid) out["rid"] = *rid;
    send(c, out);
}

void Hub::logOnce(Connection& c, const std::string& reason, const std::string& text, std::string_view kind) {
    const std::uint32_t bit = reasonBit(reason);
    if (c.session.logged & bit) return;
    c.session.logged |= bit;
    if (kind.empty()) kind = std::string_view(text).substr(0, text.find(':'));
    logFrom(c.session.network, kind, who(c) + ": " + text);
}

void Hub::logBarred(Connection& c, const std::string& text) {
    c.session.logged |= reasonBit("limit");  // its closing says no more
    logFrom(c.session.network, kBarredKind, who(c) + ": " + text);
}

void Hub::store(Connection& c, std::function<std::function<void(Connection&)>(Storage&)> job) {
    Session& s = c.session;
    if (s.pendingWrites == 0) s.waitingSince = Clock::now();
    if (++s.pendingWrites >= limits::kPendingWrites && !s.held) {
        s.held = true;
        c.hold();
    }
    std::weak_ptr<Connection> weak = c.weak_from_this();
    storage_.post([this, weak, job = std::move(job)](Storage& storage) {
        auto done = job(storage);
        asio::post(io_, [weak, done = std::move(done)] {
            auto c = weak.lock();
            if (!c || !c->open()) return;
            Session& s = c->session;
            // The client's silence while it waits for the service is no idleness of its own.
            const auto now = Clock::now();
            if (--s.pendingWrites == 0) s.waited += now - s.waitingSince;
            s.lastInput = std::max(s.lastInput, now);
            if (s.held && s.pendingWrites < limits::kPendingWrites) {
                s.held = false;
                c->release();
            }
            done(*c);
        });
    });
}

// ---- sign-in -----------------------------------------------------------------------------

void Hub::login(Connection& c, const Request& r) {
    Session& s = c.session;
    // The game waits for the answer to its sign-in and never signs in twice on a connection.
    if (s.signedIn || s.signingIn) return refuseStrike(c, r.rid, "refused", "already signed in");
    if (!net::acceptablePublicKey(r.key)) {
        return refuseStrike(c, r.rid, "bad-key", "this key cannot name a player");
    }
    // A barred key is refused before its signature costs a check: whoever sends it, it is
    // barred all the same.
    const std::string keyId = net::playerId(r.key);
    if (const Millis bar = barredKeys_.left(keyId, Clock::now()); bar.count() > 0) {
        const std::string why = "too many refused requests from this player; try again in " + inSeconds(bar);
        refuse(c, r.rid, "limit", why);
        // Coming back before the bar ends is a failure of the source, as a bad signature is:
        // reconnecting at once costs a bar, not the service's time.
        if (failed(c)) return;
        return c.close("limit", why);
    }
    if (!signatureTurn(c, r)) return;
    if (!net::verify(r.key, net::loginMessage(s.nonce, r.key), r.sig)) {
        return refuseStrike(c, r.rid, "bad-signature", "the sign-in signature does not match the key");
    }
    s.keyId = keyId;
    signIns_.add(s.network, Clock::now());
    // The rules judge a new alias or a change, and the game applies them before sending one. An
    // alias they refuse is taken only as the key's stored alias, unchanged: a player stored under
    // older rules signs in under its alias as before. What no release stored is refused at once.
    // White space at an alias's ends, of any width, is no part of a new one (the game sends it
    // without).
    const auto why = net::aliasProblem(r.alias);
    const auto keys = net::aliasKeys(r.alias);
    const std::string refusal = why    ? net::aliasProblemText(*why)
                                : !keys ? "this alias cannot be used"
                                : platform::withoutWhiteSpaceAround(r.alias) != r.alias ? kEndSpaceRefusal
                                                                                      : "";
    if (!refusal.empty() && (!net::validName(r.alias) || why == net::AliasProblem::NotUtf8)) {
        return refuseStrike(c, r.rid, "bad-alias", refusal);
    }
    // A new key is registered only while the registration buckets and the newcomers' slots
    // allow; a known key always signs in. Its registration is taken from the buckets now, not
    // when storage answers, so that sign-ins under way together pass no limit between them;
    // storage tells whether the key was new, and a registration that did not happen (a known
    // key, a taken alias, a storage error) is given back, whatever became of the connection.
    const auto now = Clock::now();
    std::string unregistered = registrations_.check(s.source, now, s.network);
    if (unregistered.empty() && newcomersFull()) {
        unregistered = "the game network is full; try again later";
    }
    const bool reserved = unregistered.empty();
    if (reserved) registrations_.take(s.source, now, s.network);
    s.signingIn = true;
    c.hold();  // nothing else is read before the answer
    store(c, [r, keys = keys.value_or(std::vector<std::string>{}), refusal, id = keyId, unregistered, reserved,
              source = s.source, network = s.network, this](Storage& storage) {
        auto result = storage.signIn(r.key, id, r.alias, keys, reserved, !refusal.empty());
        if (reserved && !result.registered) {
            asio::post(io_, [this, source, network] { registrations_.giveBack(source, Clock::now(), network); });
        }
        return std::function<void(Connection&)>([this, result, r, unregistered, refusal](Connection& c) {
            using Result = Storage::SignIn::Result;
            if (result.result == Result::NotRegistered || result.result == Result::NotStored) {
                c.session.signingIn = false;
                c.release();
                if (result.result == Result::NotStored) {
                    return refuseStrike(c, r.rid, "bad-alias", refusal);
                }
                if (unregistered == SourceBuckets::kHeldBack) {
                    const double reserve = options_.registrations.networkReserve;
                    logOnce(c, "limit", heldBack(registrations_, c.session.network, reserve), kHeldBackKind);
                }
                return refuse(c, r.rid, "limit", "no new players now: " + unregistered);
            }
            signedIn(c, result, r);
        });
    });
}

void Hub::signedIn(Connection& c, const Storage::SignIn& result, const Request& r) {
    Session& s = c.session;
    s.signingIn = false;
    c.release();
    // A player may well pick an alias that is taken: no strike.
    if (result.result == Storage::SignIn::Result::AliasTaken) {
        return refuse(c, r.rid, "alias-taken", "the alias " + r.alias + " is taken");
    }
    if (result.result != Storage::SignIn::Result::Ok) {
        logStorageError("a sign-in could not be stored",
                        "a sign-in of " + s.keyId + " from " + c.address() + " could not be stored");
        return refuse(c, r.rid, "refused", "the sign-in could not be stored; try again");
    }
    Connection* older = player(result.id);
    if (!older && !admitPlayer(result.veteran)) {
        refuse(c, r.rid, "limit", "the game network is full; try again later");
        return c.close("limit", "the game network is full");
    }
    if (older) {
        logFrom(s.network, "signed in again", result.id + ": signed in again; the older connection is closed");
        older->close("replaced", "signed in from another connection");
    }
    s.signedIn = true;
    s.photoDue = true;
    s.id = result.id;
    s.alias = result.alias;
    s.finished = result.finished;
    s.veteran = result.veteran;
    s.registered = result.registered;
    s.lastPing = Clock::now();
    countSignedIn(c);
    players_[s.id] = &c;
    logFrom(s.network, "sign-in", "sign-in " + s.id + " (" + s.alias + ") from " + c.address());
    json answer{{"id", s.id}, {"alias", s.alias}};
    // A known key that signed in under another alias was renamed: the reply says from what, so
    // that the game tells its player (a client that does not know the field ignores it).
    if (!result.was.empty()) answer["was"] = result.was;
    reply(c, r.rid, std::move(answer));
}

Connection* Hub::player(const std::string& id) {
    auto it = players_.find(id);
    return it != players_.end() && it->second->open() ? it->second : nullptr;
}

}  // namespace server
