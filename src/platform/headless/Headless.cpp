/*
 * Runs the game without a window, driven by a line-based script. runHeadless reads the script from
 * a file or from standard input. runHeadlessScript then sets a data folder (a temporary one unless
 * one is given), claims its lock, seeds randomness, replaces URL opening and presents the first
 * scene. It then feeds each line's words to Driver, which checks arguments and bounds, advances
 * the view frame by frame, injects touches and text, and prints dumps. A ScriptError thrown while
 * reading or running a line stops the script and gives the run its status.
 */
#include "platform/headless/Headless.h"

#include "platform/core/Events.h"
#include "platform/core/Panel.h"
#include "platform/core/Renderer.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/View.h"
#include "platform/headless/Dump.h"
#include "platform/system/DataFolder.h"
#include "platform/system/DataFolderLock.h"
#include "platform/system/OpenUrl.h"
#include "platform/system/Random.h"
#include "platform/system/RemoveOnSignal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace platform {

namespace {

// One frame of 1/60 s in ticks; the integer division drops any remainder.
constexpr std::int64_t kFrameTicks = View::kTicksPerSecond / 60;
// Bounds on what one script may ask, so that no line runs for hours and no count overflows:
// a day of game time per command, a year in all, touches within a million points.
constexpr double kLongestWait = 24 * 60 * 60;
// 86400 s × 60 = 5,184,000 frames at most per "frames" command.
constexpr long long kMostFrames = static_cast<long long>(kLongestWait) * 60;
constexpr std::int64_t kLongestRun = std::int64_t{365} * 24 * 60 * 60 * View::kTicksPerSecond;
constexpr double kFarthestPoint = 1e6;
constexpr std::size_t kLongestLine = 8192;
// A script file may hold at most 16 MiB; readFile is given this cap.
constexpr std::size_t kLargestScript = 16u * 1024u * 1024u;

// A script line that cannot run: the driver reports "line N: reason" and stops.
struct ScriptError {
    // Status 2 marks a malformed line; status 1 marks a well-formed command that failed, such as
    // an until time-out or a screenshot error.
    std::string reason;
    int status;
};

// Splits on any whitespace, so runs of spaces or tabs yield no empty words.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

double real(const std::string& s, const char* what) {
    double v = 0;
    const char* end = s.data() + s.size();
    // from_chars must consume the whole word, so "1.5s" and "+1" are refused; "inf" and "nan"
    // parse but are then refused by the isfinite check.
    auto r = std::from_chars(s.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        throw ScriptError{std::string(what) + " must be a number, got \"" + s + "\"", 2};
    return v;
}

long long whole(const std::string& s, const char* what) {
    long long v = 0;
    const char* end = s.data() + s.size();
    // A number too large for long long sets a result_out_of_range error and is refused the same
    // way.
    auto r = std::from_chars(s.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end) throw ScriptError{std::string(what) + " must be a whole number, got \"" + s + "\"", 2};
    return v;
}

// The message shows the limit truncated to a whole number and always speaks of a day, which fits
// each caller's limit.
double atMost(double v, double limit, const char* what, const char* unit, const std::string& text) {
    if (v > limit)
        throw ScriptError{std::string(what) + " must be at most " + std::to_string(static_cast<long long>(limit)) +
                              unit + " (a day of game time), got \"" + text + "\"",
                          2};
    return v;
}

// Takes any finite number with |v| ≤ 1e6, so 1000000 passes and 1000000.5 is refused.
double coordinate(const std::string& s, const char* what) {
    double v = real(s, what);
    if (std::abs(v) > kFarthestPoint)
        throw ScriptError{std::string(what) + " must lie within a million points of the origin, got \"" + s + "\"", 2};
    return v;
}

// Reads one line of at most kLongestLine characters; a longer one (a file of zeros, say) is
// an error rather than a string that grows without end.
bool boundedLine(std::istream& in, std::string& line) {
    line.clear();
    for (char c; in.get(c);) {
        // An empty line still returns true, so blank lines do not end the script.
        if (c == '\n') return true;
        // The check comes before the push, so a line of exactly 8192 characters passes and the
        // 8193rd character throws.
        if (line.size() == kLongestLine)
            throw ScriptError{"the line is longer than " + std::to_string(kLongestLine) + " characters", 2};
        line.push_back(c);
    }
    // At end of input, a last line without a newline still counts; an empty remainder ends the
    // script.
    return !line.empty();
}

// n counts the words after the command, so "wait 2" passes with n = 1.
void expectArgs(const std::vector<std::string>& w, std::size_t n, const char* usage) {
    if (w.size() != n + 1) throw ScriptError{std::string("usage: ") + usage, 2};
}

// A data folder made for one run and removed after it.
class TempFolder {
public:
    TempFolder() {
        std::error_code ec;
        std::string base = std::filesystem::temp_directory_path(ec).string();
        if (ec || base.empty()) base = "/tmp";
        std::string pattern = base + "/xalvor-headless-XXXXXX";
        // mkdtemp replaces the XXXXXX inside pattern's buffer, so pattern then holds the created
        // folder's name.
        if (::mkdtemp(pattern.data())) {
            path_ = pattern;
            removeOnSignal(path_);  // it holds the player's private key
        } else {
            problem_ = "cannot make a temporary data folder in " + base + " (" + std::strerror(errno) +
                       "); set TMPDIR to a folder you can write, or choose one with --data DIR";
        }
    }
    ~TempFolder() {
        // The signal-time removal is cancelled first, then the folder is removed here; the
        // error_code form of remove_all does not throw from the destructor.
        forgetRemoveOnSignal();
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    /// Why there is no folder ("" when there is one).
    const std::string& problem() const { return problem_; }

private:
    std::string path_;
    std::string problem_;
};

class Driver {
public:
    Driver(View& view, std::ostream& out) : view_(view), out_(out) {}

    // Runs one command; false after "quit".
    bool run(const std::vector<std::string>& w) {
        // The caller passes only non-empty word lists.
        const std::string& c = w[0];
        if (c == "wait") {
            expectArgs(w, 1, "wait SECONDS");
            double s = atMost(real(w[1], "the time"), kLongestWait, "the time", " seconds", w[1]);
            // A negative time passes atMost, so it is refused here, after the upper bound.
            if (s < 0) throw ScriptError{"the time must not be negative", 2};
            // Seconds become whole ticks, and advanceTicks runs them as full frames plus one
            // shorter last frame: "wait 0.02" runs one 1/60 s frame and one of about 0.0033 s.
            advanceTicks(static_cast<std::int64_t>(std::llround(s * View::kTicksPerSecond)));
        } else if (c == "frames") {
            expectArgs(w, 1, "frames N");
            long long n = whole(w[1], "the frame count");
            if (n < 0) throw ScriptError{"the frame count must not be negative", 2};
            atMost(static_cast<double>(n), kMostFrames, "the frame count", "", w[1]);
            // The whole count is charged to the run's budget before any frame runs, so a count
            // over the budget runs none.
            spend(n * kFrameTicks);
            for (long long i = 0; i < n; ++i) view_.frame(1.0 / 60);
        } else if (c == "frame") {
            expectArgs(w, 1, "frame SECONDS");
            double dt = atMost(real(w[1], "the frame length"), kLongestWait, "the frame length", " seconds", w[1]);
            if (dt < 0) throw ScriptError{"the frame length must not be negative", 2};
            // One frame of exactly dt, even when dt is longer than 1/60 s.
            spend(static_cast<std::int64_t>(std::llround(dt * View::kTicksPerSecond)));
            view_.frame(dt);
        } else if (c == "down" || c == "move" || c == "up" || c == "tap") {
            std::string usage = c + " X Y";
            expectArgs(w, 2, usage.c_str());
            Point p{coordinate(w[1], "X"), coordinate(w[2], "Y")};
            touch(c, p);
        } else if (c == "type") {
            if (w.size() < 2) throw ScriptError{"usage: type TEXT", 2};
            std::string text = w[1];
            // Words are rejoined with one space each, so "type a   b" types "a b"; text after '#'
            // is already gone.
            for (std::size_t i = 2; i < w.size(); ++i) text += ' ' + w[i];
            expectTextField();
            view_.typeText({TextInput::Kind::Text, text});
            // flushInput delivers the queued input before the next command.
            view_.flushInput();
        } else if (c == "key") {
            expectArgs(w, 1, "key enter|backspace|escape");
            TextInput::Kind kind = TextInput::Kind::Enter;
            if (w[1] == "backspace") {
                kind = TextInput::Kind::Backspace;
            } else if (w[1] == "escape") {
                kind = TextInput::Kind::Escape;
            } else if (w[1] != "enter") {
                throw ScriptError{"unknown key \"" + w[1] + "\" (enter, backspace, escape)", 2};
            }
            expectTextField();
            view_.typeText({kind, {}});
            view_.flushInput();
        } else if (c == "alert") {
            expectArgs(w, 1, "alert BUTTON_INDEX");
            long long i = whole(w[1], "the button index");
            const Alert* a = view_.alert();
            if (!a) throw ScriptError{"no alert is open", 2};
            // The index is checked against the button count before it is narrowed to int.
            if (i < 0 || i >= static_cast<long long>(a->buttons.size()))
                throw ScriptError{"the alert has no button " + w[1] + " (it has " +
                                      std::to_string(a->buttons.size()) + ")",
                                  2};
            view_.answerAlert(static_cast<int>(i));
        } else if (c == "until" || c == "await") {
            const std::string usage = c + " FIELD VALUE SECONDS";
            expectArgs(w, 3, usage.c_str());
            // Here the negative check comes before atMost, unlike "wait".
            double limit = real(w[3], "the time-out");
            if (limit < 0) throw ScriptError{"the time-out must not be negative", 2};
            limit = atMost(limit, kLongestWait, "the time-out", " seconds", w[3]);
            until(c, w[1], w[2], limit);
        } else if (c == "dump") {
            expectArgs(w, 0, "dump");
            // Each dump is flushed at once, so a process reading the output sees it without delay.
            out_ << dumpView(view_) << '\n' << std::flush;
        } else if (c == "screenshot") {
            expectArgs(w, 1, "screenshot FILE");
            FrameRenderer* r = frameRenderer();
            // A missing renderer or a failed render stops the script with status 1.
            if (!r) throw ScriptError{"screenshot: no renderer in this build (screenshots need the SDL renderer)", 1};
            std::string error;
            if (!r->renderToPng(view_, w[1], error)) throw ScriptError{"screenshot: " + error, 1};
        } else if (c == "quit") {
            expectArgs(w, 0, "quit");
            return false;
        } else {
            throw ScriptError{"unknown command \"" + c + "\"", 2};
        }
        return true;
    }

private:
    // Typed text and keys go to an open text field; with none they would be lost unseen.
    void expectTextField() const {
        if (!view_.takesText()) throw ScriptError{"no text field is open", 2};
    }

    // Counts game time against the whole run's bound before it is run.
    void spend(std::int64_t ticks) {
        // Compared as ticks > kLongestRun - spent_, so the sum spent_ + ticks is never formed
        // before the check and cannot overflow.
        if (ticks > kLongestRun - spent_)
            throw ScriptError{"the script's game time would pass a year", 2};
        spent_ += ticks;
    }

    // Runs frames of 1/60 s until the dump would show FIELD = VALUE (or one of the values
    // VALUE lists, separated by '|'), or fails after `limit` seconds of real time. `until`
    // spaces frames by a quarter millisecond so that other processes get to run; `await`
    // keeps the game's clock at the wall clock's pace (a frame once its time has come, late
    // ones caught up), so that the game's own watches see another process's answer as late
    // as it really is, however busy the machine.
    void until(const std::string& command, const std::string& field, const std::string& value, double limit) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        // The time-out counts real (steady) time from the start of the command, not game time.
        const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limit));
        const bool paced = command == "await";
        long long frames = 0;
        auto reached = [&] {
            const std::string now = fieldText(field);
            std::istringstream choices(value);
            // VALUE "Demo|Menu" matches a field showing either Demo or Menu.
            for (std::string v; std::getline(choices, v, '|');)
                if (v == now) return true;
            return false;
        };
        // The field is checked before each frame, so a condition that already holds returns
        // without running a frame.
        while (!reached()) {
            if (Clock::now() >= end) {
                std::ostringstream why;
                why << command << ": " << field << " is " << fieldText(field) << ", not " << value
                    << ", after " << limit << " s";
                throw ScriptError{why.str(), 1};
            }
            if (paced) {
                // Frame k+1 is due k+1 sixtieths of a second after the start: after 10 frames, the
                // 11th waits until 11/60 s have passed, and frames that are late run back to back
                // with no sleep.
                const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>((frames + 1) / 60.0));
                if (Clock::now() < due) {
                    // The sleep ends no later than the deadline, so the time-out is checked on
                    // time.
                    std::this_thread::sleep_until(std::min(due, end));
                    continue;  // the field is looked at again, and the time-out too
                }
            }
            view_.frame(1.0 / 60);
            ++frames;
            if (!paced) std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
    }

