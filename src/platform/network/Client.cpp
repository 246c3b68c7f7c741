#include "platform/network/Client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

#include "net/Wire.h"

namespace platform::network {

using namespace ::net;

using json = nlohmann::json;

namespace {

std::string text(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::int64_t integer(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

Score scoreOf(const json& s) {
    return Score{text(s, "id"), text(s, "alias"), integer(s, "rank"), integer(s, "value")};
}

}  // namespace

struct Client::Impl {
    int fd = -1;
    std::string in, out;
    std::int64_t nextRid = 1;
    std::map<std::int64_t, std::function<void(const json*)>> pending;  // null: failed
    std::function<void(const Event&)> onEvent;
    // Failures found outside poll() are told in the next poll(), never inside the request
    // that found them: requests that failed, and the loss of the connection.
    std::vector<std::function<void(const json*)>> failedLater;
    bool lostPending = false;
    std::string lostReason;

    ~Impl() { closeSocket(); }

    void closeSocket() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    // Writes a request; `done` gets the reply, or null when the connection fails first.
    void request(json r, std::function<void(const json*)> done) {
        if (fd < 0) {
            if (done) failedLater.push_back(std::move(done));
            return;
        }
        if (done) {
            r["rid"] = nextRid;
            pending[nextRid++] = std::move(done);
        }
        out += r.dump();
        out += '\n';
        flush();
    }

    void flush() {
        while (fd >= 0 && !out.empty()) {
            const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (n > 0) {
                out.erase(0, static_cast<std::size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                lose("the connection to the game network failed");
            }
        }
    }

    // The connection is gone: every waiting request fails, then the owner hears Lost (both
    // in poll()).
    void lose(const std::string& why) {
        if (fd < 0) return;
        closeSocket();
        out.clear();
        in.clear();
        for (auto& [rid, done] : pending) failedLater.push_back(std::move(done));
        pending.clear();
        lostPending = true;
        lostReason = why;
    }

    void tellFailures() {
        auto failed = std::move(failedLater);
        failedLater.clear();
        for (auto& done : failed) done(nullptr);
        if (lostPending) {
            lostPending = false;
            Event e;
            e.kind = Event::Kind::Lost;
            e.error = lostReason;
            if (onEvent) onEvent(e);
        }
    }

    void emit(const Event& e) {
        if (onEvent) onEvent(e);
    }

    void handle(const json& m) {
        const std::string ev = text(m, "ev");
        if (ev == "reply") {
            auto it = pending.find(integer(m, "rid"));
            if (it == pending.end()) return;
            auto done = std::move(it->second);
            pending.erase(it);
            done(&m);
            return;
        }
        Event e;
        if (ev == "match") {
            e.kind = Event::Kind::MatchFound;
            e.match = text(m, "match");
            if (auto p = m.find("players"); p != m.end() && p->is_array()) {
                for (const auto& id : *p) {
                    if (id.is_string()) e.players.push_back(id.get<std::string>());
                }
            }
            e.expected = static_cast<int>(integer(m, "expected"));
        } else if (ev == "data") {
            auto bytes = fromBase64(text(m, "data"));
            if (!bytes || bytes->size() > kMaxData) return;
            e.kind = Event::Kind::Data;
            e.match = text(m, "match");
            e.player = text(m, "from");
            e.data.assign(bytes->begin(), bytes->end());
        } else if (ev == "state") {
            e.kind = Event::Kind::PlayerState;
            e.match = text(m, "match");
            e.player = text(m, "player");
            e.state = static_cast<int>(integer(m, "state"));
        } else if (ev == "invite") {
            e.kind = Event::Kind::Invitation;
            e.invite = text(m, "invite");
            e.player = text(m, "from");
            e.alias = text(m, "alias");
        } else if (ev == "findfailed") {
            e.kind = Event::Kind::FindFailed;
            e.error = text(m, "error");
        } else {
            return;  // something newer than this client: ignored
        }
        emit(e);
    }

    void poll() {
        read();
        tellFailures();
    }

    void read() {
        if (fd < 0) return;
        flush();
        char buffer[65536];
        bool closed = false;
        while (fd >= 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                in.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            closed = true;
            break;
        }
        std::vector<std::string> lines;
        const bool sane = takeLines(in, lines);
        for (const auto& line : lines) {
            if (fd < 0) return;
            const json m = json::parse(line, nullptr, false);
            if (m.is_object()) handle(m);
        }
        if (!sane) lose("the game network sent a line that is too long");
        if (closed) lose("the game network closed the connection");
    }
};

Client::Client() : impl_(std::make_unique<Impl>()) {}
Client::~Client() = default;

bool Client::connect(std::uint16_t port, std::string& error) {
    impl_->closeSocket();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = "no game network on port " + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    impl_->fd = fd;
    return true;
}

bool Client::connected() const { return impl_->fd >= 0; }

void Client::authenticate(const std::string& id, const std::string& alias, const std::string& photo,
                          std::function<void(bool, const std::string&)> done) {
    json r{{"op", "hello"}, {"id", id}, {"alias", alias}};
    if (!photo.empty()) r["photo"] = toBase64(photo);
    impl_->request(r, [done = std::move(done)](const json* m) {
        if (!m) return done(false, "the game network is not reachable");
        done(m->value("ok", false), text(*m, "error"));
    });
}

void Client::findMatch(const std::string& invite, const std::string& recipient,
                       std::function<void(bool, const std::string&)> done) {
    json r{{"op", "find"}};
    if (!invite.empty()) r["invite"] = invite;
    if (!recipient.empty()) r["to"] = recipient;
    impl_->request(r, [done = std::move(done)](const json* m) {
        if (!m) return done(false, "the game network is not reachable");
        done(m->value("ok", false), text(*m, "error"));
    });
}

void Client::cancelFind() { impl_->request({{"op", "cancel"}}, {}); }

void Client::declineInvite(const std::string& invite) {
    impl_->request({{"op", "decline"}, {"invite", invite}}, {});
}

bool Client::sendToAll(const std::string& match, const std::vector<std::uint8_t>& data) {
    if (!connected() || match.empty() || data.size() > kMaxData) return false;
    const std::string bytes(data.begin(), data.end());
    impl_->request({{"op", "send"}, {"match", match}, {"data", toBase64(bytes)}}, {});
    return connected();
}

void Client::leaveMatch(const std::string& match) {
    impl_->request({{"op", "leave"}, {"match", match}}, {});
}

void Client::lookupPlayers(const std::vector<std::string>& ids,
                           std::function<void(std::optional<std::vector<PlayerInfo>>)> done) {
    impl_->request({{"op", "players"}, {"ids", ids}}, [done = std::move(done)](const json* m) {
        auto list = m ? m->find("players") : json::const_iterator();
        if (!m || !m->value("ok", false) || list == m->end() || !list->is_array()) {
            return done(std::nullopt);
        }
        std::vector<PlayerInfo> players;
        for (const auto& p : *list) {
            if (!p.is_object()) continue;
            auto photo = fromBase64(text(p, "photo"));
            if (!photo || photo->size() > kMaxPhoto) photo = std::string();
            players.push_back({text(p, "id"), text(p, "alias"), std::move(*photo)});
        }
        done(std::move(players));
    });
}

void Client::loadScores(const std::string& board,
                        std::function<void(std::optional<LeaderboardRead>)> done) {
    impl_->request({{"op", "scores"}, {"board", board}}, [done = std::move(done)](const json* m) {
        auto list = m ? m->find("scores") : json::const_iterator();
        if (!m || !m->value("ok", false) || list == m->end() || !list->is_array()) {
            return done(std::nullopt);
        }
        LeaderboardRead read;
        for (const auto& s : *list) {
            if (s.is_object()) read.scores.push_back(scoreOf(s));
        }
        if (auto local = m->find("local"); local != m->end() && local->is_object()) {
            read.local = scoreOf(*local);
        }
        done(std::move(read));
    });
}

void Client::reportScore(const std::string& board, std::int64_t value, std::function<void(bool)> done) {
    impl_->request({{"op", "report"}, {"board", board}, {"value", value}},
                   [done = std::move(done)](const json* m) {
                       if (done) done(m && m->value("ok", false));
                   });
}

void Client::reportAchievement(const std::string& id, double percent, std::function<void(bool)> done) {
    impl_->request({{"op", "achieve"}, {"id", id}, {"percent", percent}},
                   [done = std::move(done)](const json* m) {
                       if (done) done(m && m->value("ok", false));
                   });
}

void Client::loadAchievements(std::function<void(std::optional<std::vector<Achievement>>)> done) {
    impl_->request({{"op", "achievements"}}, [done = std::move(done)](const json* m) {
        auto list = m ? m->find("achievements") : json::const_iterator();
        if (!m || !m->value("ok", false) || list == m->end() || !list->is_array()) {
            return done(std::nullopt);
        }
        std::vector<Achievement> out;
        for (const auto& a : *list) {
            if (!a.is_object()) continue;
            auto pct = a.find("percent");
            out.push_back({text(a, "id"), pct != a.end() && pct->is_number() ? pct->get<double>() : 0});
        }
        done(std::move(out));
    });
}

void Client::setEventHandler(std::function<void(const Event&)> handler) {
    impl_->onEvent = std::move(handler);
}

void Client::poll() { impl_->poll(); }

bool Client::waitReadable(int timeoutMs) const {
    if (impl_->fd < 0) return false;
    pollfd p{impl_->fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

}  // namespace platform::network
