// The desktop's side of reminders, the badge and web pages: systemd user units (with a
// stand-in systemctl), a private session bus with a stand-in notification service, and a
// store launcher that takes its time.
#include "platform/system/DataFolder.h"
#include "platform/system/DesktopReminders.h"
#include "platform/system/OpenUrl.h"
#include "platform/system/Remind.h"
#include "platform/system/SessionBus.h"
#include "platform/system/UserTimer.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

using namespace platform;
namespace fs = std::filesystem;
using Repeat = LocalNotification::Repeat;

namespace {

// Sets an environment variable for the scope of a test ("" with unset = true removes it).
class ScopedEnv {
public:
    // The old value is saved before anything changes, so the destructor can put it back.
    ScopedEnv(const char* name, const std::string& value, bool unset = false) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (unset) ::unsetenv(name);
        else ::setenv(name, value.c_str(), 1);
    }
    // Restores the saved value, or removes the variable when it did not exist before.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Kept as a pointer, not copied, so the name must outlive the object; callers pass literals.
    const char* name_;
    // Empty when the variable was unset before the constructor ran.
    std::optional<std::string> old_;
};

// A missing file gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// owner_all replaces any other permission bits with read, write and run for the owner alone, so
// the script can be run through PATH.
void writeScript(const fs::path& p, const std::string& body) {
    std::ofstream(p) << "#!/bin/sh\n" << body;
    fs::permissions(p, fs::perms::owner_all);
}

// Wall-clock seconds as a double, the unit the fire dates use.
double now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

class DesktopTest : public ::testing::Test {
protected:
    // Each run gets a folder named by its pid and wiped first, so leftovers from an earlier run
    // cannot change the result; bin holds the scripts tests put first on PATH.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("xalvor-desktop-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        setDataFolder((root_ / "data").string());
    }
    // Delivery is detached before the data folder is cleared, so no delivery object outlives the
    // test.
    void TearDown() override {
        LocalNotifications::setDelivery(nullptr);
        setDataFolder("");
        fs::remove_all(root_);
    }
    LocalNotification daily(double when, const std::string& body = "Come back and play!") {
        // A notification that repeats each day. The session-bus test shows the last two fields 1
        // and "default" with the default sound, while {…, 0, ""} asks for none.
        return {when, body, Repeat::Day, 1, "default"};
    }
    fs::path root_;
};

// ---- systemd user units ----

TEST(UserTimerText, CalendarRepeatsTheFieldsOfItsInterval) {
    // With TZ set to UTC and tzset run, the local fields the calendar reads match the UTC time
    // beside the constant.
    ScopedEnv tz("TZ", "UTC");
    tzset();
    const double monday = 1797257109;  // 2026-12-14 14:05:09 UTC
    // Each repeat keeps the fields fixed across its interval and stars the rest: Hour keeps
    // :05:09, Week adds the weekday Mon, Month keeps day 14, Year keeps 12-14; None gives the
    // whole date.
    const struct {
        Repeat repeat;
        const char* calendar;
    } cases[] = {{Repeat::None, "2026-12-14 14:05:09"}, {Repeat::Minute, "*-*-* *:*:09"},
                 {Repeat::Hour, "*-*-* *:05:09"},       {Repeat::Day, "*-*-* 14:05:09"},
                 {Repeat::Week, "Mon *-*-* 14:05:09"},  {Repeat::Month, "*-*-14 14:05:09"},
                 {Repeat::Year, "*-12-14 14:05:09"}};
    // repeatName labels a failing case.
    for (const auto& c : cases)
        EXPECT_EQ(UserTimer::calendar({monday, "", c.repeat, 0, ""}), c.calendar) << LocalNotifications::repeatName(c.repeat);
    ::unsetenv("TZ");
    // Re-reads the time zone after TZ is unset.
    tzset();
}

