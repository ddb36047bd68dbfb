#pragma once

#include "saves/basesave.h"
#include "saves/eventsender.h"
#include "saves/playerdata.h"

namespace Saves {

// The player profile in "/Player.json": the day check with the streak rule, the counters and the flags.
class PlayerSave : public BaseSave<PlayerData> {
public:
    inline static const QString FILENAME = QStringLiteral("/Player.json");

    explicit PlayerSave(SaveHelper helper, EventSender sendEvent = {});

    using BaseSave::Update;

    // Runs the day check, then returns the record.
    PlayerData& Get() override;
    // True when the local day had changed; breaks a streak whose last win is more than a day ago.
    bool CheckToday();
    // The streak rule for a game won on the local midnight `day`; true when the streak grew by one.
    bool UpdateStreak(const LocalDateTime& day);
    void UpdateTheme(Theme theme);
    bool UpdateSpotifySearch(bool active);
    void UpdateSeenHowToPlay();
    void UpdateGamesStarted();
    void UpdateGamesFinished();
    void UpdateConsentHasBeenChecked();
    void UpdateHasReviewed();

private:
    void SendStreakChange();
    void Send(const QString& name, const platform::AnalyticsParameters& parameters = {});

    EventSender _sendEvent;
};

}  // namespace Saves
