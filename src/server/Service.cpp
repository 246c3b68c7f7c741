#include "server/Service.h"

#include <pthread.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "platform/system/FolderLock.h"
#include "server/Hub.h"
#include "server/Import.h"
#include "server/SqliteStorage.h"

namespace server {

using asio::ip::tcp;

struct Service::Impl {
    explicit Impl(const Options& o) : options(o) {}

    const Options& options;
    asio::io_context io{1};
    std::unique_ptr<asio::ssl::context> tls;
    std::optional<platform::FolderLock> lock;  // the data folder is this service's alone
    std::unique_ptr<StorageWorker> worker;
    std::unique_ptr<Hub> hub;
    tcp::acceptor acceptor{io};
    asio::steady_timer tick{io}, pause{io};
    std::thread thread;
    std::mutex mutex;
    bool tornDown = false;
    bool stopping = false;  // set by shutdown(): handlers that were due by then do nothing
    bool pausedLogged = false;
    std::optional<Clock::time_point> emptySince;
    tcp::endpoint bound;

    std::string address() const {
        const auto a = bound.address();
        const std::string host = a.is_v6() ? "[" + a.to_string() + "]" : a.to_string();
        return host + ":" + std::to_string(bound.port());
    }

    Millis tickInterval() const {
        Millis shortest = std::min({options.handshake, options.ping, options.idle,
                                    options.invitation, options.stalledWrite});
        if (options.idleExit.count() > 0) shortest = std::min(shortest, options.idleExit);
        return std::clamp(shortest / 4, Millis(1), Millis(250));
    }

    void acceptNext() {
        acceptor.async_accept([this](const std::error_code& ec, tcp::socket socket) {
            if (stopping || !acceptor.is_open()) return;
            if (ec == asio::error::no_descriptors || ec.value() == ENFILE ||
                ec == asio::error::no_buffer_space || ec == asio::error::no_memory) {
                // Out of descriptors: wait a moment instead of retrying in a tight loop.
                if (!pausedLogged) hub->log("error: out of descriptors (" + ec.message() + "); accepting paused");
                pausedLogged = true;
                pause.expires_after(options.acceptPause);
                pause.async_wait([this](const std::error_code& e) {
                    if (!e && !stopping) acceptNext();
                });
                return;
            }
            if (!ec) {
                pausedLogged = false;
                hub->accept(std::move(socket), tls.get());
            }
            acceptNext();
        });
    }

    void onTick() {
        tick.expires_after(tickInterval());
        // A tick whose timer fired before shutdown() cancelled it still comes, with no error.
        tick.async_wait([this](const std::error_code& ec) {
            if (ec || stopping) return;
            const auto now = Clock::now();
            hub->sweep(now);
            if (options.idleExit.count() > 0) {
                if (hub->connections() > 0) {
                    emptySince.reset();
                } else if (!emptySince) {
                    emptySince = now;
                } else if (now - *emptySince >= options.idleExit) {
                    hub->log("no client for a while; stopping");
                    return shutdown();
                }
            }
            onTick();
        });
    }

    // On the event loop: stop listening, close every connection, and end the loop at once
    // rather than waiting for it to run dry: one operation that never completes must not keep
    // a stop waiting. tearDown() runs what the closing made ready.
    void shutdown() {
        stopping = true;
        std::error_code ec;
        acceptor.close(ec);
        tick.cancel();
        pause.cancel();
        hub->closeAll();
        io.stop();
    }

