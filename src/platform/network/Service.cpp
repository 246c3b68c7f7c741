/*
 * Runs a game network service on the loopback interface, handling one line-based JSON protocol.
 * start() binds a listening socket, reads the bound port back into port_, loads saved leaderboards
 * and achievements, and hands everything to one thread running State::run. That thread polls a
 * wake pipe, the listener and every connection. Input is split into lines and dispatched by
 * handle(); replies and events go into each connection's output buffer and are flushed without
 * blocking. Matches and invitations live only in memory, while leaderboards and achievements are
 * written to the state file after every report. stop() wakes the thread through the pipe, joins it
 * and closes every socket.
 */
#include "platform/network/Service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "net/Wire.h"
#include "platform/system/DataFolder.h"

namespace platform::network {

using namespace ::net;

using json = nlohmann::json;

namespace {

// A client whose unsent output grows past this is dropped: it is not reading.
constexpr std::size_t kMaxBacklog = 8u << 20;

// Adds O_NONBLOCK to the existing flags rather than replacing them.
void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

// `in` holds bytes not yet split into lines and `out` bytes not yet sent. `closing` marks the
// connection for drop() at the end of the current loop pass. Until then push() ignores it and
// byPlayer() no longer finds it. `seek` says whether the player waits for a random opponent or on
// its own invitation `invite`.
struct Conn {
    int fd = -1;
    std::string in, out;
    bool authed = false;
    bool closing = false;
    std::string id, alias, photo;
    enum class Seek { None, Random, Inviting } seek = Seek::None;
    std::string invite;  // the invitation this player sent and waits on
    std::string match;   // the current match
};

// The alias is stored with the value, so a board can list players who are not connected.
struct Entry {
    std::string alias;
    std::int64_t value = 0;
};

// A string member of a request, or "" when absent or not a string.
std::string text(const json& j, const char* key) {
    // Callers treat "" as a missing member.
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Once start() launches run(), only that thread uses these members. start() touches them before
// the thread exists, and stop() touches them after joining it, apart from writing the wake byte.
struct Service::State {
    int listenFd = -1;
    // A byte written to wake[1] by stop() makes poll return and run() end.
    int wake[2] = {-1, -1};
    std::thread thread;
    std::string stateFile;
    std::map<std::uint64_t, Conn> conns;
    std::uint64_t nextConn = 1;
    // A single counter serves match ids ('m') and invitation ids ('i'), so no two ids share a
    // number.
    std::uint64_t nextId = 1;
    std::map<std::string, std::vector<std::string>> matches;      // match -> player ids
    // invitation id -> (sender id, recipient id).
    std::map<std::string, std::pair<std::string, std::string>> invites;  // id -> (from, to)
    std::map<std::string, std::map<std::string, Entry>> boards;   // board -> player -> entry
    std::map<std::string, std::map<std::string, double>> achievements;  // player -> id -> %

    // ---- persistence ------------------------------------------------------------------
    void load() {
        if (stateFile.empty()) return;
        const auto content = readFile(stateFile);
        if (!content) return;
        // A missing key or a wrong type throws from at() or get(). The whole load is then
        // discarded, so a half-read file never mixes with fresh data.
        try {
            const json j = json::parse(*content);
            for (const auto& [board, players] : j.at("boards").items()) {
                for (const auto& [id, e] : players.items()) {
                    boards[board][id] = Entry{e.at("alias").get<std::string>(),
                                              e.at("value").get<std::int64_t>()};
                }
            }
            for (const auto& [id, list] : j.at("achievements").items()) {
                for (const auto& [ach, pct] : list.items()) achievements[id][ach] = pct.get<double>();
            }
        } catch (const std::exception& e) {
            std::cerr << "xalvor-network: " << stateFile << " is unreadable (" << e.what()
                      << "); starting with empty leaderboards\n";
            boards.clear();
            achievements.clear();
        }
    }

    void save() {
        if (stateFile.empty()) return;
        // Both top-level objects are written even when empty, because load() requires both keys
        // through at().
        json j{{"boards", json::object()}, {"achievements", json::object()}};
        for (const auto& [board, players] : boards) {
            for (const auto& [id, e] : players) {
                j["boards"][board][id] = {{"alias", e.alias}, {"value", e.value}};
            }
        }
        for (const auto& [id, list] : achievements) {
            for (const auto& [ach, pct] : list) j["achievements"][id][ach] = pct;
        }
        // A failed write is only reported; the in-memory state stays as it is.
        if (!writeFileAtomic(stateFile, j.dump(1))) {
            std::cerr << "xalvor-network: could not write " << stateFile << '\n';
        }
    }

    // ---- output -----------------------------------------------------------------------
    void push(Conn& c, const json& message) {
        // Output to a connection marked closing is discarded.
        if (c.closing) return;
        c.out += message.dump();
        c.out += '\n';
        flush(c);
        // The backlog is measured after flushing, so only bytes the socket would not take count. A
        // peer that stops reading past 8 MiB is marked for drop.
        if (c.out.size() > kMaxBacklog) c.closing = true;
    }

    void flush(Conn& c) {
        while (!c.out.empty() && !c.closing) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a
            // SIGPIPE.
            const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n > 0) {
                // A partial send removes only the bytes that went out.
                c.out.erase(0, static_cast<std::size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The rest waits. run() asks poll for POLLOUT while `out` is non-empty and flushes
                // again then.
                return;
            } else {
                // A zero return or any other error marks the connection closing, which also ends
                // this loop.
                c.closing = true;
            }
        }
    }

    // The rid is echoed only when it is an integer. `ev` and `ok` overwrite same-named keys in
    // `extra`, which carries the request's own fields.
    void reply(Conn& c, const json& request, bool ok, json extra = json::object()) {
        extra["ev"] = "reply";
        extra["ok"] = ok;
        if (auto rid = request.find("rid"); rid != request.end() && rid->is_number_integer()) {
            extra["rid"] = *rid;
        }
        push(c, extra);
    }

    void fail(Conn& c, const json& request, const std::string& error) {
        reply(c, request, false, {{"error", error}});
    }

    // A linear scan. Closing connections are skipped, so nothing is sent to a player about to be
    // dropped, and the same id may sign in again once its old connection is closing.
    Conn* byPlayer(const std::string& id) {
        for (auto& [key, c] : conns) {
            if (c.authed && !c.closing && c.id == id) return &c;
        }
        return nullptr;
    }

    std::string newId(char prefix) {
        std::string id(1, prefix);
        id += std::to_string(nextId++);
        return id;
    }

    // ---- matches ----------------------------------------------------------------------
    void makeMatch(Conn& a, Conn& b) {
        // Both sides leave any search or invitation. Each gets a match event naming only the other
        // player, with expected 0.
        const std::string id = newId('m');
        matches[id] = {a.id, b.id};
        for (auto [me, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
            me->seek = Conn::Seek::None;
            me->invite.clear();
            me->match = id;
            push(*me, {{"ev", "match"}, {"match", id}, {"players", {other->id}}, {"expected", 0}});
        }
    }

    // Removes the player from the match and tells the rest it disconnected (state 2). The match is
    // erased once nobody is left in it.
    void leaveMatch(Conn& c) {
        if (c.match.empty()) return;
        auto it = matches.find(c.match);
        if (it != matches.end()) {
            auto& players = it->second;
            players.erase(std::remove(players.begin(), players.end(), c.id), players.end());
            for (const auto& other : players) {
                // Players whose current match is another one are not told.
                if (Conn* o = byPlayer(other); o && o->match == c.match) {
                    push(*o, {{"ev", "state"}, {"match", c.match}, {"player", c.id}, {"state", 2}});
                }
            }
            if (players.empty()) matches.erase(it);
        }
        c.match.clear();
    }

    void stopSeeking(Conn& c) {
        // Only the inviter's pending entry is erased. A later acceptance by the recipient then
        // finds no invitation and fails.
        if (c.seek == Conn::Seek::Inviting) invites.erase(c.invite);
        c.seek = Conn::Seek::None;
        c.invite.clear();
    }

    // ---- requests ---------------------------------------------------------------------
    void hello(Conn& c, const json& r) {
        const std::string id = text(r, "id"), alias = text(r, "alias");
        // A second hello on a signed-in connection is refused, and its fields are not used.
        if (c.authed) return fail(c, r, "already signed in");
        if (!validName(id) || !validName(alias)) return fail(c, r, "bad player id or alias");
        // An id may hold only one open connection at a time.
        if (byPlayer(id)) return fail(c, r, "player " + id + " is already signed in");
        std::string photo;
        // The photo is optional; an empty or absent one means none.
        if (const std::string b64 = text(r, "photo"); !b64.empty()) {
            auto bytes = fromBase64(b64);
            if (!bytes || bytes->size() > kMaxPhoto) return fail(c, r, "bad photo");
            photo = std::move(*bytes);
        }
        c.authed = true;
        c.id = id;
        c.alias = alias;
        c.photo = std::move(photo);
        // The stored alias is refreshed on every board where the player has an entry. This change
        // reaches the file with the next save().
        for (auto& [board, players] : boards) {
            if (auto e = players.find(id); e != players.end()) e->second.alias = alias;
        }
        reply(c, r, true);
    }

    void find(Conn& c, const json& r) {
        // A new find first ends the current match and any running search.
        leaveMatch(c);
        stopSeeking(c);
        // There are three modes: accept the invitation `invite`, invite the player `to`, or, with
        // neither, seek a random opponent.
        if (const std::string invite = text(r, "invite"); !invite.empty()) {
            auto it = invites.find(invite);
            // The invitation must be addressed to this player, and its sender must still be
            // online, inviting, and waiting on this same id.
            Conn* from = it != invites.end() && it->second.second == c.id
                             ? byPlayer(it->second.first) : nullptr;
            if (!from || from->seek != Conn::Seek::Inviting || from->invite != invite) {
                return fail(c, r, "the invitation is no longer valid");
            }
            invites.erase(it);
            reply(c, r, true);
            // The ok reply goes out before the match event, so the accepting client sees its
            // answer first.
            return makeMatch(*from, c);
        }
        if (const std::string to = text(r, "to"); !to.empty()) {
            Conn* other = byPlayer(to);
            // A player cannot invite themself or a player who is not signed in; both get the same
            // refusal text.
            if (!other || to == c.id) return fail(c, r, "player " + to + " is not signed in");
            const std::string id = newId('i');
            invites[id] = {c.id, to};
            c.seek = Conn::Seek::Inviting;
            c.invite = id;
            reply(c, r, true);
            return push(*other, {{"ev", "invite"}, {"invite", id}, {"from", c.id}, {"alias", c.alias}});
        }
        // Pairs with the first other random seeker in key order, which is the oldest connection
        // since keys only grow. Unsigned connections never seek, so they are never matched.
        reply(c, r, true);
        for (auto& [key, o] : conns) {
            if (&o != &c && !o.closing && o.seek == Conn::Seek::Random && o.id != c.id) {
                return makeMatch(o, c);
            }
        }
        // With no partner yet, the player waits and is matched by the next random find.
        c.seek = Conn::Seek::Random;
    }

    void decline(Conn& c, const json& r) {
        auto it = invites.find(text(r, "invite"));
        // An unknown invitation, or one addressed to someone else, is ignored. No reply is sent in
        // any case.
        if (it == invites.end() || it->second.second != c.id) return;
        // The sender is told only while it still waits on this invitation.
        if (Conn* from = byPlayer(it->second.first); from && from->invite == it->first) {
            from->seek = Conn::Seek::None;
            from->invite.clear();
            push(*from, {{"ev", "findfailed"}, {"error", c.alias + " declined the invitation"}});
        }
        invites.erase(it);
    }

    void send(Conn& c, const json& r) {
        const std::string match = text(r, "match");
        auto bytes = fromBase64(text(r, "data"));
        // The data must be valid Base64 of at most kMaxData bytes, and the match must be the
        // sender's current one.
        if (match.empty() || match != c.match || !bytes || bytes->size() > kMaxData) {
            return fail(c, r, "not sent");
        }
        // The original Base64 text is forwarded as received rather than re-encoded.
        const json out{{"ev", "data"}, {"match", match}, {"from", c.id}, {"data", text(r, "data")}};
        for (const auto& id : matches[match]) {
            if (Conn* o = byPlayer(id); o && o != &c && o->match == match) push(*o, out);
        }
        reply(c, r, true);
    }

    json playerInfo(const std::string& id) {
        if (Conn* o = byPlayer(id)) {
            return {{"id", id}, {"alias", o->alias}, {"photo", toBase64(o->photo)}};
        }
        return nullptr;
    }

    void players(Conn& c, const json& r) {
        json list = json::array();
        if (auto ids = r.find("ids"); ids != r.end() && ids->is_array()) {
            for (const auto& id : *ids) {
                if (!id.is_string()) continue;
                if (json info = playerInfo(id.get<std::string>()); !info.is_null()) list.push_back(info);
            }
        }
        // The lookup fails only when none of the ids is online; otherwise it lists those that are.
        if (list.empty()) return fail(c, r, "no such player");
        reply(c, r, true, {{"players", list}});
    }

    void scores(Conn& c, const json& r) {
        const std::string board = text(r, "board");
        if (!validName(board)) return fail(c, r, "bad leaderboard");
        // The board is copied and sorted by value, highest first. stable_sort keeps map order, by
        // player id, among equal values, so ties get distinct consecutive ranks. Values 50, 50, 30
        // for ids a, b, c give ranks 1, 2, 3 with a before b.
        std::vector<std::pair<std::string, Entry>> sorted(boards[board].begin(), boards[board].end());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.second.value > b.second.value; });
        json list = json::array();
        // `local` stays null when the caller has no entry on this board.
        json local = nullptr;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const json s{{"id", sorted[i].first}, {"alias", sorted[i].second.alias},
                         {"rank", i + 1}, {"value", sorted[i].second.value}};
            list.push_back(s);
            if (sorted[i].first == c.id) local = s;
        }
        reply(c, r, true, {{"scores", list}, {"local", local}});
    }

