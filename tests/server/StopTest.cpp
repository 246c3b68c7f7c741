// How the service stops: nothing it has let go of is touched, and the storage work it took
// before the stop is done.

#include <atomic>

#include "Db.h"
#include "ServiceFixture.h"

using namespace servertest;

TEST_F(ServiceTest, AStopWithATickAlreadyDueTouchesNothingGoneAndDoesTheQueuedWrites) {
    options_.ping = 40ms;             // a tick every 10 ms...
    options_.expirySweep = 0ms;       // ...each of which hands storage an expiry
    std::atomic<bool> asked{false};
    const auto keep = options_.log;
    options_.log = [&, keep](const std::string& line) {
        keep(line);
        if (line.find("refused (") == std::string::npos || asked.exchange(true)) return;
        // On the service's own thread: held until the next tick is due, the stop is asked for
        // behind it, so that tick runs after the stop has begun.
        std::this_thread::sleep_for(100ms);
        service_->requestStop();
    };
    start();
    auto a = player("Ana");
    for (int value = 1; value <= 20; ++value) {
        a->send({{"op", "report"}, {"board", "grp.classement"}, {"value", value}});
    }
    a->send({{"op", "nope"}});  // read after every report was handed to storage
    service_->wait();
    EXPECT_TRUE(asked);
    EXPECT_EQ(count(dir_.file("network.db"), "SELECT value FROM scores"), 20);
}
