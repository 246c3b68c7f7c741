#include "platform/network/Connection.h"

#include <poll.h>

#include <array>
#include <iostream>
#include <optional>
#include <asio.hpp>
#include <asio/ssl.hpp>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "net/Wire.h"
#include "platform/system/SafeFiles.h"

namespace platform::network {

namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
// Reading stops while this many unread bytes hold a complete line: a burst of messages waits
// in the socket, and the buffer's memory stays small and reused.
constexpr std::size_t kReadAhead = 4 * kReadChunk;
// Reading stops past this many unread bytes in any case: one longest line fits. Lines taken
// are dropped from the buffer once they are at least half of it.
constexpr std::size_t kMaxIncoming = ::net::kMaxLine + kReadChunk;
// Handlers run by one pump(): each reads or writes at most one chunk, so one frame reads at
// most this many chunks (a frame handles far fewer messages than that anyway).
constexpr int kMaxHandlersPerPump = 8;
// Largest certificate file (XALVOR_NETWORK_CA) read: a chain of PEM certificates fits easily.
constexpr std::size_t kCaFileCap = 1024 * 1024;

// Where the TLS context keeps its connection, for the callback that is handed new sessions.
int contextSlot() {
    static const int slot = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return slot;
}

using SessionPtr = std::unique_ptr<SSL_SESSION, decltype(&SSL_SESSION_free)>;
}  // namespace

using tcp = asio::ip::tcp;

struct Connection::Impl {
    asio::io_context io;  // first member: destroyed last, after every socket
    std::optional<asio::ssl::context> ctx;
    std::unique_ptr<asio::ssl::stream<tcp::socket>> stream;
    tcp::resolver resolver{io};
    asio::steady_timer timer{io};
    Endpoint where;
    State state = State::Closed;
    std::string error, reason;
    unsigned generation = 0;  // handlers of an earlier connection see another value and stop
    std::string in;
    std::size_t consumed = 0;
    std::size_t received = 0;  // every byte read, over every connection
    bool reading = false, readClosed = false;
    std::string readError;
    std::string out, sending;
    bool writing = false;
    std::array<char, kReadChunk> chunk{};
    // The last TLS session the service gave, and for which endpoint and authority: offered
    // again on reconnecting there, so the handshake skips the certificate and its signature.
    // It outlives close(), which is how a reconnection finds it.
    SessionPtr session{nullptr, SSL_SESSION_free};
    std::string sessionFor;

    ~Impl() { close(); }

    static std::string sessionKey(const Endpoint& e) { return e.text() + '\n' + e.caFile; }

