#pragma once
// One client connection of the service: TCP (or TLS over it), lines in, lines out. Input is
// read only while the connection's unsent output is below a mark and its owner holds no
// pause, so requests are taken as fast as their answers drain; buffered input and output
// count against a per-connection and a service-wide memory cap.

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/Options.h"
#include "server/Session.h"

namespace server {

using Clock = std::chrono::steady_clock;

/// Bytes buffered by all connections of a service together; and the input held for
/// connections not yet signed in, in all and per source, with their own smaller limits.
struct MemoryBudget {
    std::size_t total = 0, peak = 0, limit = 0;
    std::size_t guests = 0, guestLimit = 0, guestPerSource = 0;
    std::unordered_map<std::string, std::size_t> guestsFrom;
};

class Connection;

/// What a connection tells the one that owns it.
class ConnectionOwner {
public:
    virtual ~ConnectionOwner() = default;
    /// The connection is open (after the TLS handshake, if any).
    virtual void opened(Connection& c) = 0;
    /// One complete line came in.
    virtual void line(Connection& c, std::string_view text) = 0;
    /// A line grew past the longest allowed now; the connection closes (reason `size`) after
    /// this returns, unless it was closed here.
    virtual void tooLong(Connection& c) = 0;
    /// The connection is closing (once); nothing more is sent to it.
    virtual void closed(Connection& c) = 0;
};

/// A client connection.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    /// Takes `socket`; `tls` (may be null) wraps it in TLS.
    Connection(asio::ip::tcp::socket socket, asio::ssl::context* tls, ConnectionOwner& owner,
               const Options& options, MemoryBudget& budget, std::string address);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Starts the TLS handshake (if any), then reading.
    void start();
    /// Holds the connection unstarted (no welcome, no handshake) until start(); a plain
    /// client that sends or closes meanwhile is dropped, since a game waits for its welcome.
    void park();
    /// Queues `line` (a '\n' is added). A connection whose unsent output would pass the cap is
    /// dropped (it does not read); false when the line was not queued.
    bool send(std::string_view line);
    /// Sends a `bye` event with `reason` and `error`, then closes.
    void close(std::string_view reason, std::string_view error);
    /// Closes at once, without a word; `why` (may be empty) is kept for the owner's log.
    void drop(std::string_view why);
    /// Stops reading until as many release() calls have come.
    void hold() { ++holds_; }
    /// Ends one hold(); reading resumes when none is left.
    void release();

    /// True until close() or drop().
    bool open() const { return !closing_; }
    /// True once the socket is closed and no operation is left on it.
    bool finished() const { return finished_; }
    /// The client's address, for limits and logs.
    const std::string& address() const { return address_; }
    /// Why the connection closed ("" for the peer closing it or an I/O error).
    const std::string& why() const { return why_; }
    /// True when the client closed the connection (or it failed) while it was open.
    bool hungUp() const { return hungUp_; }
    /// Bytes waiting to be sent.
    std::size_t unsent() const { return pending_.size() + writing_.size(); }
    /// When the last write completed (or the connection opened).
    Clock::time_point lastWrite() const { return lastWrite_; }
    /// When the connection began closing.
    Clock::time_point closedAt() const { return closedAt_; }

    /// What the service knows of the client on this connection.
    Session session;

private:
    bool wantRead() const;
    void maybeRead();
    void readPlain();
    void readTls();
    void received(const char* data, std::size_t size);
    // How much of `data`, just read, is kept: all of it, unless a line in it grows past the
    // longest allowed; then up to one byte past that, so the line is refused without more of
    // it buffered, once the lines before it are taken.
    std::size_t kept(std::string_view data) const;
    void processInput();
    void startWrite();
    bool account();  // false when a memory cap is passed
    bool accountGuest();  // false when a cap on input before sign-in is passed
    void holdAsGuest(std::size_t held);
    void notify();
    void dropLater(std::string_view why);
    void shutdown();
    void beginClose(std::string_view why);
    // close() with `why` kept for the owner's log.
    void closeSaying(std::string_view reason, std::string_view error, std::string_view why);
    void closeTooLong();
    void hangUp();

    asio::ip::tcp::socket socket_;
    std::unique_ptr<asio::ssl::stream<asio::ip::tcp::socket&>> tls_;
    std::unique_ptr<char[]> tlsBuffer_;
    ConnectionOwner& owner_;
    const Options& options_;
    MemoryBudget& budget_;
    std::string address_, why_;

    std::string in_;
    std::size_t inStart_ = 0;
    std::string pending_, writing_;
    std::size_t accounted_ = 0, guestAccounted_ = 0;
    int holds_ = 0;
    bool reading_ = false, opened_ = false, closing_ = false, finished_ = false;
    bool notified_ = false, yielding_ = false;
    bool flushThenClose_ = false;
    bool hungUp_ = false;
    bool parked_ = false;
    Clock::time_point lastWrite_ = Clock::now(), closedAt_{};
};

}  // namespace server
