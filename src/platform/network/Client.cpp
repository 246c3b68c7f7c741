#include "platform/network/Client.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <utility>

#include "net/Protocol.h"
#include "net/Wire.h"
#include "platform/network/Connection.h"
#include "platform/network/MatchRoster.h"
#include "platform/network/Messages.h"

namespace platform::network {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {
constexpr const char* kNotUnderstood = "The game network sent an answer this game does not understand.";
constexpr const char* kUnreachable = "The game network is not reachable.";
}  // namespace

struct Client::Impl {
    using Done = std::function<void(const ServiceMessage*)>;  // null: no reply will come
    struct Pending {
        Done done;
        Clock::time_point deadline;
    };
    struct Login {
        ::net::KeyPair key;
        std::string alias, photo;
        std::function<void(const SignIn&)> done;
    };

    Connection conn;
    Endpoint where;
    bool active = false;     // connect() was called and the connection was not lost or closed
    bool welcomed = false;   // the service's welcome arrived
    bool signingIn = false;  // a sign-in waits for its reply: other requests are held
    bool signedIn = false;   // the service took the sign-in: it pings this connection
    LinkWatch watch;
    Clock::time_point heardAt;    // when something last came from the service
    std::size_t heardBytes = 0;   // conn.received() then
    unsigned session = 0;    // changes with every connect, close and loss
    std::string nonce;
    Clock::time_point welcomeDeadline;
    std::optional<Login> login;  // waits for the welcome
    std::int64_t nextRid = 1;
    std::map<std::int64_t, Pending> pending;
    std::vector<std::string> held;  // requests waiting for the welcome or the sign-in reply
    std::vector<Done> failLater;    // failures told in the next poll()
    std::optional<std::string> lost;
    std::string lostReason;  // the connection's short reason for the Lost event, if any
    Closing lostClosing;     // the service's bye that ended the connection, if any
    bool lostToAnother = false;  // the service closed it for this player's sign-in elsewhere
    std::string lastError = kUnreachable;
    std::set<std::string> faultsSaid;
    bool photoRefusalSaid = false;
    std::function<void(const Event&)> onEvent;
    MatchRoster roster;

    // Says once per kind of fault, for the life of the client, that the service sent it.
    void say(const char* fault) {
        if (faultsSaid.insert(fault).second) {
            std::cerr << "xalvor: the game network sent " << fault << "; ignored\n";
        }
    }

    void write(const json& r) {
        conn.write(r.dump(-1, ' ', false, json::error_handler_t::replace));
    }

    // Sends a request now, or holds it until the welcome and the sign-in reply have come.
    // `done` gets the reply, or null when none will come.
    void request(json r, Done done, bool ahead = false) {
        if (!active) {
            if (done) failLater.push_back(std::move(done));
            return;
        }
        if (done) {
            if (pending.size() >= kMaxPendingRequests) {
                failLater.push_back(std::move(done));
                return;
            }
            r["rid"] = nextRid;
            pending[nextRid++] = {std::move(done), Clock::now() + kRequestTimeout};
        }
        if (welcomed && (ahead || !signingIn)) {
            write(r);
        } else if (held.size() < kMaxPendingRequests) {  // past it, a waiting reply times out
            held.push_back(r.dump(-1, ' ', false, json::error_handler_t::replace));
        }
    }

    void flushHeld() {
        for (const auto& line : held) conn.write(line);
        held.clear();
    }

    // Ends the connection; waiting requests fail, and `why`, when set, is told as Lost (with
    // the service's `closing`, when it said why).
    void drop(std::optional<std::string> why, Closing closing = {}) {
        if (!active) return;
        active = welcomed = signingIn = signedIn = false;
        ++session;
        conn.close();
        held.clear();
        roster.clear();
        for (auto& [rid, p] : pending) failLater.push_back(std::move(p.done));
        pending.clear();
        if (why) lastError = *why;
        if (login) {
            failLater.push_back([done = std::move(login->done), error = lastError,
                                 closing](const ServiceMessage*) {
                done(SignIn{false, "", "", "unreachable", error, closing});
            });
            login.reset();
        }
        if (why) lostClosing = std::move(closing);
        lost = std::move(why);
    }

