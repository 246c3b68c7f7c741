/*
 * Tests NotificationCenter: observers of a name run synchronously in registration order, every
 * post is written to EventLog whether or not anyone listens, and an ObserverToken removes its
 * observer when destroyed, even during a post, from inside its own callback, after the centre is
 * gone or once moved from.
 */
#include "platform/core/Events.h"
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

TEST(Notifications, DeliverSynchronouslyInRegistrationOrderAndLogThePost) {
    // EventLog is one shared instance, so earlier entries are cleared before its contents are
    // compared.
    EventLog::instance().clear();
    NotificationCenter center;
    std::vector<std::string> log;
    auto t1 = center.addObserver("SendNumberMulti", [&] { log.push_back("host"); });
    auto t2 = center.addObserver("SendNumberMulti", [&] { log.push_back("scene"); });
    auto other = center.addObserver("abandonne", [&] { log.push_back("other"); });
    center.post("SendNumberMulti");
    center.post("nobody listens");
    EXPECT_EQ(log, (std::vector<std::string>{"host", "scene"}));
    EXPECT_EQ(EventLog::instance().takeAll(), (std::vector<std::string>{"posted:SendNumberMulti", "posted:nobody listens"}));
}

// Traced: the first post calls first, which destroys second's token before its turn and adds late,
// which that post does not call; the second post calls first and then late.
TEST(Notifications, TokensRemoveTheirObserverWhenDestroyedEvenDuringAPost) {
    NotificationCenter center;
    std::vector<std::string> log;
    std::unique_ptr<ObserverToken> second;
    ObserverToken late;
    auto first = center.addObserver("n", [&] {
        log.push_back("first");
        second.reset();  // removed before its turn: not called
        if (!late) late = center.addObserver("n", [&] { log.push_back("late"); });  // called from the next post
    });
    second = std::make_unique<ObserverToken>(center.addObserver("n", [&] { log.push_back("second"); }));
    center.post("n");
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    log.clear();
    center.post("n");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST(Notifications, AnObserverMayDestroyItsOwnToken) {
    NotificationCenter center;
    int calls = 0;
    // The token is kept in a shared_ptr so the callback can reset the last owner while it runs.
    auto owner = std::make_shared<ObserverToken>();
    *owner = center.addObserver("n", [&] {
        ++calls;
        owner.reset();  // the owner dies inside its own callback
    });
    center.post("n");
    center.post("n");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount("n"), 0u);
}

// A token that outlives its centre, or is moved from, can be reset or destroyed without effect.
TEST(Notifications, TokensOutlivingTheCentreAndMovedTokensAreHarmless) {
    ObserverToken kept;
    {
        NotificationCenter center;
        ObserverToken a = center.addObserver("n", [] {});
        kept = std::move(a);
        EXPECT_FALSE(a);
        EXPECT_TRUE(kept);
        EXPECT_EQ(center.observerCount("n"), 1u);
    }
    kept.reset();  // the centre is gone
    EXPECT_FALSE(kept);
}

}  // namespace
