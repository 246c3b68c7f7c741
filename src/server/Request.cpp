/*
 * Turns one received line into a Request or a Refusal. decodeRequest checks the nesting depth and
 * that the line parses to a JSON object, reads the optional rid, looks up op, and then lets
 * fields() dispatch to a checker for that op. Each checker reads through Fields. Fields writes the
 * first failure's reason and error into the Refusal and returns false, so the checks chain with &&
 * and || and stop at the first fault.
 */
#include "server/Request.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "net/Crypto.h"
#include "net/Protocol.h"
#include "net/Wire.h"

namespace server {

namespace {

using json = nlohmann::json;
using Op = Request::Op;

struct OpName {
    std::string_view name;
    Op op;
};
// Ops are looked up by linear search, so a name not listed here is refused as unknown.
constexpr OpName kOps[] = {
    {"login", Op::Login},     {"find", Op::Find},       {"cancel", Op::Cancel},
    {"decline", Op::Decline}, {"send", Op::Send},       {"leave", Op::Leave},
    {"players", Op::Players}, {"scores", Op::Scores},   {"report", Op::Report},
    {"achieve", Op::Achieve}, {"achievements", Op::Achievements}, {"pong", Op::Pong},
    {"photo", Op::Photo}};

// Checks the fields of one request object; fills `r` or sets `why`.
class Fields {
public:
    Fields(const json& j, Refusal& why) : j_(j), why_(why) {}

    // Always returns false, so a check can be written as `return ok || fail(...)`. reason is the
    // short code, and error is the text.
    bool fail(std::string reason, std::string error) {
        why_.reason = std::move(reason);
        why_.error = std::move(error);
        return false;
    }

    // A string field; `optional` ones may be absent (then `out` stays empty).
    bool text(const char* key, std::string& out, bool optional = false) {
        auto it = j_.find(key);
        if (it == j_.end()) return optional || fail("protocol", std::string("missing ") + key);
        if (!it->is_string()) return fail("protocol", std::string(key) + " is not a text");
        out = it->get<std::string>();
        return true;
    }

    // A name field (player, match, invitation, board or achievement id).
    bool name(const char* key, std::string& out, bool optional = false) {
        if (!text(key, out, optional)) return false;
        // An absent optional name skips validName. A name that is present but empty is still
        // checked by validName.
        if (out.empty() && optional && j_.find(key) == j_.end()) return true;
        return net::validName(out) || fail("protocol", std::string("bad ") + key);
    }

