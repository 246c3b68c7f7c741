#include "app/AppConfig.h"

#include <cstdlib>

namespace app {

namespace {
constexpr const char* kDefaultStoreAddress = "https://xalvor.example.org/games";
}

std::string storeAddress() {
    const char* fromEnv = std::getenv("XALVOR_STORE_URL");
    if (fromEnv && *fromEnv) return fromEnv;
    return kDefaultStoreAddress;
}

}  // namespace app