    void report(Conn& c, const json& r) {
        const std::string board = text(r, "board");
        auto value = r.find("value");
        if (!validName(board) || value == r.end() || !value->is_number_integer()) {
            return fail(c, r, "bad score");
        }
        const std::int64_t v = value->get<std::int64_t>();
        // The first report inserts `v`; later ones raise the value only when higher. The alias is
        // refreshed each time.
        auto [it, fresh] = boards[board].try_emplace(c.id, Entry{c.alias, v});
        it->second.alias = c.alias;
        if (!fresh && v > it->second.value) it->second.value = v;  // a leaderboard keeps the best
        // The file is saved after every report, even one that changes no value.
        save();
        reply(c, r, true);
    }

    void achieve(Conn& c, const json& r) {
        const std::string id = text(r, "id");
        auto pct = r.find("percent");
        if (!validName(id) || pct == r.end() || !pct->is_number()) return fail(c, r, "bad achievement");
        // The percent is clamped to 0..100. The kept value only rises, starting from the 0 that
        // operator[] creates for a new achievement.
        const double p = std::clamp(pct->get<double>(), 0.0, 100.0);
        double& kept = achievements[c.id][id];
        kept = std::max(kept, p);
        save();
        reply(c, r, true);
    }

    void listAchievements(Conn& c, const json& r) {
        json list = json::array();
        // operator[] creates an empty list for a player with none. Entries come out in achievement
        // id order.
        for (const auto& [id, pct] : achievements[c.id]) list.push_back({{"id", id}, {"percent", pct}});
        reply(c, r, true, {{"achievements", list}});
    }

