/*
 * Turns each line from the service into a ServiceMessage by checking it field by field with small
 * helpers. Each helper (field, name, optionalText, integer, binary) returns false on a missing,
 * mistyped or out-of-range value, so the decoders chain them with && and refuse at the first
 * failure. decodeServiceLine wraps decode in a catch-all, so the result carries either a kind or
 * one of the fixed fault texts. A reply keeps its whole JSON body. The request decoders read that
 * body later; each sets its out fault before checking and clears it only on success.
 */
#include "platform/network/Messages.h"

#include <algorithm>
#include <cmath>

#include "net/Protocol.h"
#include "net/Wire.h"

namespace platform::network {

using json = nlohmann::json;

namespace {

// Fault texts are static strings, so ServiceMessage::fault and the out parameters hold a bare
// pointer to one and own nothing.
constexpr const char* kNotJson = "a message that is not a JSON object";
constexpr const char* kTooDeep = "a message nested too deeply";
constexpr const char* kUnknownKind = "a message of an unknown kind";
constexpr const char* kBadWelcome = "a welcome without a protocol number and a 32-byte nonce";
constexpr const char* kBadRid = "a reply without a valid request number";
constexpr const char* kBadOk = "a reply whose ok is not true or false";
constexpr const char* kBadRefusal = "a refusal with a malformed reason or error";
constexpr const char* kBadEvent = "an event with missing or malformed fields";
constexpr const char* kBadSignIn = "a sign-in answer without a valid id and alias, or with a bad \"was\"";
constexpr const char* kBadPlayers = "a player lookup answer with malformed players";
constexpr const char* kBadScores = "a leaderboard answer with malformed entries";
constexpr const char* kBadAchievements = "an achievement list with malformed entries";

// The largest JSON integer that a double holds exactly; request numbers stay below it.
constexpr std::int64_t kMaxRid = (std::int64_t{1} << 53);

// Padded Base64 length for `bytes` bytes: 32 bytes give (32+2)/3*4 = 44 characters. binary()
// refuses longer text before it decodes anything.
constexpr std::size_t base64Size(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

// Points into `j` rather than copying, so the result lives only as long as `j`; nullptr means the
// key is absent.
const json* field(const json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// A required name (ids, aliases): a string that net::validName accepts.
bool name(const json& j, const char* key, std::string& out) {
    const json* f = field(j, key);
    if (!f || !f->is_string()) return false;
    const auto& s = f->get_ref<const std::string&>();
    // `out` is written only after every check passes, so a refused field leaves the caller's value
    // untouched.
    if (!::net::validName(s)) return false;
    out = s;
    return true;
}

// An optional text of at most `limit` bytes; absent or null leaves `out` empty.
bool optionalText(const json& j, const char* key, std::string& out, std::size_t limit = kMaxText) {
    const json* f = field(j, key);
    // Null counts the same as absence, so the service may send either for "no text".
    if (!f || f->is_null()) return true;
    if (!f->is_string() || f->get_ref<const std::string&>().size() > limit) return false;
    out = f->get_ref<const std::string&>();
    return true;
}

// A required integer within [lo, hi].
bool integer(const json& j, const char* key, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    const json* f = field(j, key);
    if (!f) return false;
    // Unsigned and signed JSON integers are read apart. An unsigned value above INT64_MAX would
    // wrap negative if cast straight away, so it is first compared to `hi` as unsigned; every `hi`
    // passed in this file is non-negative.
    if (f->is_number_unsigned()) {
        const auto v = f->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(hi)) return false;
        out = static_cast<std::int64_t>(v);
    } else if (f->is_number_integer()) {
        out = f->get<std::int64_t>();
    } else {
        return false;
    }
    // The range is checked after the read: a state of 3 against [1, 2] fails on this line.
    return out >= lo && out <= hi;
}

// Base64 of at most `limit` bytes.
bool binary(const json& j, const char* key, std::size_t limit, std::string& out) {
    const json* f = field(j, key);
    if (!f || !f->is_string() || f->get_ref<const std::string&>().size() > base64Size(limit)) {
        return false;
    }
    auto bytes = ::net::fromBase64(f->get_ref<const std::string&>());
    // The decoded size is checked again because the padded bound admits slightly more. With limit
    // 32, 44 characters can decode to 33 bytes, which fails here.
    if (!bytes || bytes->size() > limit) return false;
    out = std::move(*bytes);
    return true;
}

// Fills `e` for one event kind. decode passes only the six known kinds, so anything not matched
// above is taken as findfailed. On false `e` may be partly filled; decode then drops it and
// returns invalid(kBadEvent).
bool decodeEvent(const std::string& ev, const json& m, Event& e) {
    std::int64_t n = 0;
    if (ev == "match") {
        e.kind = Event::Kind::MatchFound;
        const json* players = field(m, "players");
        // A match needs 1 to 8 players and an expected count in 0..8. A single bad player name
        // refuses the whole event.
        if (!name(m, "match", e.match) || !players || !players->is_array() || players->empty() ||
            players->size() > 8 || !integer(m, "expected", 0, 8, n)) {
            return false;
        }
        e.expected = static_cast<int>(n);
        for (const auto& p : *players) {
            if (!p.is_string() || !::net::validName(p.get_ref<const std::string&>())) return false;
            e.players.push_back(p.get<std::string>());
        }
        return true;
    }
    if (ev == "data") {
        e.kind = Event::Kind::Data;
        std::string bytes;
        if (!name(m, "match", e.match) || !name(m, "from", e.player) ||
            !binary(m, "data", ::net::kMaxData, bytes)) {
            return false;
        }
        // Copies the checked bytes into the event's byte vector.
        e.data.assign(bytes.begin(), bytes.end());
        return true;
    }
    if (ev == "state") {
        e.kind = Event::Kind::PlayerState;
        if (!name(m, "match", e.match) || !name(m, "player", e.player) ||
            !integer(m, "state", 1, 2, n)) {
            return false;
        }
        e.state = static_cast<int>(n);
        return true;
    }
    if (ev == "invite") {
        e.kind = Event::Kind::Invitation;
        return name(m, "invite", e.invite) && name(m, "from", e.player) && name(m, "alias", e.alias);
    }
    if (ev == "withdrawn") {
        e.kind = Event::Kind::InvitationWithdrawn;
        // A withdrawal reason is held to kMaxName bytes, not kMaxText like error texts.
        return name(m, "invite", e.invite) && optionalText(m, "reason", e.reason, ::net::kMaxName);
    }
    e.kind = Event::Kind::FindFailed;  // "findfailed"
    return optionalText(m, "error", e.error) && optionalText(m, "reason", e.reason, ::net::kMaxName);
}

// `kind` stays Invalid, so a caller can tell any refused message by its kind as well as by its
// fault.
ServiceMessage invalid(const char* fault) {
    ServiceMessage m;
    m.fault = fault;
    return m;
}

ServiceMessage decode(std::string_view line) {
    // The nesting depth is checked on the raw text, so a too deeply nested line is refused before
    // json::parse sees it.
    if (!::net::jsonDepthWithin(line, ::net::kMaxJsonDepth)) return invalid(kTooDeep);
    // With exceptions off, unparsable input yields a discarded value. That value is not an object,
    // so it becomes kNotJson.
    json j = json::parse(line.begin(), line.end(), nullptr, false);
    if (!j.is_object()) return invalid(kNotJson);
    const json* evField = field(j, "ev");
    if (!evField || !evField->is_string()) return invalid(kUnknownKind);
    const std::string ev = evField->get<std::string>();
    ServiceMessage m;
    if (ev == "welcome") {
        std::int64_t proto = 0;
        // Another protocol's welcome is still one: the client tells the player which side is
        // older.
        if (!integer(j, "proto", 0, 1 << 20, proto) || !binary(j, "nonce", 32, m.nonce) ||
            m.nonce.size() != 32) {
            return invalid(kBadWelcome);
        }
        m.kind = ServiceMessage::Kind::Welcome;
        m.proto = static_cast<int>(proto);
        return m;
    }
    if (ev == "reply") {
        // Without a readable rid the reply cannot be tied to a request, so it is Invalid rather
        // than a faulted Reply.
        if (!integer(j, "rid", 0, kMaxRid, m.rid)) return invalid(kBadRid);
        m.kind = ServiceMessage::Kind::Reply;
        const json* ok = field(j, "ok");
        if (!ok || !ok->is_boolean()) {
            // This returns before `body` is stored, so a reply with a bad ok carries an empty
            // body.
            m.fault = kBadOk;
            return m;
        }
        m.ok = ok->get<bool>();
        // Refusal fields are read only when ok is false. If either is malformed, both are cleared
        // so no partial text reaches the player; the body is still kept.
        if (!m.ok && (!optionalText(j, "reason", m.reason, ::net::kMaxName) ||
                      !optionalText(j, "error", m.error))) {
            m.fault = kBadRefusal;
            m.reason.clear();
            m.error.clear();
        }
        m.body = std::move(j);
        return m;
    }
    if (ev == "ping") {
        m.kind = ServiceMessage::Kind::Ping;
        return m;
    }
    if (ev == "bye") {
        m.kind = ServiceMessage::Kind::Bye;
        // A bye whose texts are malformed still counts as a bye, only without its words.
        if (!optionalText(j, "reason", m.reason, ::net::kMaxName) || !optionalText(j, "error", m.error)) {
            m.reason.clear();
            m.error.clear();
        }
        return m;
    }
    // Unknown kinds are refused here, because decodeEvent treats anything it does not recognise as
    // findfailed.
    if (ev != "match" && ev != "data" && ev != "state" && ev != "invite" && ev != "findfailed" &&
        ev != "withdrawn") {
        return invalid(kUnknownKind);
    }
    if (!decodeEvent(ev, j, m.event)) return invalid(kBadEvent);
    m.kind = ServiceMessage::Kind::Event;
    return m;
}

// A rank must be at least 1; the value may be any int64, negatives included.
bool scoreOf(const json& s, Score& out) {
    return s.is_object() && name(s, "id", out.player) && name(s, "alias", out.alias) &&
           integer(s, "rank", 1, INT64_MAX, out.rank) &&
           integer(s, "value", INT64_MIN, INT64_MAX, out.value);
}

// The array `key` of a reply, of at most `limit` entries.
const json* list(const json& reply, const char* key, std::size_t limit) {
    // nullptr when the key is absent, is not an array, or holds more than `limit` entries.
    const json* f = field(reply, key);
    return f && f->is_array() && f->size() <= limit ? f : nullptr;
}

}  // namespace

ServiceMessage decodeServiceLine(std::string_view line) {
    try {
        return decode(line);
    } catch (...) {  // nothing may escape; a decoder fault is a refused message
        return invalid(kNotJson);
    }
}

SignIn decodeSignIn(const ServiceMessage& reply, const char*& fault) {
    SignIn s;
    fault = reply.fault;
    if (!fault && !reply.ok) {
        // A refusal that checked out returns with ok false. Its reason becomes "refused" when the
        // service sent none.
        s.reason = reply.reason.empty() ? "refused" : reply.reason;
        s.error = reply.error;
        return s;
    }
    // "was" (the alias a rename replaced) is optional: an older service does not send it.
    const json* was = field(reply.body, "was");
    // id and alias are required. "was" may be absent or null, but when present it must be a valid
    // name.
    if (!fault && name(reply.body, "id", s.id) && name(reply.body, "alias", s.alias) &&
        (!was || was->is_null() || name(reply.body, "was", s.was))) {
        s.ok = true;
        return s;
    }
    if (!fault) fault = kBadSignIn;
    // Any id or alias already read is wiped. An envelope fault such as kBadOk keeps its own text
    // instead of kBadSignIn.
    s = SignIn{};
    s.reason = "protocol";
    s.error = "The game network sent an answer this game does not understand.";
    return s;
}

std::optional<std::vector<PlayerInfo>> decodePlayers(const json& reply,
                                                     const std::vector<std::string>& asked,
                                                     const char*& fault) {
    // The fault is set up front, so every early return reports it; it is cleared only at the end.
    fault = kBadPlayers;
    const json* players = list(reply, "players", ::net::kMaxLookup);
    if (!players) return std::nullopt;
    std::vector<PlayerInfo> out;
    for (const auto& p : *players) {
        PlayerInfo info;
        if (!p.is_object() || !name(p, "id", info.id) || !name(p, "alias", info.alias)) {
            return std::nullopt;
        }
        // A photo that is absent, null or an empty string means none. Anything else must be Base64
        // of at most kMaxPhoto bytes.
        if (const json* photo = field(p, "photo"); photo && !photo->is_null() &&
            !(photo->is_string() && photo->get_ref<const std::string&>().empty()) &&
            !binary(p, "photo", ::net::kMaxPhoto, info.photo)) {
            return std::nullopt;
        }
        // Every entry must still validate, but entries not asked for and repeated ids are dropped
        // instead of failing the reply. Asking for a and b and getting a, a, c yields just a.
        const bool wanted = std::find(asked.begin(), asked.end(), info.id) != asked.end();
        const bool seen = std::any_of(out.begin(), out.end(),
                                      [&](const PlayerInfo& o) { return o.id == info.id; });
        if (wanted && !seen) out.push_back(std::move(info));
    }
    fault = nullptr;
    return out;
}

std::optional<LeaderboardRead> decodeScores(const json& reply, const char*& fault) {
    fault = kBadScores;
    const json* scores = list(reply, "scores", ::net::kMaxScores);
    if (!scores) return std::nullopt;
    LeaderboardRead read;
    read.scores.reserve(scores->size());
    for (const auto& s : *scores) {
        Score score;
        if (!scoreOf(s, score)) return std::nullopt;
        read.scores.push_back(std::move(score));
    }
    // The local entry is optional; null means the player has no score on this board.
    if (const json* local = field(reply, "local"); local && !local->is_null()) {
        Score score;
        if (!scoreOf(*local, score)) return std::nullopt;
        read.local = std::move(score);
    }
    fault = nullptr;
    return read;
}

std::optional<std::vector<Achievement>> decodeAchievements(const json& reply, const char*& fault) {
    fault = kBadAchievements;
    const json* achievements = list(reply, "achievements", kMaxListEntries);
    if (!achievements) return std::nullopt;
    std::vector<Achievement> out;
    for (const auto& a : *achievements) {
        Achievement entry;
        // A non-object entry gets no percent pointer and so refuses the list.
        const json* percent = a.is_object() ? field(a, "percent") : nullptr;
        if (!percent || !percent->is_number() || !name(a, "id", entry.id)) return std::nullopt;
        entry.percent = percent->get<double>();
        // NaN, infinities and values outside 0..100 refuse the whole list.
        if (!std::isfinite(entry.percent) || entry.percent < 0 || entry.percent > 100) {
            return std::nullopt;
        }
        out.push_back(std::move(entry));
    }
    fault = nullptr;
    return out;
}

}  // namespace platform::network
