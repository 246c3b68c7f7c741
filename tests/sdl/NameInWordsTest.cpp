// A right-to-left name in the game's words: the line keeps the game's direction (left to
// right in all eleven languages) and the name its own order, as a run of its own. Checked on
// the lines the game makes, first in the order the bidi layer gives the drawer, then in the
// pixels the window draws.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/menu/ListTexts.h"
#include "app/words/NetworkWords.h"
#include "app/words/RefusalReasons.h"
#include "platform/core/LabelNode.h"
#include "platform/core/NameRun.h"
#include "platform/core/Scene.h"
#include "platform/core/View.h"
#include "platform/sdl/Backend.h"
#include "platform/sdl/Bidi.h"
#include "store/Phrases.h"
#include "store/TexteData.h"

namespace {

namespace fs = std::filesystem;
using platform::sdl::visualOrder;

const std::string kSarah = "שרה", kLayla = "ليلى";
const std::string kSarahShown = "הרש", kLaylaShown = "ىليل";  // the letters from left to right

std::string text(int langage, int n) { return std::string(store::TexteParDefaut(langage, n)); }

// One leaderboard row as the panel writes it.
std::string row(std::int64_t rank, const std::string& alias, std::int64_t score) {
    return app::leaderboardList({{"id", alias, rank, score}}, 1).message;
}

struct Line {
    const char* what;
    std::string written;  // as the game puts it together
    std::string shown;    // its characters from left to right
};

TEST(NameInWords, TheLineKeepsTheGamesDirectionAndTheNameItsOwnOrder) {
    const app::NetworkWords &fr = app::networkWords(0), &de = app::networkWords(4);
    const Line lines[] = {
        {"French invitation", store::NomPuisTexte(kSarah, fr.invites), kSarahShown + " vous invite à une partie."},
        {"German invitation", store::NomPuisTexte(kLayla, de.invites), kLaylaShown + " lädt dich zu einem Spiel ein."},
        {"French invitation, Arabic", store::NomPuisTexte(kLayla, fr.invites), kLaylaShown + " vous invite à une partie."},
        {"German invitation, Hebrew", store::NomPuisTexte(kSarah, de.invites), kSarahShown + " lädt dich zu einem Spiel ein."},
        {"declined, to the inviter", store::NomPuisTexte(kSarah, fr.declined), kSarahShown + " a refusé l'invitation ..."},
        {"waiting for", store::TextePuisNom(fr.waitingFor, kLayla, fr.waitingForElided) + " ...",
         "En attente de " + kLaylaShown + " ..."},
        {"gone", store::NomPuisTexte(kSarah, text(0, 71)), kSarahShown + " est parti ..."},
        {"offline", store::NomPuisTexte(kLayla, text(4, 67)), kLaylaShown + " ist offline ..."},
        {"won", store::NomPuisTexte(kSarah, text(0, 64)), kSarahShown + " a gagné ..."},
        {"abandoned", store::NomPuisTexte(kSarah, text(4, 66)), kSarahShown + " hat aufgegeben ..."},
        {"invited a moment ago",
         app::refusalReason(0, "rate", "you invited " + kSarah + " a moment ago; try again in 58 s"),
         "Vous avez invité " + kSarahShown + " il y a un instant : réessayez dans 58 s."},
        // A name mixing scripts keeps its own order: its Latin word where a Hebrew reader puts it.
        {"mixed name", store::NomPuisTexte(kSarah + " Bo", fr.invites), "Bo " + kSarahShown + " vous invite à une partie."},
        {"Latin name", store::NomPuisTexte("Bo", fr.invites), "Bo vous invite à une partie."},
        // Two names in one sentence, each a run of its own, neither pulling the other across.
        {"renamed", app::renamedSentence(1, kSarah, kLayla), "You were known as " + kSarahShown + "; you are now " + kLaylaShown + "."},
        {"renamed, French", app::renamedSentence(0, kLayla, "Bo"),
         "Votre nom sur le réseau de jeu était " + kLaylaShown + " ; c'est désormais Bo."},
        // Rank at the start, score at the end; the alias's own digit stays with the alias.
        {"leaderboard", row(1, kSarah, 900001), "1. " + kSarahShown + " 900001"},
        {"leaderboard, digit in alias", row(2, "טל 2", 4700), "2. 2 לט 4700"},
        {"leaderboard, Arabic", row(10, kLayla, 35), "10. " + kLaylaShown + " 35"},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.what);
        EXPECT_EQ(visualOrder(l.written), l.shown);
        EXPECT_FALSE(platform::sdl::readsRightToLeft(l.written)) << "the line reads as the game's language does";
        EXPECT_EQ(platform::withoutIsolates(l.written).find('{'), std::string::npos);
    }
    // The runs the drawer sets side by side carry no direction control.
    for (const auto& run : platform::sdl::visualRuns(row(1, kSarah, 900001)))
        EXPECT_EQ(run.text, platform::sdl::withoutDirectionControls(run.text));
    // A name alone (the alias field, a player's name label) keeps the name's direction.
    EXPECT_TRUE(platform::sdl::readsRightToLeft(kSarah + "|"));
    EXPECT_EQ(visualOrder(kSarah + "|"), "|" + kSarahShown);
}

