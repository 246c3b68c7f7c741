/*
 * Starts a dbus-daemon whose socket lives in a test's folder and, when asked, serves the desktop
 * notification method and records launcher-entry Update signals on it, so a test can see what the
 * code under test sent. The constructor spawns the daemon and reads the address it prints.
 * serveDesktop() connects, registers the Notify handler and the signal match, takes the
 * notification name and starts a thread that processes the bus. onNotify and onBadge parse
 * messages with dictionary() and variant() and append under mutex_, while notices() and badges()
 * copy the lists out. The destructor stops that thread before it closes the connection and ends
 * the daemon.
 */
#pragma once
// A private D-Bus session bus for tests: a dbus-daemon listening in a test's own folder,
// and a stand-in desktop on it that records notifications and launcher-entry badges.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawnp so the daemon inherits the test's environment.
extern char** environ;

namespace testsupport {

// The server thread and the Notify vtable both hold `this`, so an instance must not move once
// serveDesktop() has succeeded.
class PrivateBus {
public:
    /// One Notify call as the service received it; hint values as text ("true"/"false" for booleans).
    struct Notice {
        std::string app, icon, summary, body;
        std::map<std::string, std::string> hints;
        // The expire timeout exactly as the caller sent it.
        std::int32_t timeout = 0;
    };
    /// One launcher-entry Update signal.
    struct Badge {
        std::string uri;
        // Stays -1 when the Update signal carried no "count" property.
        std::int64_t count = -1;
        // True only when "count-visible" was read as the text "true".
        bool visible = false;
    };

    /// Starts dbus-daemon with its socket in `folder`; address() is "" when it could not start.
    explicit PrivateBus(const std::filesystem::path& folder) {
        // The write end becomes descriptor 3 in the child, where --print-address=3 writes.
        // O_CLOEXEC keeps both original ends out of the daemon, and the dup2 copy does not inherit
        // that flag.
        int fds[2];
        // On failure daemon_ stays 0 and address_ stays empty, so the destructor has no process to
        // end.
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        // A session bus without service activation, so no real desktop service is ever started.
        const auto config = folder / "bus.conf";
        // listen unix:dir= puts the socket in `folder`. The default policy lets any peer send
        // anywhere, eavesdrop and own any name, so serveDesktop can take the notification name and
        // see signals other clients emit.
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:dir="
                              << folder.string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        // --nofork keeps the spawned pid the daemon's own, so kill and waitpid in the destructor
        // reach it.
        std::vector<std::string> args = {"dbus-daemon", "--config-file=" + config.string(), "--nofork",
                                         "--print-address=3"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Zeroing daemon_ on failure skips the read loop and keeps the destructor from calling
        // kill with 0, which would signal the whole process group.
        if (posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, argv.data(), environ) != 0) daemon_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its write end, or read would never see end of file if the daemon
        // exits without printing.
        close(fds[1]);
        // The daemon prints its address once it listens; wait at most three seconds.
        pollfd p{fds[0], POLLIN, 0};
        char buffer[512];
        std::string line;
        // Stops on a full line, a poll that waits 3000 ms with no data, or a read that returns end
        // of file or an error.
        while (daemon_ && line.find('\n') == std::string::npos && poll(&p, 1, 3000) > 0) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        // Output without a newline leaves address_ empty, which SessionBusTest takes as a reason
        // to skip.
        if (auto end = line.find('\n'); end != std::string::npos) address_ = line.substr(0, end);
    }

    // The thread is joined before the connection is closed so it never uses a freed bus.
    // sd_bus_flush_close_unref accepts the null bus_ left when serveDesktop never connected.
    ~PrivateBus() {
        stop_ = true;
        if (server_.joinable()) server_.join();
        sd_bus_flush_close_unref(bus_);
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
        }
    }

    const std::string& address() const { return address_; }