// Words are wrapped in double quotes with quotes and backslashes escaped, % and $ are doubled
// against systemd's specifier and variable expansion, and a word with a newline yields an empty
// result.
TEST(UserTimerText, ExecWordsAreQuotedSoSystemdKeepsThemWhole) {
    const struct {
        const char* word;
        const char* quoted;
    } cases[] = {{"/usr/bin/xalvor", R"("/usr/bin/xalvor")"},
                 {"/home/a b/it's", R"("/home/a b/it's")"},
                 {R"(say "hi" \o/)", R"("say \"hi\" \\o/")"},
                 {"100%$HOME", R"("100%%$$HOME")"},
                 {"line\nbreak", ""}};
    for (const auto& c : cases) EXPECT_EQ(UserTimer::quote(c.word), c.quoted) << c.word;
    // An empty unit text means the unit is refused.
    EXPECT_EQ(UserTimer::serviceUnit({"relative/xalvor", "--remind"}), "");  // systemd wants an absolute path
    // A program that is gone skips the run: the path stands unquoted in the condition.
    const std::string unit = UserTimer::serviceUnit({"/opt/100% x/xalvor", "--remind"});
    // The path in the condition stays unquoted, yet its % is still doubled.
    EXPECT_NE(unit.find("[Unit]\nDescription=Xalvor reminder\nConditionFileIsExecutable=/opt/100%% x/xalvor\n\n[Service]"),
              std::string::npos)
        << unit;
    // A newline in any argument, not only the program, empties the whole unit.
    EXPECT_EQ(UserTimer::serviceUnit({"/x/xalvor", "--data", "/d\n"}), "");
}

class UserTimerTest : public DesktopTest {
protected:
    // A systemctl that logs its arguments and exits with `status`; a successful enable or
    // disable makes or removes the timer's link, as the real one does.
    UserTimer::Settings fakeSystemctl(int status) {
        // The link folder the real systemctl enable fills.
        const std::string wants = (units() / "timers.target.wants").string();
        // Logs every call's arguments as one line. On status 0 it acts on $2, since $1 is --user:
        // enable links the timer into timers.target.wants and disable removes that link, so tests
        // can check both the log and the link.
        writeScript(root_ / "bin" / "systemctl",
                    "echo \"$*\" >> '" + (root_ / "systemctl.log").string() + "'\n[ " + std::to_string(status) +
                        " = 0 ] && case \"$2\" in\n  enable) mkdir -p '" + wants + "' && ln -sf ../xalvor-reminder.timer '" +
                        wants + "/' ;;\n  disable) rm -f '" + wants + "/xalvor-reminder.timer' ;;\nesac\nexit " +
                        std::to_string(status) + "\n");
        UserTimer::Settings s;
        // A space in the program and a % in an argument exercise quoting in ExecStart.
        s.command = {"/opt/x y/xalvor", "--remind", "--data", "/home/p/100%"};
        s.systemctl = (root_ / "bin" / "systemctl").string();
        return s;
    }
    std::string log() { return slurp(root_ / "systemctl.log"); }
    // Units go under XDG_CONFIG_HOME, which each test points into root_.
    fs::path units() { return root_ / "config" / "systemd" / "user"; }
};

TEST_F(UserTimerTest, SchedulingWritesAndEnablesTheUnitsAndCancellingRemovesThem) {
    ScopedEnv config("XDG_CONFIG_HOME", (root_ / "config").string());
    ScopedEnv tz("TZ", "UTC");
    tzset();
    const auto settings = fakeSystemctl(0);
    std::string error;
    // Fire date 14:05:09 UTC with Repeat::Day gives OnCalendar=*-*-* 14:05:09.
    ASSERT_TRUE(UserTimer::apply({daily(1797257109)}, settings, error)) << error;
    const std::string timer = slurp(units() / "xalvor-reminder.timer");
    EXPECT_NE(timer.find("[Timer]\nOnCalendar=*-*-* 14:05:09\n"), std::string::npos) << timer;
    EXPECT_NE(timer.find("[Install]\nWantedBy=timers.target\n"), std::string::npos) << timer;
    const std::string service = slurp(units() / "xalvor-reminder.service");
    EXPECT_NE(service.find("Type=oneshot\nExecStart=\"/opt/x y/xalvor\" \"--remind\" \"--data\" \"/home/p/100%%\"\n"),
              std::string::npos)
        << service;
    // Scheduling enables the timer, then restarts it so the new calendar takes effect.
    EXPECT_EQ(log(), "--user enable xalvor-reminder.timer\n--user restart xalvor-reminder.timer\n");

    // An empty schedule cancels: both unit files go, then disable --now and daemon-reload.
    ASSERT_TRUE(UserTimer::apply({}, settings, error)) << error;
    EXPECT_FALSE(fs::exists(units() / "xalvor-reminder.timer"));
    EXPECT_FALSE(fs::exists(units() / "xalvor-reminder.service"));
    const std::string cancelled = "--user disable --now xalvor-reminder.timer\n--user daemon-reload\n";
    // Only the log's tail is compared, since the earlier scheduling calls are still in it.
    EXPECT_EQ(log().substr(log().size() - cancelled.size()), cancelled);

    // Nothing to cancel: systemctl is not even asked.
    const std::string before = log();
    // With no units left there is nothing to cancel, and the log must not grow.
    ASSERT_TRUE(UserTimer::apply({}, settings, error));
    EXPECT_EQ(log(), before);
    ::unsetenv("TZ");
    tzset();
}

// A timer the player disabled or masked stays so, whatever the game schedules or cancels.
TEST_F(UserTimerTest, ATimerThePlayerTurnedOffStaysOff) {
    ScopedEnv config("XDG_CONFIG_HOME", (root_ / "config").string());
    const auto settings = fakeSystemctl(0);
    std::string error;
    ASSERT_TRUE(UserTimer::apply({daily(now() + 86400)}, settings, error)) << error;
    // Run through the script, so the timer's link goes just as a player's own disable would remove
    // it.
    ASSERT_EQ(runProgram({settings.systemctl, "--user", "disable", "--now", "xalvor-reminder.timer"}), 0);
    const std::string disabled = slurp(units() / "xalvor-reminder.timer");
    const std::string before = log();
    // Neither a cancel nor a new schedule may rewrite the disabled timer or call systemctl.
    for (const auto& schedule : {std::vector<LocalNotification>{}, {daily(now() + 3600)}}) {
        EXPECT_TRUE(UserTimer::apply(schedule, settings, error)) << error;
        EXPECT_EQ(slurp(units() / "xalvor-reminder.timer"), disabled);
        EXPECT_EQ(log(), before);
    }

    fs::remove(units() / "xalvor-reminder.timer");
    fs::remove(units() / "xalvor-reminder.service");
    // A timer linked to /dev/null is how a masked unit looks; apply must keep the link and write
    // no service.
    fs::create_symlink("/dev/null", units() / "xalvor-reminder.timer");  // systemctl --user mask
    EXPECT_TRUE(UserTimer::apply({daily(now() + 3600)}, settings, error)) << error;
    EXPECT_EQ(fs::read_symlink(units() / "xalvor-reminder.timer"), "/dev/null");
    EXPECT_FALSE(fs::exists(units() / "xalvor-reminder.service"));
    EXPECT_EQ(log(), before);
}

TEST_F(UserTimerTest, WithoutUserSystemdTheGameSaysSoOnceAndKeepsTheFile) {
    ScopedEnv config("XDG_CONFIG_HOME", (root_ / "config").string());
    // Every systemctl call fails, as on a system without user systemd.
    auto settings = fakeSystemctl(1);
    std::string error;
    EXPECT_FALSE(UserTimer::apply({daily(now() + 86400)}, settings, error));
    EXPECT_NE(error.find("no user systemd"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(units() / "xalvor-reminder.timer"));  // never read as turned off

    // Each launch a run of its own: said at the first, and not again on this data folder
    // until the timer has worked once.
    auto launches = [&](int count) {
        testing::internal::CaptureStderr();
        for (int launch = 0; launch < count; ++launch) {
            auto desktop = std::make_shared<DesktopReminders>(settings);
            LocalNotifications::setDelivery(desktop);
            EXPECT_TRUE(LocalNotifications::cancelAll());
            EXPECT_TRUE(LocalNotifications::schedule(daily(now() + 86400, "Reviens jouer !")));
            desktop->flush();
            LocalNotifications::setDelivery(nullptr);
        }
        return testing::internal::GetCapturedStderr();
    };
    const std::string err = launches(3);
    // Three launches, one line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no user systemd"), std::string::npos) << err;
    // The message names the file that keeps the schedule.
    EXPECT_NE(err.find(LocalNotifications::file()), std::string::npos) << err;
    // With a working systemctl the launch prints nothing and removes the file that records the
    // warning was given.
    settings = fakeSystemctl(0);
    EXPECT_EQ(launches(1), "");
    EXPECT_FALSE(fs::exists(root_ / "data" / DesktopReminders::kSaidFile));
    // Clears the units the working run wrote, so the failing launches start as at first.
    fs::remove_all(units());
    settings = fakeSystemctl(1);
    // With the record gone, the warning is given once more.
    const std::string again = launches(2);
    EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 1) << again;
    // Failed deliveries still leave the schedule in the file.
    ASSERT_EQ(LocalNotifications::scheduled().size(), 1u);
    EXPECT_EQ(LocalNotifications::scheduled()[0].body, "Reviens jouer !");
}

// Whichever folder a game runs on, the one user timer keeps showing the default folder's
// reminder: other folders get no delivery and keep their schedule in their own file.
TEST_F(UserTimerTest, OnlyTheDefaultDataFolderSetsTheTimer) {
    // XDG_DATA_HOME makes root_/xdg/xalvor the default data folder.
    ScopedEnv data("XDG_DATA_HOME", (root_ / "xdg").string());
    ScopedEnv config("XDG_CONFIG_HOME", (root_ / "config").string());
    // The returned settings are dropped; only the script matters, and PATH puts it first.
    fakeSystemctl(0);
    ScopedEnv path("PATH", (root_ / "bin").string() + ":/usr/bin:/bin");
    const std::string own = (root_ / "xdg" / "xalvor").string();
    // Any folder other than the default gets no delivery.
    EXPECT_EQ(DesktopReminders::forDataFolder((root_ / "data").string(), "/opt/xalvor"), nullptr);
    // .. and a trailing slash are normalized, and the default folder counts even before it exists.
    EXPECT_NE(DesktopReminders::forDataFolder(own + "/../xalvor/", "/opt/xalvor"), nullptr);
    fs::create_directories(own);
    EXPECT_NE(DesktopReminders::forDataFolder(own + "/", "/opt/xalvor"), nullptr);
    // The default folder's parent is not the default folder.
    EXPECT_EQ(DesktopReminders::forDataFolder(own + "/..", "/opt/xalvor"), nullptr);

    // An empty folder name means the default folder.
    auto desktop = DesktopReminders::forDataFolder("", "/opt/xalvor");
    ASSERT_NE(desktop, nullptr);
    LocalNotifications::setDelivery(desktop);
    ASSERT_TRUE(LocalNotifications::schedule(daily(now() + 86400)));
    desktop->flush();
    const std::string service = slurp(units() / "xalvor-reminder.service");
    // ExecStart names the default folder in normalized form, without the trailing slash.
    EXPECT_NE(service.find("ExecStart=\"/opt/xalvor\" \"--remind\" \"--data\" \"" + own + "\"\n"), std::string::npos)
        << service;
}

TEST_F(DesktopTest, RemindOnAMissingDataFolderSaysSoAndMakesNone) {
    ScopedEnv data("XDG_DATA_HOME", (root_ / "xdg").string());
    // Both a missing folder and the default one, which under this XDG_DATA_HOME does not exist
    // either.
    for (const std::string& folder : {(root_ / "gone").string(), std::string()}) {
        std::ostringstream out;
        // Exit status 1 with one line that names the folder looked for.
        EXPECT_EQ(remindFolder(folder, "Xalvor", now(), out), 1) << folder;
        const std::string err = out.str();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        const std::string named = folder.empty() ? (root_ / "xdg" / "xalvor").string() : folder;
        EXPECT_NE(err.find("no data folder at " + named), std::string::npos) << err;
    }
    // Reminding must not create the folders it looked for.
    EXPECT_FALSE(fs::exists(root_ / "gone"));
    EXPECT_FALSE(fs::exists(root_ / "xdg"));
}

// ---- the session bus ----

TEST(ReminderDue, RepeatingOnceStartedOneOffsOnlyAroundTheirDate) {
    const double t = 1.8e9;
    // Repeating reminders are due once their first date has come, or a few minutes before it
    // (t+300); one-offs are due only near their date: a minute ago is due, a day either way is
    // not.
    const struct {
        const char* name;
        Repeat repeat;
        double fireDate;
        bool due;
    } cases[] = {{"daily, first date today", Repeat::Day, t - 10, true},
                 {"daily, first date a week ago", Repeat::Day, t - 7 * 86400, true},
                 {"daily, first date tomorrow", Repeat::Day, t + 86400, false},
                 {"daily, a few minutes early", Repeat::Day, t + 300, true},
                 {"one-off, just now", Repeat::None, t - 60, true},
                 {"one-off, yesterday", Repeat::None, t - 86400, false},
                 {"one-off, tomorrow", Repeat::None, t + 86400, false}};
    for (const auto& c : cases) EXPECT_EQ(reminderDue({c.fireDate, "", c.repeat, 0, ""}, t), c.due) << c.name;
}

class SessionBusTest : public DesktopTest {
protected:
    // The bus lives in its own folder under root_, so TearDown's remove_all also clears its
    // socket.
    void SetUp() override {
        DesktopTest::SetUp();
        fs::create_directories(root_ / "bus");
        bus_.emplace(root_ / "bus");
        // Without dbus-daemon these tests skip rather than fail.
        if (bus_->address().empty()) GTEST_SKIP() << "dbus-daemon could not be started";
        // Points the code under test at the private bus.
        env_.emplace("DBUS_SESSION_BUS_ADDRESS", bus_->address());
    }
    // Delivery is detached and the address restored before the bus and its daemon go, then the
    // base removes the folder.
    void TearDown() override {
        LocalNotifications::setDelivery(nullptr);
        env_.reset();
        bus_.reset();
        DesktopTest::TearDown();
    }
    std::optional<testsupport::PrivateBus> bus_;
    std::optional<ScopedEnv> env_;
};

TEST_F(SessionBusTest, RemindShowsTheDueReminderWithTheDefaultSoundAndSetsTheBadge) {
    ASSERT_TRUE(bus_->serveDesktop());
    // One reminder due five seconds ago and one not due until tomorrow, so exactly one notice is
    // expected.
    ASSERT_TRUE(LocalNotifications::schedule(daily(now() - 5, "Viens jouer à Xalvor !")));
    ASSERT_TRUE(LocalNotifications::schedule(daily(now() + 86400, "not yet")));
    std::ostringstream err;
    ASSERT_EQ(remindNow("Xalvor", now(), err), 0) << err.str();
    EXPECT_EQ(err.str(), "");

    const auto notices = bus_->notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].app, "Xalvor");
    EXPECT_EQ(notices[0].summary, "Xalvor");
    EXPECT_EQ(notices[0].body, "Viens jouer à Xalvor !");
    EXPECT_EQ(notices[0].icon, "xalvor");
    // -1 asks the server to use its default timeout.
    EXPECT_EQ(notices[0].timeout, -1);
    EXPECT_EQ(notices[0].hints, (std::map<std::string, std::string>{{"desktop-entry", "xalvor"},
                                                                     {"sound-name", SessionBus::kDefaultSound},
                                                                     {"suppress-sound", "false"}}));
    const auto badges = bus_->badges(1);
    ASSERT_EQ(badges.size(), 1u);
    EXPECT_EQ(badges[0].uri, "application://xalvor.desktop");
    EXPECT_EQ(badges[0].count, 1);
    EXPECT_TRUE(badges[0].visible);
    // The badge shown is also kept as the stored badge number.
    EXPECT_EQ(LocalNotifications::badgeNumber(), 1);

    // A silent reminder asks the desktop for no sound.
    ASSERT_TRUE(LocalNotifications::cancelAll());
    // A reminder with 0 and "" sends no sound-name and sets suppress-sound to true.
    ASSERT_TRUE(LocalNotifications::schedule({now(), "quiet", Repeat::Day, 0, ""}));
    ASSERT_EQ(remindNow("Xalvor", now(), err), 0) << err.str();
    // The earlier notice stays first in the list, so the new one is at index 1.
    ASSERT_EQ(bus_->notices().size(), 2u);
    EXPECT_EQ(bus_->notices()[1].hints, (std::map<std::string, std::string>{{"desktop-entry", "xalvor"},
                                                                             {"suppress-sound", "true"}}));
}