    // A base64 field of at most `max` bytes once decoded (`exact` bytes when not 0).
    bool bytes(const char* key, std::string& out, std::size_t max, std::size_t exact,
               const char* tooLarge, const char* malformed) {
        std::string b64;
        if (!text(key, b64)) return false;
        // Text longer than max bytes could need in base64 is refused before decoding. For example,
        // max 64 allows (64+2)/3*4 = 88 characters.
        if (b64.size() > (max + 2) / 3 * 4) return fail(tooLarge, std::string(key) + " is too large");
        auto decoded = net::fromBase64(b64);
        // An exact of 0 allows any length. Otherwise the size must match, so a short key or
        // signature counts as malformed.
        if (!decoded || (exact != 0 && decoded->size() != exact)) {
            return fail(malformed, std::string("bad ") + key);
        }
        // The character bound rounds up to whole groups, so 88 characters can still decode to 66
        // bytes. This check catches that excess.
        if (decoded->size() > max) return fail(tooLarge, std::string(key) + " is too large");
        out = std::move(*decoded);
        return true;
    }

private:
    const json& j_;
    Refusal& why_;
};

bool login(Request& r, Fields& f) {
    // A key of the wrong size is a protocol error, and a bad signature is bad-signature. The alias
    // is not checked here beyond being text.
    if (!f.bytes("key", r.key, net::kKeySize, net::kKeySize, "protocol", "protocol") ||
        !f.bytes("sig", r.sig, net::kSignatureSize, net::kSignatureSize, "bad-signature",
                 "bad-signature") ||
        !f.text("alias", r.alias)) {
        return false;
    }
    return true;
}

// The player's photo, sent once signed in; empty removes it.
bool photo(Request& r, Fields& f) {
    if (!f.bytes("photo", r.photo, net::kMaxPhoto, 0, "bad-photo", "bad-photo")) return false;
    static constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n";
    // An empty photo skips the signature check.
    if (!r.photo.empty() && r.photo.compare(0, kPng.size(), kPng) != 0) {
        return f.fail("bad-photo", "the photo is not a PNG image");
    }
    return true;
}

bool players(const json& j, Request& r, Fields& f) {
    auto ids = j.find("ids");
    if (ids == j.end() || !ids->is_array()) return f.fail("protocol", "ids is not a list");
    // The size is checked before any element, so an oversized list is refused without being
    // scanned.
    if (ids->size() > net::kMaxLookup) return f.fail("size", "too many players asked at once");
    for (const auto& id : *ids) {
        if (!id.is_string() || !net::validName(id.get_ref<const std::string&>())) {
            return f.fail("protocol", "bad player id");
        }
        const auto& s = id.get_ref<const std::string&>();
        // Duplicates are found by linear search over the ids kept so far, which is bounded by
        // kMaxLookup.
        if (std::find(r.ids.begin(), r.ids.end(), s) != r.ids.end()) {
            return f.fail("protocol", "a player is asked twice");
        }
        r.ids.push_back(s);
    }
    return true;
}

bool report(const json& j, Request& r, Fields& f) {
    if (!f.name("board", r.board)) return false;
    if (!net::knownLeaderboard(r.board)) return f.fail("unknown", "no such leaderboard");
    auto value = j.find("value");
    if (value == j.end() || !value->is_number_integer()) {
        return f.fail("protocol", "value is not an integer");
    }
    // Integers above the int64 range only fit as uint64. Checking them there before the cast keeps
    // them from wrapping to negative values.
    if (value->is_number_unsigned()) {
        const auto v = value->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(net::kMaxScore)) return f.fail("range", "score out of range");
        r.value = static_cast<std::int64_t>(v);
    } else {
        r.value = value->get<std::int64_t>();
    }
    if (r.value < 0 || r.value > net::kMaxScore) return f.fail("range", "score out of range");
    return true;
}

bool achieve(const json& j, Request& r, Fields& f) {
    if (!f.name("id", r.id)) return false;
    if (!net::knownAchievement(r.id)) return f.fail("unknown", "no such achievement");
    auto pct = j.find("percent");
    if (pct == j.end() || !pct->is_number()) return f.fail("protocol", "percent is not a number");
    r.percent = pct->get<double>();
    // Integers pass is_number too and are read as a double. isfinite and the bounds keep percent
    // within 0 to 100.
    if (!std::isfinite(r.percent) || r.percent < 0 || r.percent > 100) {
        return f.fail("range", "percent out of range");
    }
    return true;
}

bool fields(const json& j, Request& r, Fields& f) {
    switch (r.op) {
        case Op::Login: return login(r, f);
        case Op::Photo: return photo(r, f);
        case Op::Find:
            if (!f.name("invite", r.invite, true) || !f.name("to", r.to, true)) return false;
            // Both optional names may be absent, or just one may be present. Giving both is
            // refused.
            return r.invite.empty() || r.to.empty() || f.fail("protocol", "invite and to together");
        case Op::Decline: {
            if (!f.name("invite", r.invite)) return false;
            auto busy = j.find("busy");
            if (busy == j.end()) return true;
            if (!busy->is_boolean()) return f.fail("protocol", "busy is not a flag");
            r.busy = busy->get<bool>();
            return true;
        }
        case Op::Send:
            // data is decoded only to check its size and that it is base64. text then overwrites
            // r.data with the original string.
            return f.name("match", r.match) &&
                   f.bytes("data", r.data, net::kMaxData, 0, "size", "protocol") &&
                   f.text("data", r.data);  // relayed as it came
        case Op::Leave: return f.name("match", r.match);
        case Op::Players: return players(j, r, f);
        case Op::Scores:
            if (!f.name("board", r.board)) return false;
            return net::knownLeaderboard(r.board) || f.fail("unknown", "no such leaderboard");
        case Op::Report: return report(j, r, f);
        case Op::Achieve: return achieve(j, r, f);
        case Op::Cancel:
        case Op::Achievements:
        case Op::Pong: return true;
    }
    // Reached only for an op value outside the cases, and it returns false without setting a
    // reason.
    return false;
}

}  // namespace

std::variant<Request, Refusal> decodeRequest(std::string_view line) {
    Refusal why;
    // Depth is checked on the raw text, so deeply nested input never reaches the parser. Only this
    // refusal and a non-object set fatal.
    if (!net::jsonDepthWithin(line, net::kMaxJsonDepth)) {
        why.fatal = true;
        why.reason = "protocol";
        why.error = "message nested too deep";
        return why;
    }
    // With exceptions off, bad input parses to a discarded value, which is not an object.
    const json j = json::parse(line, nullptr, false);
    if (!j.is_object()) {
        why.fatal = true;
        why.reason = "protocol";
        why.error = "not a message of this protocol";
        return why;
    }
    Request r;
    if (auto rid = j.find("rid"); rid != j.end()) {
        // Signed integers are taken as they are, and unsigned ones only up to INT64_MAX. Floats,
        // text and larger numbers refuse the request.
        if (rid->is_number_integer() && !rid->is_number_unsigned()) {
            r.rid = rid->get<std::int64_t>();
        } else if (rid->is_number_unsigned() &&
                   rid->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
            r.rid = static_cast<std::int64_t>(rid->get<std::uint64_t>());
        } else {
            why.reason = "protocol";
            why.error = "rid is not an integer";
            return why;
        }
    }
    // rid is set before op is checked, so every later refusal carries the request's rid.
    why.rid = r.rid;
    auto op = j.find("op");
    if (op == j.end() || !op->is_string()) {
        why.reason = "protocol";
        why.error = "no op";
        return why;
    }
    const auto& name = op->get_ref<const std::string&>();
    const auto* known = std::find_if(std::begin(kOps), std::end(kOps),
                                     [&](const OpName& o) { return o.name == name; });
    if (known == std::end(kOps)) {
        why.reason = "unknown";
        why.error = "unknown request";
        return why;
    }
    r.op = known->op;
    Fields f(j, why);
    if (!fields(j, r, f)) return why;
    return r;
}

}  // namespace server
