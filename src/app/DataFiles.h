#pragma once
// The files the game writes in its data folder by renaming (or linking) a temporary copy
// into place. A start removes the stale temporary copies of these files, and of no others:
// the folder may hold the player's own files too.

#include <array>

#include "platform/network/Identity.h"
#include "platform/system/DesktopReminders.h"
#include "platform/system/LocalNotifications.h"

namespace app {

/// The scores and achievements held until the service takes them.
inline constexpr const char* kHeldFile = "held-reports.json";
/// Present while the player's last answer to the sign-in panel was "Not now".
inline constexpr const char* kDeclinedFile = "sign-in.declined";
/// The player's own photo, as the service shows it.
inline constexpr const char* kPhotoMeFile = "PhotoMe.png";
/// The opponent's photo in an online match.
inline constexpr const char* kPhotoAdversaireFile = "PhotoAdversaire.png";

/// Every file of the data folder written through a temporary copy.
inline constexpr std::array kRenamedFiles = {
    platform::LocalNotifications::kFile, platform::DesktopReminders::kSaidFile,
    platform::network::kKeyFile,         platform::network::kAliasFile,
    kHeldFile,                           kDeclinedFile,
    kPhotoMeFile,                        kPhotoAdversaireFile,
};

}  // namespace app