    void handle(Conn& c, const std::string& line) {
        json r = json::parse(line, nullptr, false);
        // A line that is not a JSON object closes the connection without a reply. Other bad
        // requests get a failing reply.
        if (!r.is_object()) {
            c.closing = true;  // not our protocol
            return;
        }
        const std::string op = text(r, "op");
        if (op == "hello") return hello(c, r);
        // Before sign-in, only hello is served.
        if (!c.authed) return fail(c, r, "not signed in");
        if (op == "find") return find(c, r);
        // cancel, and leave below, send no reply.
        if (op == "cancel") return stopSeeking(c);
        if (op == "decline") return decline(c, r);
        if (op == "send") return send(c, r);
        if (op == "leave") {
            // leave acts only when the named match is the player's current one.
            if (text(r, "match") == c.match) leaveMatch(c);
            return;
        }
        if (op == "players") return players(c, r);
        if (op == "scores") return scores(c, r);
        if (op == "report") return report(c, r);
        if (op == "achieve") return achieve(c, r);
        if (op == "achievements") return listAchievements(c, r);
        fail(c, r, "unknown request");
    }

    // ---- the loop ---------------------------------------------------------------------
    void readFrom(Conn& c) {
        char buffer[65536];
        // Reads until EAGAIN, because the socket is non-blocking. A zero return means the peer
        // closed.
        for (;;) {
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                c.in.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            c.closing = true;  // closed by the peer, or failed
            break;
        }
        std::vector<std::string> lines;
        // When takeLines refuses the buffered input, the connection is marked closing, and then no
        // line of this pass is handled.
        if (!takeLines(c.in, lines)) c.closing = true;
        for (const auto& line : lines) {
            // A request can itself mark the connection closing, through a non-object line or an
            // overgrown backlog; the remaining lines are then skipped.
            if (c.closing) break;
            handle(c, line);
        }
    }