    // A value of the dump as text, without taking the event log: "scene" (the scene's
    // class), "alert" (the open alert's title), "panel" (the open panel's node name) or a
    // scene field; "null" when there is none.
    std::string fieldText(const std::string& field) {
        Scene* scene = view_.scene();
        // These three names are checked before scene fields, so a scene field of the same name is
        // never seen.
        if (field == "scene") return scene ? scene->className() : "null";
        if (field == "alert") return view_.alert() ? view_.alert()->title : "null";
        if (field == "panel") return view_.panel() ? view_.panel()->node()->name() : "null";
        if (!scene) return "null";
        // Only the last write of the matching name counts; a field that is never written reads
        // "null", the same as a text field holding "null".
        FieldText w(field);
        scene->dumpFields(w);
        return w.found;
    }

    class FieldText final : public FieldWriter {
    public:
        explicit FieldText(std::string name) : name_(std::move(name)) {}
        void integer(const std::string& n, std::int64_t v) override { take(n, std::to_string(v)); }
        void real(const std::string& n, double v) override {
            std::ostringstream o;
            // The default stream format keeps 6 significant digits, so 0.1234567 reads "0.123457",
            // and VALUE must be written in that form.
            o << v;
            take(n, o.str());
        }
        void text(const std::string& n, const std::string& v) override { take(n, v); }
        void ints(const std::string& n, const std::vector<int>& v) override {
            std::ostringstream t;
            // Values are joined by commas with no spaces: {1, 2, 3} reads "1,2,3".
            for (std::size_t i = 0; i < v.size(); ++i) t << (i ? "," : "") << v[i];
            take(n, t.str());
        }
        std::string found = "null";

