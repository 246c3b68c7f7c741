#pragma once

#include <string>

namespace app {

/// The web address of the store page of the maker's other games, opened by the menu's
/// "more games" button. XALVOR_STORE_URL overrides the built-in address.
std::string storeAddress();

}  // namespace app
