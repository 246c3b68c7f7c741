/*
 * Runs a loopback service whose state lives on one asio thread: the acceptor takes one client at a
 * time, and each accepted connection raises a generation number so that handlers of an older
 * connection stop acting. After the optional TLS handshake, start() queues the welcome, flushes
 * lines sent before any client, and begins reading. Each line read is recorded under the mutex,
 * handed to the responder, and its answers join a queue that write() drains one line at a time.
 * The public methods post their work to that thread, so only the recorded requests are shared with
 * the test thread.
 */
#include "network/ScriptedService.h"

#include <deque>
#include <thread>

#include <asio.hpp>
#include <asio/ssl.hpp>

#include "net/Crypto.h"
#include "net/Protocol.h"
#include "net/Wire.h"

namespace nettest {

using json = nlohmann::json;
using tcp = asio::ip::tcp;

struct ScriptedService::Impl {
    ScriptedService& owner;
    Options options;
    asio::io_context io;
    asio::ssl::context ctx{asio::ssl::context::tls_server};
    tcp::acceptor acceptor{io};
    std::unique_ptr<asio::ssl::stream<tcp::socket>> stream;
    // Replaced streams are closed but kept until Impl ends, so operations still pending on them
    // never outlive their stream.
    std::vector<std::unique_ptr<asio::ssl::stream<tcp::socket>>> old;
    // Raised on each accepted connection; handlers capture the value of their connection and
    // return once it has moved on.
    unsigned generation = 0;
    asio::streambuf input;
    std::deque<std::string> queue;   // written one after another
    std::vector<std::string> early;  // sent before a client was there
    // `writing` is true while one async_write is in flight; `ready` once the current client has
    // had its welcome queued.
    bool writing = false, ready = false;
    Responder responder = &ScriptedService::honest;
    mutable std::mutex lock;
    std::vector<json> requests;
    std::thread thread;

    Impl(ScriptedService& o, Options opts) : owner(o), options(std::move(opts)) {
        if (tls()) {
            ctx.use_certificate_chain_file(options.certFile);
            ctx.use_private_key_file(options.keyFile, asio::ssl::context::pem);
        }
        tcp::endpoint where(asio::ip::make_address("127.0.0.1"), 0);
        acceptor.open(where.protocol());
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(where);
        acceptor.listen();
        // Port 0 lets the system choose; port_ is set before the thread starts, so the test thread
        // can read it.
        owner.port_ = acceptor.local_endpoint().port();
        accept();
        thread = std::thread([this] { io.run(); });
    }

    ~Impl() {
        // Posted so the closing runs on the io thread that owns the acceptor and stream; join
        // waits for it to finish.
        asio::post(io, [this] {
            asio::error_code ec;
            acceptor.close(ec);
            if (stream) stream->lowest_layer().close(ec);
            io.stop();
        });
        thread.join();
    }

    bool tls() const { return !options.certFile.empty(); }

    // With TLS the encrypted stream, else the plain socket under it, so reads and writes share one
    // code path.
    template <class F> void withStream(F&& f) {
        if (tls()) f(*stream);
        else f(stream->next_layer());
    }

    void accept() {
        auto next = std::make_unique<asio::ssl::stream<tcp::socket>>(io, ctx);
        auto& socket = next->lowest_layer();
        acceptor.async_accept(socket, [this, next = std::move(next)](const asio::error_code& ec) mutable {
            if (ec) return;
            ++owner.connections_;
            if (stream) {  // one client at a time: the older one is closed, kept until the end
                asio::error_code ignored;
                stream->lowest_layer().close(ignored);
                old.push_back(std::move(stream));
            }
            stream = std::move(next);
            const unsigned gen = ++generation;
            // Lines still queued for the old client and any partial input are dropped.
            ready = writing = false;
            queue.clear();
            input.consume(input.size());
            // Accepting again at once lets a client that reconnects replace this one.
            accept();
            if (!tls()) return start(gen);
            // A failed handshake leaves the connection silent: no welcome, no reads.
            stream->async_handshake(asio::ssl::stream_base::server, [this, gen](const asio::error_code& e) {
                if (!e && gen == generation) start(gen);
            });
        });
    }