    // Called by OpenSSL when the service sends a session (in TLS 1.3, after the handshake).
    static int keepSession(SSL* ssl, SSL_SESSION* s) {
        auto* self = static_cast<Impl*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), contextSlot()));
        if (!self) return 0;
        self->session.reset(s);
        self->sessionFor = sessionKey(self->where);
        return 1;  // the session is ours now
    }

    template <class F> void withStream(F&& f) {
        if (where.tls) f(*stream);
        else f(stream->next_layer());
    }

    void close() {
        ++generation;
        asio::error_code ec;
        resolver.cancel();
        timer.cancel();
        if (stream) stream->lowest_layer().close(ec);
        // Closing without a close_notify would make OpenSSL mark the session as not
        // resumable; a deliberate close keeps it for the next connection.
        if (stream) SSL_set_shutdown(stream->native_handle(), SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
        // Let the aborted operations finish (they see another generation) before the stream
        // they refer to goes away.
        io.restart();
        io.poll();
        stream.reset();
        ctx.reset();
        state = State::Closed;
        error.clear();
        reason.clear();
        in.clear();
        out.clear();
        sending.clear();
        consumed = 0;
        reading = readClosed = writing = false;
        readError.clear();
    }

    // Gives up the connection from inside a handler: the socket closes now, the stream
    // itself goes at the next open() or close().
    void fail(std::string why, std::string brief = {}) {
        if (state == State::Failed || state == State::Closed) return;
        ++generation;
        asio::error_code ec;
        resolver.cancel();
        timer.cancel();
        if (stream) stream->lowest_layer().close(ec);
        state = State::Failed;
        error = std::move(why);
        reason = std::move(brief);
        in.clear();
        out.clear();
        sending.clear();
        consumed = 0;
    }

    bool prepareTls() {
        ctx.emplace(asio::ssl::context::tls_client);
        SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
        asio::error_code ec;
        if (where.caFile.empty()) {
            ctx->set_default_verify_paths(ec);
        } else {
            // Read here, through the safe reader, so that a FIFO or a device never blocks the
            // TLS library's own open.
            std::string problem;
            const auto pem = platform::readFile(where.caFile, kCaFileCap, &problem);
            if (!pem) {
                fail("cannot read the certificate file \"" + where.caFile + "\": " +
                     (problem.empty() ? "no such file" : problem));
                return false;
            }
            ctx->add_certificate_authority(asio::buffer(*pem), ec);
        }
        if (ec) {
            fail("cannot read the certificate file \"" + where.caFile + "\": " + ec.message());
            return false;
        }
        ctx->set_verify_mode(asio::ssl::verify_peer);
        SSL_CTX* native = ctx->native_handle();
        SSL_CTX_set_ex_data(native, contextSlot(), this);
        SSL_CTX_set_session_cache_mode(native, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
        SSL_CTX_sess_set_new_cb(native, &Impl::keepSession);
        return true;
    }

    void open(const Endpoint& to) {
        close();
        where = to;
        state = State::Opening;
        if (where.tls && !prepareTls()) return;
        if (!ctx) ctx.emplace(asio::ssl::context::tls_client);  // unused by plain TCP
        stream = std::make_unique<asio::ssl::stream<tcp::socket>>(io, *ctx);
        if (where.tls) {
            SSL* ssl = stream->native_handle();
            asio::error_code ec;
            asio::ip::make_address(where.host, ec);
            X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
            if (ec) {  // a host name: sent for virtual hosting and checked in the certificate
                SSL_set_tlsext_host_name(ssl, where.host.c_str());
                X509_VERIFY_PARAM_set1_host(param, where.host.c_str(), 0);
            } else {
                X509_VERIFY_PARAM_set1_ip_asc(param, where.host.c_str());
            }
            if (session && sessionFor == sessionKey(where)) SSL_set_session(ssl, session.get());
        }
        const unsigned gen = generation;
        timer.expires_after(kConnectTimeout);
        timer.async_wait([this, gen](const asio::error_code& ec) {
            if (gen == generation && !ec && state == State::Opening) {
                fail("the game network at " + where.text() + " did not answer within " +
                     std::to_string(kConnectTimeout.count()) + " s");
            }
        });
        asio::error_code ec;
        const auto address = asio::ip::make_address(where.host, ec);
        if (!ec) {
            connectTo(std::vector<tcp::endpoint>{tcp::endpoint(address, where.port)});
            return;
        }
        resolver.async_resolve(where.host, std::to_string(where.port),
                               [this, gen](const asio::error_code& ec, tcp::resolver::results_type r) {
                                   if (gen != generation) return;
                                   if (ec) return fail("cannot find " + where.host + ": " + ec.message());
                                   connectTo(std::vector<tcp::endpoint>(r.begin(), r.end()));
                               });
    }

    void connectTo(const std::vector<tcp::endpoint>& endpoints) {
        const unsigned gen = generation;
        asio::async_connect(stream->lowest_layer(), endpoints,
                            [this, gen](const asio::error_code& ec, const tcp::endpoint&) {
                                if (gen != generation) return;
                                if (ec) {
                                    return fail("no game network at " + where.text() + ": " +
                                                ec.message());
                                }
                                asio::error_code ignored;
                                stream->lowest_layer().set_option(tcp::no_delay(true), ignored);
                                if (!where.tls) return becomeOpen();
                                stream->async_handshake(asio::ssl::stream_base::client,
                                                        [this, gen](const asio::error_code& ec) {
                                                            if (gen != generation) return;
                                                            if (ec) return failTls(ec);
                                                            becomeOpen();
                                                        });
                            });
    }

    void failTls(const asio::error_code& ec) {
        const long verify = SSL_get_verify_result(stream->native_handle());
        if (verify != X509_V_OK) {
            const std::string why = X509_verify_cert_error_string(verify);
            return fail("the certificate of the game network at " + where.text() + " was refused: " + why,
                        "certificate refused: " + why);
        }
        fail("the secure connection to the game network at " + where.text() + " failed: " + ec.message(),
             "secure connection failed: " + ec.message());
    }

    void becomeOpen() {
        timer.cancel();
        state = State::Open;
        startRead();
        startWrite();
    }

    void startRead() {
        const std::size_t unread = in.size() - consumed;
        if (reading || readClosed || state != State::Open || unread >= kMaxIncoming ||
            (unread >= kReadAhead && in.find('\n', consumed) != std::string::npos)) {
            return;
        }
        if (consumed >= kReadChunk && consumed * 2 >= in.size()) {  // drop the lines taken
            in.erase(0, consumed);
            consumed = 0;
        }
        reading = true;
        const unsigned gen = generation;
        withStream([&](auto& s) {
            s.async_read_some(asio::buffer(chunk), [this, gen](const asio::error_code& ec, std::size_t n) {
                if (gen != generation) return;
                reading = false;
                in.append(chunk.data(), n);
                received += n;
                if (ec) {
                    readClosed = true;
                    const bool closedByPeer =
                        ec == asio::error::eof || ec == asio::ssl::error::stream_truncated;
                    readError = closedByPeer ? "the game network closed the connection"
                                             : "the connection to the game network failed: " +
                                                   ec.message();
                    return;
                }
                startRead();
            });
        });
    }

    void startWrite() {
        if (writing || out.empty() || state != State::Open) return;
        sending.swap(out);
        out.clear();
        writing = true;
        const unsigned gen = generation;
        withStream([&](auto& s) {
            asio::async_write(s, asio::buffer(sending), [this, gen](const asio::error_code& ec, std::size_t) {
                if (gen != generation) return;
                writing = false;
                sending.clear();
                if (ec) return fail("the connection to the game network failed: " + ec.message());
                startWrite();
            });
        });
    }

    bool takeLine(std::string& line) {
        if (state != State::Open) return false;
        const std::size_t end = in.find('\n', consumed);
        if (end == std::string::npos || end - consumed > ::net::kMaxLine) {
            if (in.size() - consumed > ::net::kMaxLine) {
                fail("the game network sent a line longer than " + std::to_string(::net::kMaxLine) +
                     " bytes");
                std::cerr << "xalvor: " << error << "; connection closed\n";
                return false;
            }
            in.erase(0, consumed);
            consumed = 0;
            if (readClosed) fail(readError);
            else startRead();
            return false;
        }
        line.assign(in, consumed, end - consumed);
        consumed = end + 1;
        return true;
    }
};

Connection::Connection() : impl_(std::make_unique<Impl>()) {}
Connection::~Connection() = default;

void Connection::open(const Endpoint& where) { impl_->open(where); }
void Connection::close() { impl_->close(); }
Connection::State Connection::state() const { return impl_->state; }
const std::string& Connection::error() const { return impl_->error; }
const std::string& Connection::reason() const { return impl_->reason; }

void Connection::pump() {
    impl_->startRead();
    impl_->io.restart();
    for (int i = 0; i < kMaxHandlersPerPump && impl_->io.poll_one() > 0; ++i) {
    }
}

bool Connection::takeLine(std::string& line) { return impl_->takeLine(line); }

bool Connection::write(std::string_view line) {
    Impl& d = *impl_;
    if (d.state != State::Opening && d.state != State::Open) return false;
    if (d.out.size() + d.sending.size() + line.size() + 1 > kMaxOutgoing) {
        d.fail("the game network does not read what the game sends");
        std::cerr << "xalvor: more than " << kMaxOutgoing << " bytes wait for the game network; connection closed\n";
        return false;
    }
    d.out.append(line);
    d.out.push_back('\n');
    // A write in flight is over as soon as the socket has taken it, but only its handler,
    // run by a pump, starts the next one: run the ready handlers now, so that this line
    // leaves when it is written and not with the next frame's pump (a headless game may run
    // no frame for a long while after the one that wrote it).
    if (d.writing) pump();
    else d.startWrite();
    return true;
}

std::size_t Connection::bufferedBytes() const {
    return impl_->in.size() + impl_->out.size() + impl_->sending.size();
}

std::size_t Connection::received() const { return impl_->received; }

bool Connection::resumed() const {
    const Impl& d = *impl_;
    return d.state == State::Open && d.where.tls && SSL_session_reused(d.stream->native_handle()) == 1;
}

bool Connection::waitReadable(int timeoutMs) const {
    const Impl& d = *impl_;
    if (d.in.find('\n', d.consumed) != std::string::npos) return true;
    if (!d.stream || !d.stream->lowest_layer().is_open()) return false;
    pollfd p{d.stream->lowest_layer().native_handle(),
             static_cast<short>(d.state == State::Opening ? POLLIN | POLLOUT : POLLIN), 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

}  // namespace platform::network