    private:
        void take(const std::string& n, std::string v) {
            if (n == name_) found = std::move(v);
        }
        std::string name_;
    };

    void advanceTicks(std::int64_t ticks) {
        // The whole span is charged before any frame runs.
        spend(ticks);
        while (ticks >= kFrameTicks) {
            view_.frame(1.0 / 60);
            ticks -= kFrameTicks;
        }
        // The remainder under one frame runs as a final shorter frame.
        if (ticks > 0) view_.frame(static_cast<double>(ticks) / View::kTicksPerSecond);
    }

    void touch(const std::string& c, Point p) {
        if (c == "down" || c == "tap") view_.touchDown(p);
        if (c == "move") view_.touchMove(p);
        if (c == "up") view_.touchUp(p);
        view_.flushInput();
        // A tap is a down, one 1/60 s frame, then an up at the same point, each with its input
        // flushed.
        if (c == "tap") {
            view_.frame(1.0 / 60);
            view_.touchUp(p);
            view_.flushInput();
        }
    }

    View& view_;
    std::ostream& out_;
    std::int64_t spent_ = 0;
};

std::string knownScenes() {
    std::string s;
    // Joins the registered names with ", "; an empty registry reads "none".
    for (auto& n : SceneRegistry::names()) s += (s.empty() ? "" : ", ") + n;
    return s.empty() ? "none" : s;
}

}  // namespace

