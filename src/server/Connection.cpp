#include "server/Connection.h"

#include <nlohmann/json.hpp>


namespace server {

namespace {
constexpr std::size_t kTlsBuffer = 16 * 1024;
constexpr std::size_t kKeepCapacity = 8 * 1024;  // buffers larger than this are given back
constexpr int kLinesPerTurn = 32;                 // requests taken from one connection at a time

// Longest line now: a login before sign-in, the photo as the first line after it, then a
// request.
std::size_t lineLimit(const Session& s) {
    if (!s.signedIn) return limits::kLoginLine;
    return s.photoDue ? limits::kPhotoLine : limits::kRequestLine;
}
}  // namespace

Connection::Connection(asio::ip::tcp::socket socket, asio::ssl::context* tls,
                       ConnectionOwner& owner, const Options& options, MemoryBudget& budget,
                       std::string address)
    : socket_(std::move(socket)), owner_(owner), options_(options), budget_(budget),
      address_(std::move(address)) {
    if (tls) {
        tls_ = std::make_unique<asio::ssl::stream<asio::ip::tcp::socket&>>(socket_, *tls);
    }
    std::error_code ec;
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    socket_.non_blocking(true, ec);
    session.opened = session.lastInput = session.lastPing = Clock::now();
}

Connection::~Connection() {
    budget_.total -= accounted_;
    holdAsGuest(0);
}

void Connection::park() {
    parked_ = true;
    if (tls_) return;  // a TLS client speaks first
    socket_.async_wait(asio::ip::tcp::socket::wait_read, [self = shared_from_this()](const std::error_code& ec) {
        if (ec || !self->parked_ || self->closing_) return;
        self->drop("it sent or closed before its welcome");
    });
}

void Connection::start() {
    parked_ = false;
    if (!tls_) {
        opened_ = true;
        owner_.opened(*this);
        maybeRead();
        return;
    }
    tls_->async_handshake(asio::ssl::stream_base::server,
                          [self = shared_from_this()](const std::error_code& ec) {
                              if (self->closing_) return;
                              if (ec) return self->drop("the TLS handshake failed (" + ec.message() + ")");
                              self->opened_ = true;
                              self->tlsBuffer_ = std::make_unique<char[]>(kTlsBuffer);
                              self->owner_.opened(*self);
                              self->maybeRead();
                          });
}

bool Connection::wantRead() const {
    return opened_ && !closing_ && !yielding_ && holds_ == 0 && unsent() <= options_.outputMark;
}

void Connection::release() {
    if (holds_ > 0) --holds_;
    if (holds_ == 0) {
        asio::post(socket_.get_executor(), [self = shared_from_this()] { self->maybeRead(); });
    }
}

void Connection::maybeRead() {
    if (!wantRead()) return;
    processInput();  // lines left over from a pause come first
    if (!wantRead() || reading_) return;
    reading_ = true;
    if (tls_) {
        readTls();
    } else {
        readPlain();
    }
}

void Connection::readPlain() {
    // Wait for readability, then read into one buffer shared by every connection of this
    // thread: an idle connection holds no read buffer.
    socket_.async_wait(asio::ip::tcp::socket::wait_read,
                       [self = shared_from_this()](const std::error_code& ec) {
                           self->reading_ = false;
                           if (self->closing_) return;
                              if (ec) return self->drop("");
                           static thread_local char buffer[64 * 1024];
                           std::error_code rec;
                           const std::size_t n = self->socket_.read_some(
                               asio::buffer(buffer, sizeof buffer), rec);
                           if (rec == asio::error::would_block || rec == asio::error::try_again) {
                               return self->maybeRead();
                           }
                           if (rec) return self->hangUp();
                           self->received(buffer, n);
                       });
}

void Connection::readTls() {
    tls_->async_read_some(asio::buffer(tlsBuffer_.get(), kTlsBuffer),
                          [self = shared_from_this()](const std::error_code& ec, std::size_t n) {
                              self->reading_ = false;
                              if (self->closing_) return;
                              if (ec) return self->hangUp();
                              self->received(self->tlsBuffer_.get(), n);
                          });
}

void Connection::received(const char* data, std::size_t size) {
    session.lastInput = Clock::now();
    in_.append(data, kept(std::string_view(data, size)));
    if (!account()) {
        const bool own = in_.size() + unsent() > options_.connectionMemory;
        in_.clear();
        if (!own && !session.signedIn) return drop("memory cap before sign-in");
        return drop(own ? "connection memory cap" : "service memory cap");
    }
    maybeRead();
}

std::size_t Connection::kept(std::string_view data) const {
    const std::size_t limit = lineLimit(session);
    const std::size_t lastEnd = in_.rfind('\n');
    std::size_t line = lastEnd == std::string::npos ? in_.size() : in_.size() - lastEnd - 1;
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t end = std::min(data.find('\n', at), data.size());
        if (line + (end - at) > limit) return at + (limit + 1 - std::min(line, limit + 1));
        line = 0;
        at = end + 1;
    }
    return data.size();
}

