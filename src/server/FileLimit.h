#pragma once
// The process's descriptor limit against the connections the service is to hold.

#include <cstddef>
#include <optional>
#include <string>

namespace server {

/// Descriptors the service needs besides one per connection (listener, database and its log,
/// lock file, standard streams, TLS files while they load).
inline constexpr std::size_t kSpareDescriptors = 64;

/// Raises the soft limit on open descriptors to the hard one. A one-line warning when the
/// limit stays below what `maxConnections` connections need; nothing when it is enough.
std::optional<std::string> raiseFileLimit(std::size_t maxConnections);

}  // namespace server
