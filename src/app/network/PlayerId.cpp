/*
 * Prints the player id of the key stored in a data folder, on out. It only reads an existing key
 * through storedKey. On any failure it returns 1 after writing one line prefixed "xalvor: " on
 * err.
 */
#include "app/network/PlayerId.h"

#include "platform/network/Identity.h"
#include "platform/system/DataFolder.h"

namespace app {

int printPlayerId(const std::string& dataDir, std::ostream& out, std::ostream& err) {
    // An empty dataDir means the platform's default data folder. If that path is also empty, the
    // kNoDataFolder message is printed.
    const std::string folder = dataDir.empty() ? platform::dataFolderPath() : dataDir;
    if (folder.empty()) {
        err << "xalvor: " << platform::kNoDataFolder << '\n';
        return 1;
    }
    std::string error;
    const auto key = platform::network::storedKey(folder, error);
    if (!key) {
        err << "xalvor: " << error << '\n';
        return 1;
    }
    // The id is derived from the stored key's public half only.
    out << net::playerId(key->publicKey) << '\n';
    return 0;
}

}  // namespace app