TEST_F(SessionBusTest, WithoutServiceOrBusRemindFailsClearlyAndKeepsTheBadgeInTheFile) {
    ASSERT_TRUE(LocalNotifications::schedule(daily(now())));
    std::ostringstream err;
    // The bus answers, but nothing owns the notification name.
    EXPECT_EQ(remindNow("Xalvor", now(), err), 1);  // a bus, but no notification service on it
    EXPECT_NE(err.str().find("notification service did not answer"), std::string::npos) << err.str();
    // The badge is counted in the file even though nothing was shown.
    EXPECT_EQ(LocalNotifications::badgeNumber(), 1);

    // A disabled address and a socket that does not exist both count as no session bus.
    for (const char* address : {"disabled:", "unix:path=/nonexistent/bus"}) {
        ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", address);
        std::ostringstream none;
        EXPECT_EQ(remindNow("Xalvor", now(), none), 1) << address;
        EXPECT_NE(none.str().find("no D-Bus session bus"), std::string::npos) << none.str();
    }
    std::ostringstream nothingDue;
    ASSERT_TRUE(LocalNotifications::cancelAll());
    // With nothing due remindNow succeeds and prints nothing, whatever the bus can do.
    EXPECT_EQ(remindNow("Xalvor", now(), nothingDue), 0);
    EXPECT_EQ(nothingDue.str(), "");
}