    void sendLogin() {
        Login l = std::move(*login);
        login.reset();
        const std::string sig = ::net::sign(l.key, ::net::loginMessage(nonce, l.key.publicKey));
        if (sig.empty()) {
            failLater.push_back([done = std::move(l.done)](const ServiceMessage*) {
                done(SignIn{false, "", "", "unreachable", "The game could not sign in with its key.", {}});
            });
            signingIn = false;
            flushHeld();
            return;
        }
        json r{{"op", "login"}, {"key", ::net::toBase64(l.key.publicKey)},
               {"sig", ::net::toBase64(sig)}, {"alias", l.alias}};
        // The login goes out at once, ahead of the requests held for its reply.
        auto answer = [this, photo = std::move(l.photo), done = std::move(l.done)](const ServiceMessage* m) {
            signingIn = false;
            const char* fault = nullptr;
            SignIn s = m ? decodeSignIn(*m, fault)
                         : SignIn{false, "", "", "unreachable", lastError, lostClosing};
            if (fault) say(fault);
            if (s.ok && active) {
                signedIn = true;
                heardAt = Clock::now();
            }
            // The photo is the first request once signed in, so an opponent finds it.
            if (s.ok && active) sendPhoto(photo);
            if (active) flushHeld();
            done(s);
        };
        request(r, std::move(answer), true);
    }

    // Sends the player's photo; the service keeps its own smaller copy of it.
    void sendPhoto(const std::string& photo) {
        if (photo.empty() || photo.size() > ::net::kMaxPhoto) return;
        request({{"op", "photo"}, {"photo", ::net::toBase64(photo)}}, [this](const ServiceMessage* m) {
            if (!m || (m->ok && !m->fault)) return;
            if (m->fault) return say(m->fault);
            if (!photoRefusalSaid) {
                photoRefusalSaid = true;
                std::cerr << "xalvor: the game network did not take the photo: " << m->error << '\n';
            }
            // Opponents will not see it: the game stops showing it to its owner too.
            Event e;
            e.kind = Event::Kind::PhotoRefused;
            e.error = m->error;
            e.reason = m->reason;
            if (onEvent) onEvent(e);
        }, true);
    }

    // What the player reads when the service speaks another version of the protocol.
    std::string otherProtocol(int proto) const {
        const std::string versions = " (protocol " + std::to_string(proto) + ", this game's is " +
                                     std::to_string(::net::kProtocol) + ")";
        if (proto > ::net::kProtocol) {
            return "the game network at " + where.text() + " needs a newer version of this game" + versions +
                   ": update the game";
        }
        return "the game network at " + where.text() + " runs an older version than this game" + versions;
    }

    void onWelcome(const ServiceMessage& m) {
        welcomed = true;
        nonce = m.nonce;
        if (login) sendLogin();
        else if (!signingIn) flushHeld();
    }

    void handle(const std::string& line) {
        ServiceMessage m = decodeServiceLine(line);
        // A service that refuses the connection as it arrives says why in place of the welcome.
        if (m.kind == ServiceMessage::Kind::Bye) {
            lostToAnother = m.reason == "replaced";
            return drop(m.error.empty() ? "the game network closed the connection"
                                        : "the game network closed the connection: " + m.error,
                        Closing{m.reason, m.error});
        }
        if (!welcomed) {
            if (m.kind == ServiceMessage::Kind::Welcome && m.proto != ::net::kProtocol) {
                return drop(otherProtocol(m.proto));
            }
            if (m.kind == ServiceMessage::Kind::Welcome) return onWelcome(m);
            say(m.fault ? m.fault : "something other than a welcome first");
            return drop("the service at " + where.text() + " speaks a protocol this game does not know");
        }
        if (m.fault && m.kind != ServiceMessage::Kind::Reply) return say(m.fault);
        switch (m.kind) {
            case ServiceMessage::Kind::Reply: {
                auto it = pending.find(m.rid);
                if (it == pending.end()) return say("a reply to no waiting request");
                Done done = std::move(it->second.done);
                pending.erase(it);
                return done(&m);
            }
            case ServiceMessage::Kind::Ping:
                return write(json{{"op", "pong"}});
            case ServiceMessage::Kind::Event:
                return event(m.event);
            default:
                return say("a second welcome");
        }
    }

    void event(const Event& e) {
        switch (roster.admit(e)) {
            case MatchRoster::Verdict::Foreign:
                return say("an event about a match or player this game is not playing");
            case MatchRoster::Verdict::Repeat:
                return;
            case MatchRoster::Verdict::Pass:
                if (onEvent) onEvent(e);
        }
    }

    // Notes the time when anything has arrived since the last look.
    void heard(Clock::time_point now) {
        if (conn.received() == heardBytes) return;
        heardBytes = conn.received();
        heardAt = now;
    }