    void drop(std::uint64_t key) {
        Conn& c = conns.at(key);
        // Marked closing first, so byPlayer skips this connection and pushes to it do nothing
        // while others are told of its leaving.
        c.closing = true;
        stopSeeking(c);
        leaveMatch(c);
        // Invitations waiting for this player fail for their senders.
        for (auto it = invites.begin(); it != invites.end();) {
            // A connection that never signed in has no invitations addressed to it.
            if (!c.authed || it->second.second != c.id) {
                ++it;
                continue;
            }
            if (Conn* from = byPlayer(it->second.first); from && from->invite == it->first) {
                from->seek = Conn::Seek::None;
                from->invite.clear();
                push(*from, {{"ev", "findfailed"}, {"error", c.alias + " is gone"}});
            }
            it = invites.erase(it);
        }
        ::close(c.fd);
        conns.erase(key);
    }

    void accept() {
        for (;;) {
            // Accepts until the call fails, which on the non-blocking listener happens once no
            // connection is pending.
            const int fd = ::accept(listenFd, nullptr, nullptr);
            if (fd < 0) return;
            setNonBlocking(fd);
            // Each new connection gets a fresh, never reused key and starts unsigned.
            conns[nextConn++].fd = fd;
        }
    }

    void run() {
        for (;;) {
            // The poll set is rebuilt every pass: index 0 is the wake pipe, 1 the listener, and
            // connection i sits at i + 2 with its map key in keys[i].
            std::vector<pollfd> fds{{wake[0], POLLIN, 0}, {listenFd, POLLIN, 0}};
            std::vector<std::uint64_t> keys;
            for (auto& [key, c] : conns) {
                // POLLOUT is asked for only while output waits; otherwise poll would return at
                // once on every pass.
                fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
                keys.push_back(key);
            }
            // The wait has no timeout. EINTR retries, and any other error ends the thread.
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Any event on the wake pipe ends the loop, leaving the connections for stop() to
            // close.
            if (fds[0].revents) return;
            if (fds[1].revents & POLLIN) accept();
            for (std::size_t i = 0; i < keys.size(); ++i) {
                // `keys` covers only connections present when the poll set was built; those
                // accepted in this pass wait for the next one.
                auto it = conns.find(keys[i]);
                if (it == conns.end()) continue;
                const short ev = fds[i + 2].revents;
                if (ev & POLLOUT) flush(it->second);
                // Hang-ups and errors go to readFrom, whose recv then sees the close and marks the
                // connection.
                if (ev & (POLLIN | POLLHUP | POLLERR)) readFrom(it->second);
            }
            // Drops happen after all handling and from a copied key list, because drop() erases
            // from conns while others may still refer to it.
            std::vector<std::uint64_t> gone;
            for (auto& [key, c] : conns) {
                if (c.closing) gone.push_back(key);
            }
            for (auto key : gone) {
                if (conns.count(key)) drop(key);
            }
        }
    }
};