// The window's drawing path (scene drawer, fonts, bidi) off screen: white labels on black.
class DrawnRow : public ::testing::Test {
protected:
    static constexpr int kWidth = 400, kHeight = 60, kSize = 20;
    static constexpr double kLeft = 10, kRight = 390;

    // Ink of each pixel column of one label drawn alone, anchored on the left or the right.
    std::vector<int> columns(const std::string& line, bool fromRight) {
        const platform::Size size{kWidth, kHeight};
        platform::View view(size);
        auto scene = std::make_shared<platform::Scene>(size);
        scene->setBackgroundColor(platform::Color::black());
        auto label = platform::LabelNode::create("System");
        label->setText(line);
        label->setFontSize(kSize);
        label->setHorizontalAlignment(fromRight ? platform::LabelNode::HorizontalAlignment::Right
                                                : platform::LabelNode::HorizontalAlignment::Left);
        label->setPosition(fromRight ? kRight : kLeft, 20);
        scene->addChild(label);
        view.presentScene(scene);
        const std::string file =
            (fs::temp_directory_path() / ("xalvor-row-" + std::to_string(::getpid()) + ".png")).string();
        std::string error;
        std::vector<int> ink(kWidth, 0);
        EXPECT_TRUE(platform::sdl::renderViewToPng(view, file, error)) << error;
        const auto image = platform::sdl::decodeImageFile(file);
        std::remove(file.c_str());
        if (!image) return ink;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width && x < kWidth; ++x)
                ink[x] += image->rgba[(static_cast<std::size_t>(y) * image->width + x) * 4];
        return ink;
    }
    // How far `drawn` differs from `part` over the columns where `part` has ink, relative to
    // that ink: 0 when the part is drawn there as it is drawn alone.
    static double difference(const std::vector<int>& drawn, const std::vector<int>& part) {
        double diff = 0, total = 0;
        int first = kWidth, last = -1;
        for (int x = 0; x < kWidth; ++x)
            if (part[x] > 0) first = std::min(first, x), last = x;
        for (int x = first; x <= last; ++x) {
            diff += std::abs(drawn[x] - part[x]);
            total += part[x];
        }
        return total > 0 ? diff / total : 1;
    }
};

TEST_F(DrawnRow, ALeaderboardRowIsDrawnWithItsRankLeftAndItsScoreRight) {
    const struct {
        std::string row, rank, score;
    } rows[] = {
        {row(1, kSarah, 900001), "1.", "900001"},
        {row(2, "טל 2", 4700), "2.", "4700"},
        {row(7, kLayla, 123), "7.", "123"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(platform::withoutIsolates(r.row));
        EXPECT_LT(difference(columns(r.row, false), columns(r.rank, false)), 0.1) << "the rank is drawn at the left";
        EXPECT_LT(difference(columns(r.row, true), columns(r.score, true)), 0.1) << "the score is drawn at the right";
        // The same row with the name not set apart is turned around: the check sees it.
        const std::string bare = platform::withoutIsolates(r.row);
        EXPECT_GT(difference(columns(bare, false), columns(r.rank, false)), 0.3);
    }
}

}  // namespace