int runHeadlessScript(const AppOptions& options, std::istream& script, std::ostream& out, std::ostream& err) {
    std::unique_ptr<TempFolder> temp;
    // With no --data folder, a temporary folder is made; it is removed when temp is destroyed at
    // the end of this function.
    if (options.dataDir.empty()) {
        temp = std::make_unique<TempFolder>();
        if (temp->path().empty()) {
            err << "xalvor: " << temp->problem() << '\n';
            return 1;
        }
        setDataFolder(temp->path());
    } else {
        setDataFolder(options.dataDir);
    }
    DataFolderLock folder;  // one game per data folder, headless or not
    if (std::string problem; !folder.claim(problem)) {
        err << "xalvor: " << problem << '\n';
        // The data folder setting is cleared before the temporary folder is removed.
        if (temp) setDataFolder("");
        return 1;
    }
    if (options.seed) seedRandom(*options.seed);
    // The launcher reports success without opening anything.
    setUrlLauncher([](const std::string&) { return true; });  // logged as open:ADDRESS only
    // The log is cleared so that the first dump holds only this run's events.
    EventLog::instance().clear();

    int status = 0;
    {
        // The view lives only inside this block, so it is destroyed before the URL launcher and
        // the data folder are reset.
        View view(options.size);
        if (const auto& hook = startHook()) hook(view, options);
        // options.scene wins; otherwise the registry's first scene is used only when the hook
        // presented none, and an empty name keeps the hook's scene.
        std::string first = !options.scene.empty() ? options.scene : (view.scene() ? "" : SceneRegistry::firstScene());
        if (!first.empty()) {
            auto scene = SceneRegistry::create(first, view.size());
            if (!scene) {
                err << "xalvor: unknown scene \"" << first << "\" (known: " << knownScenes() << ")\n";
                return 1;
            }
            view.presentScene(std::move(scene));
        }
        if (!view.scene()) {
            err << "xalvor: no scene to present\n";
            return 1;
        }

        Driver driver(view, out);
        std::string line;
        // Every line is counted, blank or comment, so a reported number matches the script's own
        // line number.
        int number = 0;
        for (;;) {
            ++number;
            try {
                // Reading is inside the try, so an overlong line is reported with its number like
                // any other error.
                if (!boundedLine(script, line)) break;
                if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
                auto w = words(line);
                if (w.empty()) continue;
                // "quit" ends the loop with status 0; without it, the script ends at end of input.
                if (!driver.run(w)) break;
            } catch (const ScriptError& e) {
                err << "line " << number << ": " << e.reason << '\n';
                // The first error sets the status and stops the script; later lines are not read.
                status = e.status;
                break;
            }
        }
    }
    setUrlLauncher(nullptr);
    if (temp) setDataFolder("");
    return status;
}

int runHeadless(const AppOptions& options, std::ostream& out, std::ostream& err) {
    // An empty path or "-" reads the script from standard input.
    if (options.script.empty() || options.script == "-") return runHeadlessScript(options, std::cin, out, err);
    // Only a regular file: a folder, a FIFO or a device is a script error, not a hang.
    std::string problem;
    // readFile takes at most kLargestScript bytes and reports why it failed in problem.
    auto text = readFile(options.script, kLargestScript, &problem);
    if (!text) {
        err << "xalvor: cannot read the script " << options.script << ": "
            << (problem.empty() ? "no such file" : problem) << '\n';
        // An unreadable script path returns status 2, the same as a malformed script.
        return 2;
    }
    std::istringstream in(std::move(*text));
    return runHeadlessScript(options, in, out, err);
}

}  // namespace platform
