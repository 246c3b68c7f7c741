// Every alert the game shows lies inside the view, its lines inside its box, its title, message
// and buttons apart: read from the headless dump's alert, measured with the window's own fonts,
// in all eleven languages at the supported sizes. Long player names in lists are shortened
// with an ellipsis, whatever their script, and the score beside them stays.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ListTexts.h"
#include "app/NetworkWords.h"
#include "net/Protocol.h"
#include "platform/core/Alert.h"
#include "platform/core/LabelFit.h"
#include "platform/core/NameRun.h"
#include "platform/core/Scene.h"
#include "platform/core/View.h"
#include "platform/headless/Dump.h"
#include "platform/sdl/Bidi.h"
#include "platform/sdl/FontMeasurer.h"
#include "store/Phrases.h"
#include "store/TexteData.h"

namespace apptest {
namespace {

using Json = nlohmann::json;
using platform::Size;

const Size kSizes[] = {{301, 392}, {320, 480}, {375, 667}, {768, 1024}};
const std::string kEllipsis = "\u2026";

std::string sizeName(Size s) {
    return std::to_string(static_cast<int>(s.width)) + "x" + std::to_string(static_cast<int>(s.height));
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The longest aliases the service takes, 64 bytes: 62 W and two letters.
std::string wideAlias(int i) { return std::string(62, 'W') + static_cast<char>('a' + i % 26) + static_cast<char>('a' + i / 26); }

struct Box {
    double x0, y0, x1, y1;
};
Box box(const Json& r) {
    const double x = r["x"], y = r["y"], w = r["width"], h = r["height"];
    return {x, y, x + w, y + h};
}
bool inside(const Box& in, const Box& out) {
    constexpr double e = 1e-6;
    return in.x0 >= out.x0 - e && in.y0 >= out.y0 - e && in.x1 <= out.x1 + e && in.y1 <= out.y1 + e;
}

class AlertsInView : public ::testing::Test {
protected:
    void SetUp() override { platform::setTextMeasurer(std::make_shared<platform::sdl::FontMeasurer>()); }
    void TearDown() override { platform::setTextMeasurer(nullptr); }

    /// The headless dump's alert for `alert` open over a scene of `size`.
    static Json shown(const platform::Alert& alert, Size size) {
        platform::View view(size);
        view.presentScene(std::make_shared<platform::Scene>(size));
        view.presentAlert(alert);
        return Json::parse(platform::dumpView(view))["alert"];
    }

    /// The box inside the view with a margin; each line inside the box, below the one before;
    /// the message at least 4 points below the title and 8 above the buttons; each label in
    /// its button. Returns the message's lines.
    std::vector<std::string> expectLaidOut(const Json& a, Size size, const std::string& what) {
        const Box b = box(a["box"]);
        EXPECT_TRUE(inside(b, {8, 8, size.width - 8, size.height - 8}))
            << what << ": box y " << b.y0 << " to " << b.y1 << " in a view " << size.height << " high";
        double above = b.y1, titleBottom = b.y1;
        bool message = false;
        std::vector<std::string> lines;
        std::vector<Box> labels;
        for (const Json& line : a["lines"]) {
            const Box f = box(line["frame"]);
            const std::string part = line["part"], text = line["text"];
            ++checked;
            if (part == "button") {
                labels.push_back(f);
                continue;
            }
            EXPECT_TRUE(inside(f, b)) << what << ' ' << part << " \"" << text << "\" x " << f.x0 << " to " << f.x1;
            EXPECT_LE(f.y1, above + 1e-6) << what << " \"" << text << '"';
            if (part == "title") titleBottom = f.y0;
            if (part == "message") {
                if (!message && titleBottom < b.y1) {
                    EXPECT_LE(f.y1, titleBottom - 4) << what << ": title and message apart";
                }
                message = true;
                lines.push_back(text);
            }
            above = f.y0;
        }
        const std::vector<Json>& buttons = a["buttonFrames"];
        EXPECT_EQ(labels.size(), buttons.size()) << what;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const Box button = box(buttons[i]);
            EXPECT_TRUE(inside(button, b)) << what;
            EXPECT_LE(button.y1, above - 8) << what << ": text and buttons apart";
            if (i < labels.size()) {
                EXPECT_TRUE(inside(labels[i], button)) << what << " button " << i;
            }
        }
        return lines;
    }

    /// The leaderboard's alert for `aliases`, ranked from 1 with scores 1000, 999, ...
    static platform::Alert leaderboard(const std::vector<std::string>& aliases, int lang) {
        std::vector<platform::network::Score> scores;
        for (std::size_t i = 0; i < aliases.size(); ++i)
            scores.push_back({std::to_string(i), aliases[i], static_cast<std::int64_t>(i + 1),
                              1000 - static_cast<std::int64_t>(i)});
        app::ListText list = app::leaderboardList(scores, 10);
        return {app::networkWords(lang).leaderboard, list.message, {"OK"}, {}, list.names};
    }

    /// Checks that line `i` of a leaderboard shows its rank, the start of `alias` and an
    /// ellipsis, and its score; returns the start of the alias it shows.
    static std::string expectShortened(const std::string& line, std::size_t i, const std::string& alias,
                                const std::string& what) {
        const std::string rank = std::to_string(i + 1) + ". ";
        std::string score = " ";
        score += std::to_string(1000 - i);
        EXPECT_EQ(line.substr(0, rank.size()), rank) << what << " \"" << line << '"';
        if (line.size() < rank.size() + kEllipsis.size() + score.size()) {
            ADD_FAILURE() << what << " \"" << line << '"';
            return {};
        }
        EXPECT_EQ(line.substr(line.size() - score.size()), score) << what << ": the score shows";
        const std::size_t end = line.size() - score.size() - kEllipsis.size();
        EXPECT_EQ(line.substr(end, kEllipsis.size()), kEllipsis) << what << " \"" << line << '"';
        const std::string kept = line.substr(rank.size(), end - rank.size());
        EXPECT_FALSE(kept.empty()) << what << ": some of the name shows";
        EXPECT_EQ(alias.substr(0, kept.size()), kept) << what << ": the name's start";
        return kept;
    }

    int checked = 0;
};

TEST_F(AlertsInView, TenLongestAliasesOnTheLeaderboardAreShortenedOneALine) {
    std::vector<std::string> aliases;
    for (int i = 0; i < 10; ++i) aliases.push_back(wideAlias(i));
    for (Size size : kSizes)
        for (int lang = 0; lang <= 10; ++lang) {
            const std::string what = sizeName(size) + " language " + std::to_string(lang);
            const std::vector<std::string> lines = expectLaidOut(shown(leaderboard(aliases, lang), size), size, what);
            ASSERT_EQ(lines.size(), 10u) << what;
            for (std::size_t i = 0; i < lines.size(); ++i) expectShortened(lines[i], i, aliases[i], what);
        }
}

// Names in other scripts keep whole characters: a letter with its accent, Japanese, Russian,
// and right-to-left names, whose kept start is their logical start, the ellipsis at its end
// (on its left as drawn, the rank still at the row's left).
TEST_F(AlertsInView, LongNamesInAnyScriptAreShortenedBetweenCharacters) {
    struct Name {
        const char* script;
        std::string alias;
        std::size_t character;  // bytes of each character
    } names[] = {
        {"accented", repeat("W\xCC\x82", 21), 3},  // W and a combining circumflex
        {"Japanese", repeat("\xE6\xB8\xA1", 21), 3},
        {"Russian", repeat("\xD0\x96", 32), 2},
        {"Hebrew", repeat("\xD7\xA9", 32), 2},
        {"Arabic", repeat("\xD8\xB4", 32), 2},
    };
    for (const Name& n : names) {
        const std::vector<std::string> aliases(10, n.alias);
        for (Size size : {Size{320, 480}, Size{375, 667}}) {
            const std::string what = std::string(n.script) + " " + sizeName(size);
            const std::vector<std::string> lines = expectLaidOut(shown(leaderboard(aliases, 0), size), size, what);
            ASSERT_EQ(lines.size(), 10u) << what;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const std::string kept = expectShortened(lines[i], i, n.alias, what);
                EXPECT_EQ(kept.size() % n.character, 0u) << what << " \"" << lines[i] << '"';
            }
            if (n.character == 2 && platform::sdl::readsRightToLeft(n.alias)) {
                // As drawn, the rank at the left and the score at the right; the ellipsis left of
                // the name, at the end of the name's right-to-left run.
                const platform::AlertLayout l = platform::layoutAlert(leaderboard(aliases, 0), size);
                const std::string drawn = platform::sdl::visualOrder(l.messageLines.at(0).text);
                EXPECT_EQ(drawn.rfind("1. " + kEllipsis, 0), 0u) << what << " \"" << drawn << '"';
                EXPECT_TRUE(drawn.ends_with(n.alias.substr(0, 2) + " 1000")) << what << " \"" << drawn << '"';
            }
        }
    }
}

TEST_F(AlertsInView, AnInvitationFromTheLongestAliasShowsItWholeApartFromTitleAndButtons) {
    const std::string alias(64, 'W');
    for (Size size : kSizes)
        for (int lang = 0; lang <= 10; ++lang) {
            const app::NetworkWords& w = app::networkWords(lang);
            const platform::Alert invitation{w.invitation, store::NomPuisTexte(alias, w.invites), {w.decline, w.accept}, {}};
            const std::string what = sizeName(size) + " language " + std::to_string(lang);
            const std::vector<std::string> lines = expectLaidOut(shown(invitation, size), size, what);
            std::string all;
            for (const std::string& l : lines) all += l;
            EXPECT_EQ(std::count(all.begin(), all.end(), 'W'), 64) << what << ": the whole alias";
            EXPECT_EQ(all.find(kEllipsis), std::string::npos) << what;
        }
}

// A right-to-left name too long for one line of an invitation: each line the alert draws
// keeps the part of the name on it as a run of its own, so that every line holding the game's
// words reads left to right; the dump shows the words and the name without the marks.
TEST_F(AlertsInView, AnInvitationFromALongRightToLeftNameKeepsEachLineInTheGamesDirection) {
    const std::string alias = repeat("\xD7\xA9\xD7\xA8\xD7\x94 ", 8) + "\xD7\xA9";  // "שרה " 8 times, "ש": 58 bytes
    for (int lang : {0, 4}) {
        const app::NetworkWords& w = app::networkWords(lang);
        const platform::Alert invitation{w.invitation, store::NomPuisTexte(alias, w.invites), {w.decline, w.accept}, {}};
        const platform::AlertLayout l = platform::layoutAlert(invitation, {320, 480});
        ASSERT_GE(l.messageLines.size(), 2u);
        for (const platform::AlertLine& line : l.messageLines) {
            EXPECT_EQ(platform::balancedLine(line.text), line.text);
            const bool words = platform::sdl::withoutDirectionControls(line.text).find_first_of("aeiu") != std::string::npos;
            if (words) {
                EXPECT_FALSE(platform::sdl::readsRightToLeft(line.text)) << platform::withoutIsolates(line.text);
            }
        }
        EXPECT_FALSE(platform::sdl::readsRightToLeft(l.messageLines.back().text));
        const Json dumped = shown(invitation, {320, 480});
        EXPECT_EQ(dumped["message"], alias + " " + w.invites);
    }
}

// Every alert of the game in each language, the names in it the longest there are.
TEST_F(AlertsInView, EveryAlertInEveryLanguageFitsTheView) {
    const std::string alias(64, 'W');
    std::vector<std::string> aliases;
    for (int i = 0; i < 10; ++i) aliases.push_back(wideAlias(i));
    const std::vector<std::string> achievements(net::kAchievements.begin(), net::kAchievements.end());
    for (int lang = 0; lang <= 10; ++lang) {
        const app::NetworkWords& w = app::networkWords(lang);
        auto text = [lang](int n) { return std::string(store::TexteParDefaut(lang, n)); };
        const app::ListText achieved = app::achievementsList(achievements, lang);
        std::vector<platform::Alert> alerts = {
            {text(52), text(53), {text(54), text(55)}, {}},  // quit the game?
            {text(73), text(74) + "\n" + w.connectionLost, {"OK"}, {}},  // not signed in, and why
            {w.invitation, store::NomPuisTexte(alias, w.invites), {w.decline, w.accept}, {}},
            {w.invitation, w.self, {"OK"}, {}},
            {"Online", w.replaced, {"OK"}, {}},
            {"Online", w.connectionLost, {"OK"}, {}},
            {"Online", w.looking, {w.cancel}, {}},  // the search panel
            {"Online", w.waitingOpponent, {w.cancel}, {}},
            {"Online", store::TextePuisNom(w.waitingFor, alias, w.waitingForElided ? w.waitingForElided : "") + " ...", {w.cancel}, {}},
            {"Online", store::NomPuisTexte(alias, text(71)), {"OK"}, {}},  // the opponent is gone
            leaderboard(aliases, lang),
            {w.leaderboard, w.noScore, {"OK"}, {}},
            {w.leaderboard, w.leaderboardUnread, {"OK"}, {}},
            {w.achievements, achieved.message, {"OK"}, {}, achieved.names},
            {w.achievements, w.noAchievement, {"OK"}, {}},
            {w.achievements, w.achievementsUnread, {"OK"}, {}},
        };
        for (const char* followsAName : {w.declined, w.busy, w.noAnswer, w.unknown, w.notAnId})
            alerts.push_back({w.invitation, store::NomPuisTexte(alias, followsAName), {"OK"}, {}});
        for (Size size : kSizes)
            for (const platform::Alert& a : alerts)
                expectLaidOut(shown(a, size), size, sizeName(size) + " language " + std::to_string(lang) + " \"" + a.title + '"');
    }
    EXPECT_GT(checked, 11 * 4 * 21 * 3);
}

TEST_F(AlertsInView, TheAchievementsShowEachNameOnALineOfItsOwn) {
    const std::vector<std::string> ids(net::kAchievements.begin(), net::kAchievements.end());
    for (Size size : kSizes)
        for (int lang = 0; lang <= 10; ++lang) {
            const app::ListText list = app::achievementsList(ids, lang);
            const platform::Alert a{app::networkWords(lang).achievements, list.message, {"OK"}, {}, list.names};
            const std::string what = sizeName(size) + " language " + std::to_string(lang);
            const std::vector<std::string> lines = expectLaidOut(shown(a, size), size, what);
            std::string joined;
            for (const std::string& l : lines) {
                if (!joined.empty()) joined += '\n';
                joined += l;
            }
            EXPECT_EQ(lines.size(), 14u) << what;
            EXPECT_EQ(joined, list.message) << what << ": every name whole";
        }
}

}  // namespace
}  // namespace apptest
