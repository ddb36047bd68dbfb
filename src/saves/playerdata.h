#pragma once

#include "common/theme.h"
#include "saves/localdatetime.h"

namespace Saves {

// The player profile. A default-made record is the fresh profile of today (from the engine's clock).
struct PlayerData {
    LocalDateTime Today = LocalDateTime::Today();
    int StreakCurrent = 0;
    int StreakBest = 0;
    LocalDateTime StreakPreviousDay = LocalDateTime::Yesterday();
    ::Theme Theme = ::Theme::Standard;
    bool SpotifySearchOnly = false;
    bool SeenHowToPlay = false;
    int GamesStarted = 0;
    int GamesFinished = 0;
    // True once the player has opted out of analytics.
    bool ConsentHasBeenChecked = false;
    bool HasReviewed = false;

    friend bool operator==(const PlayerData&, const PlayerData&) = default;
};

}  // namespace Saves