    bool silentFor(std::chrono::milliseconds span, Clock::time_point now) const {
        return active && signedIn && now - heardAt > span;
    }

    // The link is taken for dead: closed, and told as a lost connection.
    void dropSilent() {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - heardAt).count();
        lostReason = "no answer for " + std::to_string(seconds) + " s";
        drop("the game network at " + where.text() + " sent nothing for " + std::to_string(seconds) +
             " s; the connection is taken as lost");
    }

    void expire(Clock::time_point now) {
        // A reply overdue while the link is in doubt: the link is dead, whatever the request.
        const bool overdue = std::any_of(pending.begin(), pending.end(),
                                         [&](const auto& p) { return p.second.deadline <= now; });
        if (overdue && silentFor(watch.doubtful, now)) return dropSilent();
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->second.deadline <= now) {
                failLater.push_back(std::move(it->second.done));
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
    }

    void tellFailures() {
        auto failed = std::move(failLater);
        failLater.clear();
        for (auto& done : failed) done(nullptr);
        if (lost) {
            Event e;
            e.kind = std::exchange(lostToAnother, false) ? Event::Kind::Replaced : Event::Kind::Lost;
            e.error = std::move(*lost);
            e.reason = std::exchange(lostReason, {});
            e.closing = std::exchange(lostClosing, {});
            lost.reset();
            if (onEvent) onEvent(e);
        }
    }

    void poll() {
        const auto start = Clock::now();
        const unsigned current = session;
        if (active) conn.pump();
        heard(Clock::now());
        std::string line;
        for (int n = 0; n < kPollMessages && active && session == current; ++n) {
            if (n > 0 && Clock::now() - start >= kPollTime) break;
            if (!conn.takeLine(line)) break;
            handle(line);
        }
        if (active && session == current) {
            if (conn.state() == Connection::State::Failed) {
                lostReason = conn.reason();
                drop(conn.error());
            }
            else if (!welcomed && start >= welcomeDeadline) {
                drop("the service at " + where.text() + " did not greet the game within " +
                     std::to_string(kWelcomeTimeout.count()) + " s");
            } else if (silentFor(watch.dead, Clock::now())) {
                dropSilent();
            }
        }
        expire(start);
        tellFailures();
    }
};

Client::Client() : impl_(std::make_unique<Impl>()) {}
Client::~Client() = default;

void Client::connect(const Endpoint& where) {
    close();
    impl_->active = true;
    ++impl_->session;
    impl_->where = where;
    impl_->welcomeDeadline = Clock::now() + kWelcomeTimeout;
    impl_->conn.open(where);
}

void Client::setLinkWatch(const LinkWatch& watch) { impl_->watch = watch; }

bool Client::linkDoubtful() const { return impl_->silentFor(impl_->watch.doubtful, Clock::now()); }

bool Client::connected() const {
    return impl_->active && impl_->welcomed && impl_->conn.state() == Connection::State::Open;
}

void Client::close() { impl_->drop(std::nullopt); }

void Client::authenticate(const ::net::KeyPair& key, const std::string& alias, const std::string& photo,
                          std::function<void(const SignIn&)> done) {
    Impl& d = *impl_;
    if (!d.active) {
        d.failLater.push_back([done = std::move(done), &d](const ServiceMessage*) {
            done(SignIn{false, "", "", "unreachable", d.lastError, {}});
        });
        return;
    }
    if (d.login) {  // a sign-in that has not gone out yet is replaced
        d.failLater.push_back([old = std::move(d.login->done)](const ServiceMessage*) {
            old(SignIn{false, "", "", "replaced", "Another sign-in was started.", {}});
        });
    }
    d.login = Impl::Login{key, alias, photo, std::move(done)};
    d.signingIn = true;
    if (d.welcomed) d.sendLogin();
}

void Client::findMatch(const std::string& invite, const std::string& recipient,
                       std::function<void(bool, const std::string&, const std::string&)> done) {
    json r{{"op", "find"}};
    if (!invite.empty()) r["invite"] = invite;
    else if (!recipient.empty()) r["to"] = recipient;
    impl_->request(r, [this, done = std::move(done)](const ServiceMessage* m) {
        if (!m) return done(false, impl_->lastError, "unreachable");
        if (m->fault) {
            impl_->say(m->fault);
            return done(false, kNotUnderstood, "");
        }
        done(m->ok, m->ok ? std::string() : m->error, m->ok ? std::string() : m->reason);
    });
}

void Client::cancelFind() { impl_->request({{"op", "cancel"}}, {}); }