void Connection::processInput() {
    for (int taken = 0; wantRead(); ++taken) {
        const std::size_t end = in_.find('\n', inStart_);
        if (end == std::string::npos) break;
        if (taken == kLinesPerTurn) {
            // Other connections get their turn before this one's next requests.
            yielding_ = true;
            asio::post(socket_.get_executor(), [self = shared_from_this()] {
                self->yielding_ = false;
                self->maybeRead();
            });
            break;
        }
        if (end - inStart_ > lineLimit(session)) return closeTooLong();
        const std::string_view text(in_.data() + inStart_, end - inStart_);
        inStart_ = end + 1;
        owner_.line(*this, text);
    }
    if (closing_) {
        // Nothing more of it is taken: what is left holds no memory while its bye drains.
        std::string().swap(in_);
        inStart_ = 0;
        account();
        return;
    }
    in_.erase(0, inStart_);
    inStart_ = 0;
    // Only the unterminated tail is a line still growing; whole lines waiting for their turn
    // are measured when they are taken.
    const std::size_t lastEnd = in_.rfind('\n');
    const std::size_t tail = lastEnd == std::string::npos ? in_.size() : in_.size() - lastEnd - 1;
    if (tail > lineLimit(session)) return closeTooLong();
    if (in_.empty() && in_.capacity() > kKeepCapacity) std::string().swap(in_);
    account();
}

bool Connection::send(std::string_view line) {
    if (closing_) return false;
    const std::size_t after = unsent() + line.size() + 1;
    if (after > options_.maxOutput || in_.size() + after > options_.connectionMemory) {
        // Not reading what it is sent: drop it rather than hold its output. The owner hears
        // of it after the current request, which may be iterating over its players.
        dropLater(after > options_.maxOutput ? "output not read (slow reader)"
                                             : "connection memory cap");
        return false;
    }
    pending_.append(line);
    pending_.push_back('\n');
    if (!account()) {
        dropLater("service memory cap");
        return false;
    }
    if (writing_.empty()) startWrite();
    return true;
}

void Connection::dropLater(std::string_view why) {
    closing_ = true;
    why_ = why;
    closedAt_ = Clock::now();
    pending_.clear();
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        self->notify();
        self->shutdown();
    });
}

void Connection::startWrite() {
    if (pending_.empty() || finished_) return;
    writing_.swap(pending_);
    auto done = [self = shared_from_this()](const std::error_code& ec, std::size_t) {
        self->writing_.clear();
        if (self->writing_.capacity() > kKeepCapacity) std::string().swap(self->writing_);
        self->lastWrite_ = Clock::now();
        if (ec) return self->drop("");
        self->account();
        if (self->finished_) return;
        if (!self->pending_.empty()) return self->startWrite();
        if (self->flushThenClose_) return self->shutdown();
        self->maybeRead();
    };
    if (tls_) {
        asio::async_write(*tls_, asio::buffer(writing_), std::move(done));
    } else {
        asio::async_write(socket_, asio::buffer(writing_), std::move(done));
    }
}

bool Connection::account() {
    const std::size_t now = in_.size() + pending_.size() + writing_.size();
    budget_.total = budget_.total - accounted_ + now;
    budget_.peak = std::max(budget_.peak, budget_.total);
    const bool grew = now > accounted_;
    accounted_ = now;
    // A connection's first few kilobytes never count against the shared cap, so a flood of
    // others cannot keep an honest client from signing in.
    const bool shared = grew && now > limits::kOwnAllowance && budget_.total > budget_.limit;
    const bool guest = accountGuest();
    return closing_ || (now <= options_.connectionMemory && !shared && guest);
}

void Connection::holdAsGuest(std::size_t held) {
    if (held == guestAccounted_) return;
    auto& from = budget_.guestsFrom[session.source];
    from = from - guestAccounted_ + held;
    budget_.guests = budget_.guests - guestAccounted_ + held;
    guestAccounted_ = held;
    if (from == 0) budget_.guestsFrom.erase(session.source);
}

bool Connection::accountGuest() {
    // Before sign-in, what the client sent and the service has not yet taken counts per
    // source and against the guests' part of the budget, so that half-sent lines neither
    // crowd out the other clients of a source nor the signed-in players.
    const std::size_t held = session.signedIn ? 0 : in_.size();
    const bool grew = held > guestAccounted_;
    holdAsGuest(held);
    if (!grew) return true;
    return budget_.guestsFrom[session.source] <= budget_.guestPerSource &&
           (held <= limits::kOwnAllowance || budget_.guests <= budget_.guestLimit);
}

void Connection::notify() {
    if (notified_) return;
    notified_ = true;
    owner_.closed(*this);
}

void Connection::beginClose(std::string_view why) {
    closing_ = true;
    why_ = why;
    closedAt_ = Clock::now();
    notify();
}

void Connection::closeTooLong() {
    // Nothing more of it is read.
    std::string().swap(in_);
    inStart_ = 0;
    owner_.tooLong(*this);
    closeSaying("size", "line too long", "line too long");
}

void Connection::close(std::string_view reason, std::string_view error) {
    closeSaying(reason, error, "");  // the owner logs its own reasons for closing
}

void Connection::closeSaying(std::string_view reason, std::string_view error, std::string_view why) {
    if (closing_) return;
    const nlohmann::json bye{{"ev", "bye"}, {"reason", reason}, {"error", error}};
    pending_.append(bye.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    pending_.push_back('\n');
    beginClose(why);
    flushThenClose_ = true;
    if (writing_.empty()) {
        if (opened_) {
            startWrite();
        } else {
            shutdown();
        }
    }
}

void Connection::drop(std::string_view why) {
    if (!closing_) {
        beginClose(why);
    } else {
        notify();
    }
    shutdown();
}

void Connection::hangUp() {
    hungUp_ = !closing_;
    drop("");
}

void Connection::shutdown() {
    if (finished_) return;
    finished_ = true;
    std::error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    in_.clear();
    pending_.clear();
    account();
}

}  // namespace server
