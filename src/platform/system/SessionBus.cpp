/*
 * Speaks the session bus through sd-bus directly. address() finds the bus from the environment,
 * open() connects as a client and hands the raw handle to a SessionBus that owns it, and notify()
 * and setBadge() each build and send one message on that connection. Every libsystemd step returns
 * a negative errno on failure, so each later step runs only while r stays non-negative and the
 * first failure is the one reported.
 */
#include "platform/system/SessionBus.h"

#include <systemd/sd-bus.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Long enough for a notification daemon started on demand, short enough not to hang a run.
constexpr std::uint64_t kCallTimeoutUsec = 5'000'000;

std::string describe(int r, const sd_bus_error* e = nullptr) {
    // A failed call's D-Bus error name and message say more than the errno; otherwise r is negated
    // because sd-bus returns -errno.
    if (e && sd_bus_error_is_set(e)) return std::string(e->name) + (e->message ? ": " + std::string(e->message) : "");
    return std::strerror(r < 0 ? -r : r);
}

// Appends one {sv} entry of an a{sv} dictionary.
template <typename T>
int entry(sd_bus_message* m, const char* key, const char* type, T value) {
    // Builds e{sv}: open the entry, the key, a variant of signature `type`, the value, then close
    // the variant and the entry in that order.
    int r = sd_bus_message_open_container(m, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append(m, "s", key);
    if (r >= 0) r = sd_bus_message_open_container(m, 'v', type);
    if (r >= 0) r = sd_bus_message_append(m, type, value);
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

// Unrefs the message on every return path, including when building it failed halfway and m is
// still null.
struct MessageRef {
    sd_bus_message* m = nullptr;
    ~MessageRef() { sd_bus_message_unref(m); }
};

}  // namespace

std::string SessionBus::address() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute runtime folder is used; unset or relative gives "", which open() reports as
    // no bus.
    if (!runtime || *runtime != '/') return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat st {};
    // A missing path or a file that is not a socket also gives "".
    if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
    return "unix:path=" + socket;
}

std::unique_ptr<SessionBus> SessionBus::open(const std::string& address, std::string& error) {
    if (address.empty()) {
        error = "no D-Bus session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
        return nullptr;
    }
    sd_bus* bus = nullptr;
    int r = sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
    // Client mode makes sd_bus_start do the Hello handshake with the bus daemon.
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_start(bus);
    if (r < 0) {
        // Frees a bus that was made but not started; open() returns nothing for the caller to
        // close.
        sd_bus_unref(bus);
        error = "no D-Bus session bus at " + address + " (" + describe(r) + ")";
        return nullptr;
    }
    return std::unique_ptr<SessionBus>(new SessionBus(bus));
}

// Flushing first sends anything still queued, such as a badge signal, before the connection
// closes.
SessionBus::~SessionBus() { sd_bus_flush_close_unref(bus_); }

std::uint32_t SessionBus::notify(const Notice& notice, std::string& error) {
    MessageRef call, reply;
    sd_bus_error e = SD_BUS_ERROR_NULL;
    int r = sd_bus_message_new_method_call(bus_, &call.m, "org.freedesktop.Notifications",
                                           "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                           "Notify");
    // "susss": app name, replaces_id 0 so a new notification is made, icon, summary, body.
    if (r >= 0)
        r = sd_bus_message_append(call.m, "susss", notice.appName.c_str(), 0u, notice.icon.c_str(),
                                  notice.summary.c_str(), notice.body.c_str());
    // An empty actions list (count 0), then the hints dictionary.
    if (r >= 0) r = sd_bus_message_append(call.m, "as", 0);
    if (r >= 0) r = sd_bus_message_open_container(call.m, 'a', "{sv}");
    if (r >= 0) r = entry(call.m, "desktop-entry", "s", "xalvor");
    if (r >= 0 && notice.sound) r = entry(call.m, "sound-name", "s", kDefaultSound);
    // Exactly one of the two holds: sound=false sends no sound-name and suppress-sound true.
    if (r >= 0) r = entry(call.m, "suppress-sound", "b", notice.sound ? 0 : 1);
    if (r >= 0) r = sd_bus_message_close_container(call.m);
    // An expire_timeout of -1 leaves how long it shows to the notification server.
    if (r >= 0) r = sd_bus_message_append(call.m, "i", -1);
    // Blocks for at most five seconds waiting for the reply that holds the new id.
    if (r >= 0) r = sd_bus_call(bus_, call.m, kCallTimeoutUsec, &e, &reply.m);
    std::uint32_t id = 0;
    if (r >= 0) r = sd_bus_message_read(reply.m, "u", &id);
    if (r < 0) error = "the desktop's notification service did not answer (" + describe(r, &e) + ")";
    sd_bus_error_free(&e);
    return r < 0 ? 0 : id;
}

bool SessionBus::setBadge(std::int64_t count, std::string& error) {
    MessageRef signal;
    // A signal has no reply, so nothing here shows whether any launcher received it.
    int r = sd_bus_message_new_signal(bus_, &signal.m, "/com/canonical/unity/launcherentry/xalvor",
                                      "com.canonical.Unity.LauncherEntry", "Update");
    if (r >= 0) r = sd_bus_message_append(signal.m, "s", kAppUri);
    if (r >= 0) r = sd_bus_message_open_container(signal.m, 'a', "{sv}");
    // A count of 0 or less is sent as 0 with count-visible false, which hides the badge.
    if (r >= 0) r = entry(signal.m, "count", "x", count > 0 ? count : std::int64_t{0});
    if (r >= 0) r = entry(signal.m, "count-visible", "b", count > 0 ? 1 : 0);
    if (r >= 0) r = sd_bus_message_close_container(signal.m);
    if (r >= 0) r = sd_bus_send(bus_, signal.m, nullptr);
    // Sends it now instead of at close, so a failed write shows in this call's result.
    if (r >= 0) r = sd_bus_flush(bus_);
    if (r < 0) error = "the badge could not be sent (" + describe(r) + ")";
    return r >= 0;
}

}  // namespace platform