void Client::declineInvite(const std::string& invite, bool busy) {
    json r{{"op", "decline"}, {"invite", invite}};
    if (busy) r["busy"] = true;
    // Asked with a request number, so a refusal (the invitation ended meanwhile) is matched
    // to this request, which needs nothing more, instead of arriving as a stray reply.
    impl_->request(r, [](const ServiceMessage*) {});
}

bool Client::sendToAll(const std::string& match, const std::vector<std::uint8_t>& data) {
    if (!connected() || !::net::validName(match) || data.size() > ::net::kMaxData) return false;
    const std::string bytes(data.begin(), data.end());
    impl_->request({{"op", "send"}, {"match", match}, {"data", ::net::toBase64(bytes)}}, {});
    return connected();
}

void Client::leaveMatch(const std::string& match) {
    impl_->roster.leave(match);
    impl_->request({{"op", "leave"}, {"match", match}}, {});
}

void Client::lookupPlayers(const std::vector<std::string>& ids,
                           std::function<void(std::optional<std::vector<PlayerInfo>>)> done) {
    std::vector<std::string> asked;
    for (const auto& id : ids) {
        if (std::find(asked.begin(), asked.end(), id) == asked.end()) asked.push_back(id);
    }
    json r{{"op", "players"}, {"ids", asked}};
    impl_->request(r, [this, asked, done = std::move(done)](const ServiceMessage* m) {
        if (!m || m->fault || !m->ok) {
            if (m && m->fault) impl_->say(m->fault);
            return done(std::nullopt);
        }
        const char* fault = nullptr;
        auto players = decodePlayers(m->body, asked, fault);
        if (fault) impl_->say(fault);
        done(std::move(players));
    });
}

void Client::loadScores(const std::string& board,
                        std::function<void(std::optional<LeaderboardRead>)> done) {
    impl_->request({{"op", "scores"}, {"board", board}}, [this, done = std::move(done)](const ServiceMessage* m) {
        if (!m || m->fault || !m->ok) {
            if (m && m->fault) impl_->say(m->fault);
            return done(std::nullopt);
        }
        const char* fault = nullptr;
        auto read = decodeScores(m->body, fault);
        if (fault) impl_->say(fault);
        done(std::move(read));
    });
}

namespace {
// A report's fate from its reply: a refusal drops it, unless the refusal only says "not now".
Delivery deliveryOf(const ServiceMessage* m) {
    if (!m || m->fault) return Delivery::NotDelivered;
    if (m->ok) return Delivery::Acknowledged;
    if (m->reason == "rate" || m->reason == "not-signed-in") return Delivery::NotDelivered;
    return Delivery::Refused;
}
}  // namespace

void Client::reportScore(const std::string& board, std::int64_t value, std::function<void(Delivery)> done) {
    impl_->request({{"op", "report"}, {"board", board}, {"value", value}},
                   [this, done = std::move(done)](const ServiceMessage* m) {
                       if (m && m->fault) impl_->say(m->fault);
                       if (done) done(deliveryOf(m));
                   });
}

void Client::reportAchievement(const std::string& id, double percent, std::function<void(Delivery)> done) {
    impl_->request({{"op", "achieve"}, {"id", id}, {"percent", percent}},
                   [this, done = std::move(done)](const ServiceMessage* m) {
                       if (m && m->fault) impl_->say(m->fault);
                       if (done) done(deliveryOf(m));
                   });
}

void Client::loadAchievements(std::function<void(std::optional<std::vector<Achievement>>)> done) {
    impl_->request({{"op", "achievements"}}, [this, done = std::move(done)](const ServiceMessage* m) {
        if (!m || m->fault || !m->ok) {
            if (m && m->fault) impl_->say(m->fault);
            return done(std::nullopt);
        }
        const char* fault = nullptr;
        auto list = decodeAchievements(m->body, fault);
        if (fault) impl_->say(fault);
        done(std::move(list));
    });
}

void Client::setEventHandler(std::function<void(const Event&)> handler) {
    impl_->onEvent = std::move(handler);
}

void Client::poll() { impl_->poll(); }

bool Client::waitReadable(int timeoutMs) const {
    if (!impl_->failLater.empty() || impl_->lost) return true;
    return impl_->active && impl_->conn.waitReadable(timeoutMs);
}

std::size_t Client::bufferedBytes() const {
    std::size_t held = 0;
    for (const auto& line : impl_->held) held += line.size();
    return impl_->conn.bufferedBytes() + held;
}

}  // namespace platform::network
