#pragma once
// Where the game network's service is: host, port, and whether the connection uses TLS, as
// read from a setting such as XALVOR_NETWORK.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/Wire.h"

namespace platform::network {

/// Where the service is.
struct Endpoint {
    std::string host = "127.0.0.1";  ///< a host name, an IPv4 address or a bare IPv6 address
    std::uint16_t port = ::net::kDefaultPort;
    bool tls = false;
    std::string caFile;  ///< certificate(s) to trust in place of the system's store (TLS only)

    /// True when the host is this machine (localhost, 127.0.0.0/8 or ::1).
    bool loopback() const;
    /// The endpoint as a setting would write it: "HOST:PORT", "tls://HOST:PORT", "[v6]:PORT".
    std::string text() const;
};

/// "HOST:PORT", "tls://HOST:PORT", "[v6]:PORT", "HOST" (default port) or "PORT" (loopback);
/// nothing when malformed (bad host characters, port 0, past 65535 or not a number).
std::optional<Endpoint> parseEndpoint(std::string_view text);

/// XALVOR_NETWORK and XALVOR_NETWORK_CA from the environment: nothing when XALVOR_NETWORK is
/// unset or empty; nothing with `error` set when it is malformed.
std::optional<Endpoint> endpointFromEnvironment(std::string& error);

}  // namespace platform::network
