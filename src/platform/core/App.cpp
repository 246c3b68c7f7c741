/*
 * Parses the command line into AppOptions and keeps two process-wide callbacks, the start-up hook
 * and the window runner. parseAppOptions walks the arguments once, in order, taking an option's
 * value either inline after '=' or from the next argument. Each value is checked as it is read:
 * sizes by parseSize, languages by splitCommas, seeds by from_chars. The first bad argument stops
 * parsing with a message in `error`. The two callbacks live in function-local statics, built on
 * first use, so they exist whatever order static initialisation runs in.
 */
#include "platform/core/App.h"

#include <charconv>
#include <cmath>

namespace platform {

namespace {

// Splits at the first 'x' or 'X'. Each side must be a decimal number that from_chars consumes
// entirely, finite, above 0 and at most 100000. So "375x667" gives {375, 667}, while "0x5" fails
// on the zero width and "375x" fails on the empty height.
bool parseSize(const std::string& text, Size& out) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    auto number = [](const std::string& s, double& v) {
        if (s.empty()) return false;
        const char* end = s.data() + s.size();
        auto r = std::from_chars(s.data(), end, v);
        return r.ec == std::errc() && r.ptr == end && std::isfinite(v) && v > 0 && v <= 100000;
    };
    double w = 0, h = 0;
    if (!number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) return false;
    out = {w, h};
    return true;
}

// Drops every space, not only those around commas, and skips empty items: " fr-FR , ,en" gives
// {"fr-FR", "en"}. ",,," gives an empty list, which the caller reports as an error.
std::vector<std::string> splitCommas(const std::string& s) {
    std::vector<std::string> out;
    std::string item;
    for (char c : s) {
        if (c == ',') {
            if (!item.empty()) out.push_back(item);
            item.clear();
        } else if (c != ' ') {
            item += c;
        }
    }
    if (!item.empty()) out.push_back(item);
    return out;
}

}  // namespace

std::string appUsage() {
    return "usage: xalvor [--headless] [--data DIR] [--size WxH] [--lang TAG[,TAG...]] [--scene NAME]\n"
           "              [--seed N] [--script FILE] [--remind] [--player-id] [--version] [--help]\n"
           "\n"
           "options:\n"
           "  --headless          run without a window: read a script, print JSON dumps\n"
           "  --data DIR          keep the database, photos, key and reminders in DIR\n"
           "  --size WxH          the view's size in points (default 375x667)\n"
           "  --lang TAG[,TAG...] preferred languages, e.g. fr-FR,en (overrides the environment);\n"
           "                      the first sets this run's language (English when the game lacks it)\n"
           "  --scene NAME        present this scene first\n"
           "  --seed N            seed the random source (repeatable runs)\n"
           "  --script FILE       the headless script (default: standard input)\n"
           "  --remind            show the due reminder and set the icon badge, then exit\n"
           "                      (run daily by the game's systemd user timer)\n"
           "  --player-id         print this data folder's player id on the game network (what\n"
           "                      another player puts in XALVOR_INVITE to invite you) and exit\n"
           "  --version           print the version and exit\n"
           "  --help, -h          print this help and exit\n";
}

// Later repeats of an option overwrite earlier ones; for example, a second --lang replaces the
// list rather than adding to it. Options not given keep the values already in `out`.
bool parseAppOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string opt = args[i];
        std::string value;
        bool inlineValue = false;
        // Only arguments starting with "--" are split, at the first '='. The value may itself hold
        // '=' or be empty, and "--data=" yields "", which is rejected below. "-h=1" stays whole
        // and ends up unknown.
        if (opt.rfind("--", 0) == 0) {
            if (auto eq = opt.find('='); eq != std::string::npos) {
                value = opt.substr(eq + 1);
                opt = opt.substr(0, eq);
                inlineValue = true;
            }
        }
        // Without an inline value, consumes the next argument whatever it looks like, so "--scene
        // --headless" sets the scene to "--headless". Advancing i makes the loop skip that
        // argument.
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                error = opt + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        // A flag given "=value", such as "--headless=1", fails every test here and ends up in the
        // unknown-option branch.
        if (opt == "--headless" && !inlineValue) {
            out.headless = true;
        } else if ((opt == "--help" || opt == "-h") && !inlineValue) {
            out.help = true;
        } else if (opt == "--version" && !inlineValue) {
            out.version = true;
        } else if (opt == "--remind" && !inlineValue) {
            out.remind = true;
        } else if (opt == "--player-id" && !inlineValue) {
            out.playerId = true;
        } else if (opt == "--data") {
            if (!takeValue()) return false;
            // The comma operator assigns the message and then returns false.
            if (value.empty()) return error = "--data needs a folder", false;
            out.dataDir = value;
        } else if (opt == "--size") {
            if (!takeValue()) return false;
            if (!parseSize(value, out.size)) return error = "--size wants WIDTHxHEIGHT in points, e.g. 375x667", false;
            out.sizeGiven = true;
        } else if (opt == "--lang") {
            if (!takeValue()) return false;
            out.languages = splitCommas(value);
            if (out.languages.empty()) return error = "--lang wants TAG[,TAG...]", false;
        } else if (opt == "--scene") {
            if (!takeValue()) return false;
            if (value.empty()) return error = "--scene needs a name", false;
            out.scene = value;
        } else if (opt == "--seed") {
            if (!takeValue()) return false;
            std::uint64_t n = 0;
            // Parsing into an unsigned 64-bit integer rejects "-1", "12abc" and anything above
            // 2^64-1 (out of range). The empty check covers "--seed=".
            auto r = std::from_chars(value.data(), value.data() + value.size(), n);
            if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size())
                return error = "--seed wants a whole number, got \"" + value + "\"", false;
            out.seed = n;
        } else if (opt == "--script") {
            if (!takeValue()) return false;
            // An empty value is accepted here; AppOptions reads "" as standard input.
            out.script = value;
        } else {
            error = "unknown option \"" + args[i] + "\"";
            return false;
        }
    }
    return true;
}

namespace {
StartHook& startHookSlot() {
    static StartHook h;
    return h;
}
WindowRunner& windowRunnerSlot() {
    static WindowRunner r;
    return r;
}
}  // namespace

void setStartHook(StartHook hook) { startHookSlot() = std::move(hook); }
const StartHook& startHook() { return startHookSlot(); }
void setWindowRunner(WindowRunner runner) { windowRunnerSlot() = std::move(runner); }
const WindowRunner& windowRunner() { return windowRunnerSlot(); }

}  // namespace platform