TEST_F(SessionBusTest, TheBadgeReachesTheLauncherFromTheGame) {
    ASSERT_TRUE(bus_->serveDesktop());
    UserTimer::Settings settings;
    // /bin/true makes every systemctl call succeed without doing anything, so only the badge path
    // is exercised.
    settings.systemctl = "/bin/true";
    auto desktop = std::make_shared<DesktopReminders>(settings);
    LocalNotifications::setDelivery(desktop);
    ASSERT_TRUE(LocalNotifications::setBadgeNumber(3));
    desktop->flush();
    // A count of 0 is sent with the badge hidden.
    ASSERT_TRUE(LocalNotifications::setBadgeNumber(0));  // what every launch does
    desktop->flush();
    // Signals arrive on the server thread, so the test waits for both.
    const auto badges = bus_->badges(2);
    ASSERT_EQ(badges.size(), 2u);
    EXPECT_EQ(badges[0].count, 3);
    EXPECT_TRUE(badges[0].visible);
    EXPECT_EQ(badges[1].count, 0);
    EXPECT_FALSE(badges[1].visible);
}

// ---- the store launcher ----

// Polls `done` every 10 ms until it holds or 30 s pass (a guard against a hang).
bool within30s(const std::function<bool()>& done) {
    // The deadline is fixed before the first check.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST_F(DesktopTest, TheStoreLauncherNeverHoldsTheGameAndIsReaped) {
    // A launcher that notes its pid and address, then takes its time: a minute, longer than
    // the guards here, so a game that waited for it would find it gone.
    writeScript(root_ / "bin" / "xdg-open", "echo \"$$ $1\" > '" + (root_ / "opened").string() + "'\nexec sleep 60\n");
    ScopedEnv path("PATH", (root_ / "bin").string() + ":/usr/bin:/bin");
    // The & and $( ) must reach the launcher unchanged as one argument, so no shell may expand the
    // address.
    const std::string address = "https://example.org/apps?id=1&x=$(reboot)";
    // openUrl returns true while the launcher is still starting.
    ASSERT_TRUE(openUrl(address));

    pid_t pid = 0;
    std::string opened;
    // Waits until the script has written both its pid and the address.
    ASSERT_TRUE(within30s([&] {
        std::ifstream in(root_ / "opened");
        if (in >> pid) std::getline(in >> std::ws, opened);
        return !opened.empty();
    }));
    EXPECT_EQ(opened, address);
    // A successful kill shows the launcher was still running after openUrl had returned.
    ASSERT_EQ(::kill(pid, SIGTERM), 0) << "the launcher ended before openUrl returned";
    // Reaped in the background: no zombie is left behind.
    EXPECT_TRUE(within30s([&] { return ::kill(pid, 0) != 0 && errno == ESRCH; }));
}

// PATH holds only the test's bin folder, which has no xdg-open.
TEST_F(DesktopTest, AMissingLauncherIsSaidOnce) {
    ScopedEnv path("PATH", (root_ / "bin").string());
    testing::internal::CaptureStderr();
    // Both calls fail, yet stderr gets one line that names the missing launcher.
    EXPECT_FALSE(openUrl("https://example.org/a"));
    EXPECT_FALSE(openUrl("https://example.org/b"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("xdg-open"), std::string::npos) << err;
}

}  // namespace