Service::Service(Options options) : options_(std::move(options)) {}

// Stopping in the destructor joins the thread before State is destroyed.
Service::~Service() { stop(); }

bool Service::start(std::string& error) {
    // A second start() while running leaves the running service as it is and reports success.
    if (state_) return true;
    auto s = std::make_unique<State>();
    s->stateFile = options_.stateFile;
    s->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s->listenFd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const int yes = 1;
    ::setsockopt(s->listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(options_.port);
    // Bound to loopback only, so only processes on the same machine can connect.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(s->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(s->listenFd, 16) != 0 ||
        ::getsockname(s->listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(s->wake, O_CLOEXEC) != 0) {
        error = "port " + std::to_string(options_.port) + ": " + std::strerror(errno);
        ::close(s->listenFd);
        return false;
    }
    setNonBlocking(s->listenFd);
    // The port is read back from getsockname, so a requested port of 0 yields the one the system
    // chose.
    port_ = ntohs(addr.sin_port);
    s->load();
    State* raw = s.get();
    // The thread keeps a raw pointer. State stays alive because stop() joins the thread before
    // resetting state_, and moving the unique_ptr does not move the State.
    s->thread = std::thread([raw] { raw->run(); });
    state_ = std::move(s);
    return true;
}

void Service::stop() {
    if (!state_) return;
    const char byte = 0;
    // One byte is enough to wake poll in run().
    [[maybe_unused]] const ssize_t n = ::write(state_->wake[1], &byte, 1);
    state_->thread.join();
    // After the join, no other thread uses the connections being closed here.
    for (auto& [key, c] : state_->conns) ::close(c.fd);
    ::close(state_->listenFd);
    ::close(state_->wake[0]);
    ::close(state_->wake[1]);
    state_.reset();
}

}  // namespace platform::network