    void start(unsigned gen) {
        if (options.welcome) {
            // The nonce is the same 32 bytes that honest() checks the login signature against.
            json w{{"ev", "welcome"}, {"proto", ::net::kProtocol}, {"nonce", ::net::toBase64(std::string(32, 'n'))}};
            enqueue(w.dump() + "\n");
        }
        ready = true;
        // Lines sent before the client came follow the welcome, in order.
        for (auto& text : early) enqueue(std::move(text));
        early.clear();
        if (options.read) read(gen);
    }

    void enqueue(std::string text) {
        queue.push_back(std::move(text));
        write();
    }

    void write() {
        // One write at a time: the buffer refers to the queue's front, which must stay until its
        // write completes.
        if (writing || queue.empty() || !stream) return;
        writing = true;
        const unsigned gen = generation;
        withStream([&](auto& s) {
            asio::async_write(s, asio::buffer(queue.front()), [this, gen](const asio::error_code& ec, std::size_t) {
                // A stale handler returns untouched; accept() has already reset writing and the
                // queue.
                if (gen != generation) return;
                writing = false;
                // On error the line stays at the front and is retried by the next enqueue.
                if (ec) return;
                queue.pop_front();
                write();
            });
        });
    }

    void read(unsigned gen) {
        withStream([&](auto& s) {
            asio::async_read_until(s, input, '\n', [this, gen](const asio::error_code& ec, std::size_t n) {
                if (ec || gen != generation) return;
                // n counts the '\n', which is left out: for "ab\n", n is 3 and line is "ab".
                std::string line(asio::buffers_begin(input.data()), asio::buffers_begin(input.data()) + n - 1);
                input.consume(n);
                // Bad JSON parses to a discarded value instead of throwing; it is still recorded.
                json request = json::parse(line, nullptr, false);
                {
                    std::lock_guard<std::mutex> guard(lock);
                    requests.push_back(request);
                }
                for (auto& answer : responder(request)) enqueue(std::move(answer));
                read(gen);
            });
        });
    }
};

ScriptedService::ScriptedService(Options options)
    : impl_(std::make_unique<Impl>(*this, std::move(options))) {}

ScriptedService::~ScriptedService() = default;

void ScriptedService::send(std::string text) {
    // Posted so the test thread never touches Impl's state directly.
    asio::post(impl_->io, [this, text = std::move(text)]() mutable {
        if (impl_->ready) impl_->enqueue(std::move(text));
        else impl_->early.push_back(std::move(text));
    });
}

void ScriptedService::setResponder(Responder responder) {
    // Applies only to requests read after this posted task has run.
    asio::post(impl_->io, [this, responder = std::move(responder)] { impl_->responder = responder; });
}

std::vector<json> ScriptedService::requests() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->requests;
}

std::string replyTo(const json& request, json extra) {
    // The request's rid is copied, or -1 when it has none; keys in `extra` override both.
    json reply{{"ev", "reply"}, {"rid", request.value("rid", json(-1))}};
    for (auto& [key, value] : extra.items()) reply[key] = value;
    return reply.dump() + "\n";
}

std::vector<std::string> ScriptedService::honest(const json& request) {
    // Requests without a rid get no answer at all.
    if (!request.is_object() || !request.contains("rid")) return {};
    const std::string op = request.value("op", "");
    if (op == "login") {
        const auto key = ::net::fromBase64(request.value("key", ""));
        const auto sig = ::net::fromBase64(request.value("sig", ""));
        const bool good = key && sig &&
                          ::net::verify(*key, ::net::loginMessage(std::string(32, 'n'), *key), *sig);
        if (!good) return {replyTo(request, {{"ok", false}, {"reason", "bad-signature"}, {"error", "bad"}})};
        return {replyTo(request, {{"ok", true}, {"id", "me"}, {"alias", request.value("alias", "")}})};
    }
    if (op == "players") {
        json players = json::array();
        // Each id gets the alias "A-" plus the id: ids ["x"] give {"id":"x","alias":"A-x"}.
        for (const auto& id : request["ids"]) players.push_back({{"id", id}, {"alias", "A-" + id.get<std::string>()}});
        return {replyTo(request, {{"ok", true}, {"players", players}})};
    }
    if (op == "scores") return {replyTo(request, {{"ok", true}, {"scores", json::array()}, {"local", nullptr}})};
    if (op == "achievements") return {replyTo(request, {{"ok", true}, {"achievements", json::array()}})};
    // Any other op is acknowledged with ok true.
    return {replyTo(request, {{"ok", true}})};
}

}  // namespace nettest
