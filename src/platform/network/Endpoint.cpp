/*
 * Parses and prints the service's address in the forms a setting takes. parseEndpoint() strips an
 * optional scheme, then takes a bare port, a bracketed IPv6 host or a host name, each with an
 * optional port; it checks hosts with inet_pton or validHostName() and ports with parsePort(), and
 * unset fields keep Endpoint's defaults. text() brackets IPv6 hosts so that its output parses
 * back, and endpointFromEnvironment() sends the environment setting through the same parser.
 */
#include "platform/network/Endpoint.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstdlib>

namespace platform::network {

namespace {

bool isIpv6(const std::string& host) {
    in6_addr a{};
    return ::inet_pton(AF_INET6, host.c_str(), &a) == 1;
}

// A DNS name or an IPv4 address: letters, digits, '-' and '.', labels of 1..63 bytes.
bool validHostName(std::string_view host) {
    // 253 bytes is the longest a DNS name can be written; a dot with no label before it ("a..b",
    // ".org") fails below.
    if (host.empty() || host.size() > 253) return false;
    std::size_t label = 0;
    for (char c : host) {
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
            continue;
        }
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (!ok || ++label > 63) return false;
    }
    return label > 0 || host.size() > 1;  // "example.org." is fine, "." is not
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    unsigned value = 0;
    // from_chars takes only unsigned decimal digits, so "+80", "-1" and "80x" fail; "70000" parses
    // but is past 65535, and a value too large for unsigned sets ec.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value == 0 ||
        value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

bool Endpoint::loopback() const {
    if (host == "localhost" || host == "::1") return true;
    in_addr a{};
    return ::inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

std::string Endpoint::text() const {
    std::string out = tls ? "tls://" : "";
    out += isIpv6(host) ? "[" + host + "]" : host;
    return out + ":" + std::to_string(port);
}

std::optional<Endpoint> parseEndpoint(std::string_view text) {
    Endpoint e;
    if (text.starts_with("tls://")) {
        e.tls = true;
        text.remove_prefix(6);
    } else if (text.starts_with("tcp://")) {
        text.remove_prefix(6);
    }
    // This is checked before any host form, so "8080" is a port and keeps the default host; "0" or
    // "99999" is refused rather than taken as a host.
    if (allDigits(text)) {  // a port on this machine
        auto port = parsePort(text);
        if (!port) return std::nullopt;
        e.port = *port;
        return e;
    }
    std::string_view host = text;
    std::string_view port;
    if (text.starts_with("[")) {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // For "[::1]:7000", close is 4, host is "::1" and rest is ":7000".
        host = text.substr(1, close - 1);
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            if (port.empty()) return std::nullopt;
        }
        e.host = std::string(host);
        if (!isIpv6(e.host)) return std::nullopt;
    } else {
        if (const auto colon = text.find(':'); colon != std::string_view::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (port.empty()) return std::nullopt;  // "host:" or an unbracketed IPv6 address
        }
        if (!validHostName(host)) return std::nullopt;
        e.host = std::string(host);
    }
    if (!port.empty()) {
        auto value = parsePort(port);
        if (!value) return std::nullopt;
        e.port = *value;
    }
    return e;
}

std::optional<Endpoint> endpointFromEnvironment(std::string& error) {
    // Cleared first, so an unset variable leaves no earlier message behind.
    error.clear();
    const char* where = std::getenv("XALVOR_NETWORK");
    if (!where || !*where) return std::nullopt;
    auto e = parseEndpoint(where);
    if (!e) {
        error = std::string("XALVOR_NETWORK=\"") + where +
                "\" is not HOST:PORT, tls://HOST:PORT, [IPv6]:PORT or PORT";
        return std::nullopt;
    }
    if (const char* ca = std::getenv("XALVOR_NETWORK_CA"); ca && *ca) e->caFile = ca;
    return e;
}

}  // namespace platform::network