    // After the loop has ended: run the storage jobs already queued (the hub they report to
    // still stands; a job posted from here on is refused), run what is left of the loop's
    // handlers (cancelled, or due before the stop and doing nothing), then let go of the
    // connections, and of the storage last.
    void tearDown() {
        if (tornDown) return;
        tornDown = true;
        stopping = true;
        if (worker) worker->close();
        io.restart();
        io.poll();
        if (hub) {
            // What the log only counted so far, then the last line.
            hub->flushLog();
            hub->log("stopped");
        }
        hub.reset();
        worker.reset();
        lock.reset();
    }
};

Service::Service(Options options) : options_(std::move(options)) {}

Service::~Service() { stop(); }

namespace {

// Held by the running service, so that two services never split one folder's players.
constexpr const char* kLockFile = "network.lock";

bool cancelled(const Options& o, std::string& error) {
    if (o.cancel && o.cancel->load()) {
        error = "interrupted while starting";
        return true;
    }
    return false;
}

std::optional<tcp::endpoint> resolve(const Options& o, std::string& error) {
    std::error_code ec;
    auto address = asio::ip::make_address(o.host == "localhost" ? "127.0.0.1" : o.host, ec);
    if (ec) {
        asio::io_context io;
        tcp::resolver resolver(io);
        auto results = resolver.resolve(o.host, std::to_string(o.port), ec);
        if (ec || results.empty()) {
            error = "cannot resolve " + o.host + (ec ? ": " + ec.message() : "");
            return std::nullopt;
        }
        address = results.begin()->endpoint().address();
    }
    return tcp::endpoint(address, o.port);
}

// A player who reconnects within kTlsSessionLifetime resumes its session: the handshake
// skips the certificate and its signature. Tickets carry the session (the service keeps
// nothing for them); the cache serves clients that resume by session id.
void resumeSessions(asio::ssl::context& tls) {
    static constexpr unsigned char kContext[] = "xalvor-network";
    SSL_CTX* native = tls.native_handle();
    SSL_CTX_set_session_id_context(native, kContext, sizeof kContext - 1);
    SSL_CTX_set_session_cache_mode(native, SSL_SESS_CACHE_SERVER);
    SSL_CTX_sess_set_cache_size(native, limits::kTlsSessionCache);
    SSL_CTX_set_timeout(native, static_cast<long>(limits::kTlsSessionLifetime.count()));
    SSL_CTX_clear_options(native, SSL_OP_NO_TICKET);
    SSL_CTX_set_num_tickets(native, 1);  // the game keeps the newest only
}

}  // namespace

bool Service::start(std::string& error) {
    if (impl_) return true;
    auto impl = std::make_unique<Impl>(options_);
    const bool tls = !options_.tlsCert.empty() || !options_.tlsKey.empty();
    if (tls) {
        if (options_.tlsCert.empty() || options_.tlsKey.empty()) {
            error = "TLS needs both a certificate and a key";
            return false;
        }
        impl->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        std::error_code ec;
        impl->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                   asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                   asio::ssl::context::no_tlsv1_1,
                               ec);
        if (impl->tls->use_certificate_chain_file(options_.tlsCert, ec); ec) {
            error = "TLS certificate " + options_.tlsCert + ": " + ec.message();
            return false;
        }
        if (impl->tls->use_private_key_file(options_.tlsKey, asio::ssl::context::pem, ec); ec) {
            error = "TLS key " + options_.tlsKey + ": " + ec.message();
            return false;
        }
        resumeSessions(*impl->tls);
    }
    const auto endpoint = resolve(options_, error);
    if (!endpoint) return false;
    if (!endpoint->address().is_loopback() && !tls && !options_.insecure) {
        error = "listening on " + options_.host +
                " (beyond loopback) needs TLS (--tls-cert and --tls-key) or --insecure";
        return false;
    }
    if (options_.dataDir.empty()) {
        error = "no data folder";
        return false;
    }
    std::error_code fsError;
    if (!std::filesystem::is_directory(options_.dataDir, fsError)) {
        std::filesystem::create_directories(options_.dataDir, fsError);
        ::chmod(options_.dataDir.c_str(), 0700);
    }
    std::string lockError;
    impl->lock = platform::FolderLock::take(options_.dataDir + "/" + kLockFile, lockError);
    if (!impl->lock) {
        error = "data folder " + options_.dataDir + " cannot be claimed: " + lockError;
        return false;
    }
    if (cancelled(options_, error)) return false;
    auto storage = SqliteStorage::open(options_.dataDir + "/network.db", error);
    if (!storage) return false;
    if (cancelled(options_, error)) return false;
    std::string note;
    const bool imported = importLegacyOnce(*storage, options_.dataDir, note, error);
    if (!imported || cancelled(options_, error)) return false;

    std::error_code ec;
    auto& acceptor = impl->acceptor;
    acceptor.open(endpoint->protocol(), ec);
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(*endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) impl->bound = acceptor.local_endpoint(ec);
    if (ec) {
        error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ": " +
                ec.message();
        return false;
    }
    const bool upgrading = storage->upgradePending();
    impl->worker = std::make_unique<StorageWorker>(std::move(storage));
    impl->hub = std::make_unique<Hub>(impl->io, options_, *impl->worker);
    impl->hub->log("started, listening on " + impl->address() + (tls ? " (TLS)" : ""));
    if (!note.empty()) impl->hub->log(note);
    if (upgrading) impl->hub->log("upgrading the players of an older database while serving");
    impl->acceptNext();
    impl->onTick();
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->io.run(); });
    // Named, so that its load shows apart from the storage thread's (top -H, /proc).
    pthread_setname_np(impl->thread.native_handle(), "xalvor-network");
    impl_ = std::move(impl);
    return true;
}

void Service::stop() {
    requestStop();
    wait();
}

void Service::requestStop() {
    if (!impl_) return;
    asio::post(impl_->io, [raw = impl_.get()] {
        if (raw->hub && !raw->stopping) raw->shutdown();
    });
}

void Service::wait() {
    if (!impl_) return;
    std::lock_guard lock(impl_->mutex);
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->tearDown();
}

std::uint16_t Service::port() const { return impl_ ? impl_->bound.port() : 0; }

std::string Service::address() const { return impl_ ? impl_->address() : ""; }

Service::Stats Service::stats() {
    if (!impl_) return {};
    auto promise = std::make_shared<std::promise<Stats>>();
    auto future = promise->get_future();
    asio::post(impl_->io, [raw = impl_.get(), promise] {
        Stats s;
        if (raw->hub) {
            s.connections = raw->hub->connections();
            s.signedIn = raw->hub->signedIn();
            s.buffered = raw->hub->budget().total;
            s.peakBuffered = raw->hub->budget().peak;
        }
        promise->set_value(s);
    });
    if (future.wait_for(std::chrono::seconds(2)) != std::future_status::ready) return {};
    return future.get();
}

}  // namespace server
