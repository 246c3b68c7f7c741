#pragma once
// The old stand-in service's state file (network.json), read once into the database.

#include <string>

#include "server/SqliteStorage.h"

namespace server {

/// Imports `DIR/network.json` into `storage` unless done before; the file is left in place.
/// Only a regular file of a sane size is read, with a bounded parse; entries the service
/// would refuse today are skipped. False, with `error` set, when the database write fails;
/// a missing or unreadable file is not an error (said in `note`).
bool importLegacyOnce(SqliteStorage& storage, const std::string& dir, std::string& note,
                      std::string& error);

}  // namespace server
