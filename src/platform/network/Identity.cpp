#include "platform/network/Identity.h"

#include <cstdlib>
#include <iostream>

#include "net/Wire.h"
#include "platform/system/DataFolder.h"

namespace platform::network {

using namespace ::net;

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// A name the service accepts: control characters become '?', cut to kMaxName bytes on a
// character boundary.
std::string cleaned(std::string name, const std::string& fallback) {
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    if (name.size() > kMaxName) {
        std::size_t cut = kMaxName;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
        name.resize(cut);
    }
    return name.empty() ? fallback : name;
}

}  // namespace

Identity localIdentity() {
    Identity me;
    std::string alias = env("XALVOR_PLAYER");
    if (alias.empty()) alias = env("USER");
    me.alias = cleaned(alias, "Player");
    me.id = cleaned(env("XALVOR_PLAYER_ID"), me.alias);
    if (const std::string path = env("XALVOR_PLAYER_PHOTO"); !path.empty()) {
        const auto bytes = readFile(path);
        if (!bytes || bytes->size() > kMaxPhoto || bytes->compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
            std::cerr << "xalvor: XALVOR_PLAYER_PHOTO " << path
                      << " is not a readable PNG file of at most " << kMaxPhoto / 1024
                      << " KiB; playing without a photo\n";
        } else {
            me.photo = *bytes;
        }
    }
    return me;
}

std::optional<std::uint16_t> servicePort(bool onlyWhenSet) {
    const std::string setting = env("XALVOR_NETWORK");
    if (setting.empty()) {
        if (onlyWhenSet) return std::nullopt;
        return kDefaultPort;
    }
    auto port = parseAddress(setting);
    if (!port) {
        static bool told = false;
        if (!told) {
            std::cerr << "xalvor: XALVOR_NETWORK=" << setting
                      << " is not PORT or 127.0.0.1:PORT; the game network is off\n";
        }
        told = true;
    }
    return port;
}

std::string inviteRecipient() {
    const std::string to = env("XALVOR_INVITE");
    return validName(to) ? to : std::string();
}

}  // namespace platform::network
