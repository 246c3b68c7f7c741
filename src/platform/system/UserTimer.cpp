/*
 * Turns a reminder schedule into two systemd user unit files and drives `systemctl --user` on
 * them. apply() picks the unit folder and leaves a masked or disabled timer alone. It then either
 * removes both units, or writes the service (its command passed through quote()) and the timer
 * (one OnCalendar= line per reminder, through calendar()) before enabling and restarting the
 * timer. runProgram() starts systemctl without a shell, its output sent to /dev/null.
 */
#include "platform/system/UserTimer.h"

#include "platform/system/DataFolder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>

// Passed to posix_spawnp so the child inherits this process's environment unchanged.
extern char** environ;

namespace platform {

namespace {

namespace fs = std::filesystem;
using Repeat = LocalNotification::Repeat;

// strftime patterns of the calendar expression by repeat: the fields that repeat are '*'.
constexpr std::pair<Repeat, const char*> kCalendarFormats[] = {
    {Repeat::None, "%Y-%m-%d %H:%M:%S"}, {Repeat::Minute, "*-*-* *:*:%S"}, {Repeat::Hour, "*-*-* *:%M:%S"},
    {Repeat::Day, "*-*-* %H:%M:%S"},     {Repeat::Week, "%a *-*-* %H:%M:%S"}, {Repeat::Month, "*-*-%d %H:%M:%S"},
    {Repeat::Year, "*-%m-%d %H:%M:%S"}};

// Written at the top of both unit files.
constexpr const char* kHeader = "# Written by xalvor: its daily reminder. The game rewrites or removes it.\n";

bool systemctl(const UserTimer::Settings& s, std::initializer_list<const char*> args, std::string& error) {
    std::vector<std::string> argv = {s.systemctl, "--user"};
    for (const char* a : args) argv.push_back(a);
    const int status = runProgram(argv);
    if (status == 0) return true;
    std::string line = "systemctl --user";
    for (const char* a : args) line += std::string(" ") + a;
    // The error names the command line; -1 (not started or killed by a signal) is told apart from
    // a non-zero exit.
    error = line + (status < 0 ? " could not be run" : " failed (no user systemd?)");
    return false;
}

// The link `systemctl --user enable` makes for the timer.
std::string wantsLink(const std::string& folder) { return folder + "/timers.target.wants/" + UserTimer::kTimer; }

// symlink_status does not follow links, so a link counts as present even when its target is gone;
// an error reads as absent.
bool present(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

bool UserTimer::turnedOff(const std::string& folder) {
    const std::string timer = folder + "/" + kTimer;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(timer, ec))) return true;  // masked: a link to /dev/null
    // Example: a folder holding neither the timer nor its link gives false, so a first install
    // goes ahead.
    return present(timer) && !present(wantsLink(folder));
}

int runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdout and stderr go to /dev/null; stdin is inherited.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The p variant searches PATH, so Settings::systemctl may be a bare name.
    const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) return -1;
    int status = 0;
    // A wait cut short by a signal is retried; any other failure gives -1.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child ended by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string UserTimer::calendar(const LocalNotification& n) {
    // A repeat missing from the table falls back to the full one-off date.
    const char* format = kCalendarFormats[0].second;
    for (auto& [repeat, f] : kCalendarFormats)
        if (repeat == n.repeatInterval) format = f;
    // Seconds are truncated. Example: a weekly reminder at 14:05 on a Monday gives "Mon *-*-*
    // 14:05:00"; the %a field is why the C locale's names matter.
    const std::time_t t = static_cast<std::time_t>(n.fireDate);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    // The C locale's day names are the ones systemd reads.
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

std::string UserTimer::quote(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        // A control character gives "", which makes serviceUnit() refuse the whole command.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
        // Example: the word a"b%c becomes "a\"b%%c".
        if (c == '"' || c == '\\') out += '\\';
        if (c == '%' || c == '$') out += c;  // "%%" and "$$" are a literal % and $
        out += c;
    }
    return out + '"';
}

