#pragma once
// Decoding one request line from a client: everything is checked (kind, field types, sizes,
// ranges) before the service acts on it, and nothing here throws.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

/// A request that passed every check. Binary fields are decoded, except `data`, which is
/// relayed as the base64 text it came in.
struct Request {
    enum class Op {
        Login, Find, Cancel, Decline, Send, Leave, Players, Scores, Report, Achieve,
        Achievements, Pong, Photo
    };
    Op op = Op::Pong;
    std::optional<std::int64_t> rid;
    std::string key, sig, alias;                 // login
    std::string photo;                           // photo
    std::string invite, to;                      // find, decline
    bool busy = false;                           // decline
    std::string match, data;                     // send, leave
    std::vector<std::string> ids;                // players (each once)
    std::string board, id;                       // scores, report, achieve
    std::int64_t value = 0;                      // report
    double percent = 0;                          // achieve
};

/// Why a line was not taken. `fatal` when the line is not a request of any kind (not a
/// JSON object): the peer speaks no protocol the service knows.
struct Refusal {
    std::optional<std::int64_t> rid;
    std::string reason, error;
    bool fatal = false;
};

/// The request in `line`, or why it is refused.
std::variant<Request, Refusal> decodeRequest(std::string_view line);

}  // namespace server
