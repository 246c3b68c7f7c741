/*
 * Gives the unavailable game network its view requests: each posts the not-available alert
 * request, then the request that releases the asking button.
 */
#include "app/network/GameNetwork.h"

#include "app/Requests.h"
#include "platform/core/NotificationCenter.h"

namespace app {

namespace {
void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }
}  // namespace

// The player counts and delegate are ignored and no match starts, so the delegate hears nothing.
void UnavailableGameNetwork::findMatch(int, int, GameNetworkDelegate*) {
    post(request::AlerteGameCenter);
    post(request::OnlineCenter);
}

void UnavailableGameNetwork::achievementCenter() {
    post(request::AlerteGameCenter);
    post(request::AchievementCenter);
}

void UnavailableGameNetwork::leaderboardCenter() {
    post(request::AlerteGameCenter);
    post(request::LeaderboardCenter);
}

}  // namespace app
