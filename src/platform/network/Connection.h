#pragma once
// The transport under the game network's client: a TCP or TLS connection driven on the
// caller's thread. open() starts name lookup, connecting and the TLS handshake without
// blocking; pump() runs whatever I/O is ready (a bounded amount) and never waits. Incoming
// bytes are held up to a bound and then left in the socket until lines are taken, so a
// flooding peer costs neither memory nor frame time; outgoing bytes past their bound fail the
// connection (a peer that does not read).

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/network/Endpoint.h"

namespace platform::network {

/// Most bytes waiting to be written before the connection is given up.
inline constexpr std::size_t kMaxOutgoing = 4u << 20;
/// Time allowed for the name lookup, the TCP connection and the TLS handshake together.
inline constexpr std::chrono::seconds kConnectTimeout{5};

/// A TCP or TLS connection carrying lines.
class Connection {
public:
    /// Closed (never opened, or closed), Opening (lookup, TCP, TLS), Open, Failed (error()).
    enum class State { Closed, Opening, Open, Failed };

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Starts connecting to `where` (closing any connection first).
    void open(const Endpoint& where);
    /// Closes at once; nothing is reported.
    void close();
    /// Where the connection stands; Failed keeps its reason in error().
    State state() const;
    /// Why the connection failed.
    const std::string& error() const;
    /// The same in a few words for the player's window, without the address ("certificate
    /// refused: Hostname mismatch"); "" when the failure has no shorter form.
    const std::string& reason() const;
    /// Runs the I/O that is ready, without waiting.
    void pump();
    /// Takes the next complete line (without its '\n'); false when none has arrived. A line
    /// longer than net::kMaxLine fails the connection.
    bool takeLine(std::string& line);
    /// Queues `line` and a '\n' and starts writing them at once (running the ready I/O first
    /// when an earlier write is in flight); false (and Failed) past kMaxOutgoing.
    bool write(std::string_view line);
    /// Bytes held for reading and writing (tests and tools).
    std::size_t bufferedBytes() const;
    /// Bytes read from the peer since this object was made: it grows whenever anything
    /// arrives, a part of a line too.
    std::size_t received() const;
    /// True when the open TLS connection resumed the session of an earlier connection to the
    /// same service (tests and tools).
    bool resumed() const;
    /// Waits up to `timeoutMs` for the socket to have something to do; true when it has.
    bool waitReadable(int timeoutMs) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::network