std::string UserTimer::timerUnit(const std::vector<LocalNotification>& schedule) {
    std::string text = std::string(kHeader) + "[Unit]\nDescription=Xalvor reminder\n\n[Timer]\n";
    // The timer gets one OnCalendar= line per reminder and fires at every one of them.
    for (const auto& n : schedule) text += "OnCalendar=" + calendar(n) + "\n";
    return text + "\n[Install]\nWantedBy=timers.target\n";
}

std::string UserTimer::serviceUnit(const std::vector<std::string>& command) {
    // A relative or empty program path gives "", so apply() writes nothing.
    if (command.empty() || command[0].empty() || command[0][0] != '/') return {};
    std::string line;
    for (const auto& word : command) {
        const std::string quoted = quote(word);
        if (quoted.empty()) return {};
        line += (line.empty() ? "" : " ") + quoted;
    }
    // A program that is gone (its build folder deleted, the game uninstalled) has the timer's
    // runs skipped, not failed every day. The path stands as it is there, '%' doubled.
    std::string program;
    // This path is not quoted, so only '%' is doubled here.
    for (char c : command[0]) program += c == '%' ? "%%" : std::string(1, c);
    return std::string(kHeader) + "[Unit]\nDescription=Xalvor reminder\nConditionFileIsExecutable=" + program +
           "\n\n[Service]\nType=oneshot\nExecStart=" + line + "\n";
}

std::string UserTimer::defaultUnitFolder() {
    // XDG_CONFIG_HOME counts only when it is absolute; otherwise HOME is used.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/systemd/user";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/systemd/user";
    return {};
}

bool UserTimer::apply(const std::vector<LocalNotification>& schedule, const Settings& settings, std::string& error) {
    const std::string folder = settings.unitFolder.empty() ? defaultUnitFolder() : settings.unitFolder;
    // The comma sets `error`, then returns false.
    if (folder.empty()) return error = "no folder for systemd user units (HOME is not set)", false;
    const std::string timer = folder + "/" + kTimer, service = folder + "/" + kService;
    // Checked before any file is touched, so a timer the player masked or disabled is never
    // rewritten or removed.
    if (turnedOff(folder)) return true;  // the player's choice, kept whatever the schedule
    removeStaleTemporaries(timer);
    removeStaleTemporaries(service);
    if (schedule.empty()) {
        // With nothing installed there is nothing to undo and systemctl is not run.
        if (!fileExists(timer) && !fileExists(service)) return true;
        // Stopped and unlinked first, while the manager still knows the unit; the files go
        // whatever systemctl says.
        bool ok = systemctl(settings, {"disable", "--now", kTimer}, error);
        if (!removeFile(timer) || !removeFile(service)) return error = "could not remove " + timer, false;
        // daemon-reload runs even when disable failed; the result is false if either of them
        // failed.
        return systemctl(settings, {"daemon-reload"}, error) && ok;
    }
    const std::string serviceText = serviceUnit(settings.command);
    if (serviceText.empty()) return error = "the program's path cannot be written in a unit file", false;
    std::error_code ec;
    // A failure here is not checked: the writes that follow fail and report the folder.
    fs::create_directories(folder, ec);
    if (!writeFileAtomic(service, serviceText) || !writeFileAtomic(timer, timerUnit(schedule)))
        return error = "could not write the reminder's units in " + folder, false;
    // enable reloads the manager; restart makes a running timer take the new times.
    if (!systemctl(settings, {"enable", kTimer}, error)) {
        // Units left unlinked would read as a timer the player turned off.
        if (!present(wantsLink(folder))) {
            // Removed only while enable left no link; a unit that did get linked is kept.
            removeFile(timer);
            removeFile(service);
        }
        return false;
    }
    // A timer that is already running reads its OnCalendar= times only when restarted.
    return systemctl(settings, {"restart", kTimer}, error);
}

}  // namespace platform