    /// Takes the notification service's name and listens for badges; false when it could not.
    bool serveDesktop() {
        // The method signature is the notification spec's: app name, replaced id, icon, summary,
        // body, actions, hints and timeout; the reply is one id.
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", onNotify, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_VTABLE_END};
        if (address_.empty() || sd_bus_new(&bus_) < 0) return false;
        // Marking the connection a bus client makes sd_bus_start send Hello, which is needed
        // before a name can be requested.
        if (sd_bus_set_address(bus_, address_.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 ||
            sd_bus_start(bus_) < 0)
            return false;
        // The match names no sender, so an Update signal from any peer is recorded.
        if (sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                     vtable, this) < 0 ||
            sd_bus_add_match(bus_, nullptr,
                             "type='signal',interface='com.canonical.Unity.LauncherEntry',member='Update'", onBadge,
                             this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) < 0)
            return false;
        // Handles messages while any are pending, then waits at most 20 ms (sd_bus_wait counts
        // microseconds), which bounds how long the destructor's join waits after stop_ is set.
        server_ = std::thread([this] {
            while (!stop_) {
                if (sd_bus_process(bus_, nullptr) > 0) continue;
                sd_bus_wait(bus_, 20'000);
            }
        });
        return true;
    }

    std::vector<Notice> notices() {
        std::lock_guard lock(mutex_);
        // Returns a copy, so the caller can read it while the handler thread keeps appending.
        return notices_;
    }
    /// The badges received, after waiting up to three seconds for at least `count` of them.
    std::vector<Badge> badges(std::size_t count = 0) {
        // The deadline is fixed once; with the default count of 0 the first check returns at once.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                // At the deadline it returns what arrived even if fewer, so callers check the size
                // themselves.
                if (badges_.size() >= count || std::chrono::steady_clock::now() > until) return badges_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    // Reads one variant's value as text: strings as they are, booleans as true/false.
    static std::string variant(sd_bus_message* m) {
        char type = 0;
        const char* contents = nullptr;
        std::string out = "?";
        // contents is the signature inside the variant; when it cannot be peeked the value is "?".
        if (sd_bus_message_peek_type(m, &type, &contents) < 0 || !contents) return out;
        sd_bus_message_enter_container(m, 'v', contents);
        if (contents == std::string("s")) {
            const char* s = nullptr;
            sd_bus_message_read(m, "s", &s);
            out = s;
        } else if (contents == std::string("b")) {
            int b = 0;
            sd_bus_message_read(m, "b", &b);
            out = b ? "true" : "false";
        } else if (contents == std::string("x")) {
            std::int64_t x = 0;
            sd_bus_message_read(m, "x", &x);
            // Signed 64-bit values become decimal text, which onBadge turns back into a number
            // with stoll.
            out = std::to_string(x);
        } else {
            // Other types are skipped, not read, so the enclosing dict entry stays aligned; their
            // text stays "?".
            sd_bus_message_skip(m, contents);
        }
        sd_bus_message_exit_container(m);
        return out;
    }

    // Reads an a{sv} array into a map; a key repeated later overwrites the earlier value.
    static std::map<std::string, std::string> dictionary(sd_bus_message* m) {
        std::map<std::string, std::string> out;
        sd_bus_message_enter_container(m, 'a', "{sv}");
        // Entering an entry returns 0 at the end of the array, which ends the loop.
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(m, "s", &key);
            std::string k = key ? key : "";
            out[k] = variant(m);
            sd_bus_message_exit_container(m);
        }
        sd_bus_message_exit_container(m);
        return out;
    }

    // Reads the fields in signature order; the replaced id is read and dropped and the actions
    // array is skipped.
    static int onNotify(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* bus = static_cast<PrivateBus*>(self);
        const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        std::uint32_t replaces = 0;
        Notice n;
        sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
        n.app = app, n.icon = icon, n.summary = summary, n.body = body;
        sd_bus_message_skip(m, "as");
        n.hints = dictionary(m);
        sd_bus_message_read(m, "i", &n.timeout);
        std::lock_guard lock(bus->mutex_);
        bus->notices_.push_back(n);
        // Replies with the list's size after the push as the id, so the first notice gets 1, the
        // second 2.
        return sd_bus_reply_method_return(m, "u", static_cast<std::uint32_t>(bus->notices_.size()));
    }

    // An Update signal carries the application URI and then an a{sv} of properties.
    static int onBadge(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* bus = static_cast<PrivateBus*>(self);
        const char* uri = nullptr;
        sd_bus_message_read(m, "s", &uri);
        auto props = dictionary(m);
        // A missing "count-visible" key reads as an empty string through operator[] and so gives
        // false.
        Badge b{uri ? uri : "", props.count("count") ? std::stoll(props["count"]) : -1,
                props["count-visible"] == "true"};
        std::lock_guard lock(bus->mutex_);
        bus->badges_.push_back(b);
        return 0;
    }

    // 0 means no child was started.
    pid_t daemon_ = 0;
    std::string address_;
    sd_bus* bus_ = nullptr;
    std::thread server_;
    // Written by the destructor and read by the server thread, hence atomic.
    std::atomic<bool> stop_{false};
    // Guards notices_ and badges_, which the server thread writes and the test thread reads.
    std::mutex mutex_;
    std::vector<Notice> notices_;
    std::vector<Badge> badges_;
};

}  // namespace testsupport
