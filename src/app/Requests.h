#pragma once

namespace app::request {

// Named requests between the scenes, the menu, the host and the game network.
inline constexpr const char* LocalPlayerAuthenticated = "local_player_authenticated";
inline constexpr const char* ShowAchievementCenter = "showAchievementCenter";
inline constexpr const char* ShowLeaderboardCenter = "showLeaderboardCenter";
inline constexpr const char* ReportScore = "reportScore";
inline constexpr const char* SendNumberMulti = "SendNumberMulti";
inline constexpr const char* RandomOnline = "RandomOnline";
inline constexpr const char* Abandonne = "abandonne";
inline constexpr const char* PresentAuthentication = "present_authentication_view_controller";

inline constexpr const char* DebutMulti = "DebutMulti";
inline constexpr const char* DebutMulti2 = "DebutMulti2";
inline constexpr const char* DebutMulti3 = "DebutMulti3";
inline constexpr const char* AlerteGameCenter = "AlerteGameCenter";
inline constexpr const char* AchievementCenter = "AchievementCenter";
inline constexpr const char* LeaderboardCenter = "LeaderboardCenter";
inline constexpr const char* OnlineCenter = "OnlineCenter";
inline constexpr const char* Online = "Online";

inline constexpr const char* ReceptionColonne = "ReceptionColonne";
/// The game network: nothing has come from the service for a while (its own link may be dead),
/// and then something has again. The online scene judges no silence of the opponent meanwhile.
inline constexpr const char* LiaisonMuette = "LiaisonMuette";
inline constexpr const char* LiaisonEntendue = "LiaisonEntendue";
/// The online scene, while it ends a game its own connection left: that game's result was
/// already decided and stays.
inline constexpr const char* ResultatAcquis = "ResultatAcquis";

/// The fifteen achievement reports, forwarded to the game network under the same name.
inline constexpr const char* Achievements[] = {
    "reportFacile1", "reportNormal1", "reportDifficile1", "reportExtreme1", "reportOnline1",
    "reportFacile2", "reportNormal2", "reportDifficile2", "reportExtreme2", "reportOnline2",
    "reportFacile3", "reportNormal3", "reportDifficile3", "reportExtreme3", "reportOnline3"};

}  // namespace app::request
