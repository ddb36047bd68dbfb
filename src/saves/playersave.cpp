/*
 * Keeps the player's streak, counters and flags, and writes the whole profile after a change.
 * CheckToday() ends a streak that has lapsed, and UpdateStreak() counts a win; both measure from
 * StreakPreviousDay. Streak, theme and how-to-play changes are also sent as events, when a sender
 * is set.
 */
#include "saves/playersave.h"

#include "saves/counting.h"

#include <stdexcept>

namespace Saves {

PlayerSave::PlayerSave(SaveHelper helper, EventSender sendEvent)
    : BaseSave(std::move(helper), FILENAME), _sendEvent(std::move(sendEvent)) {}

PlayerData& PlayerSave::Get() {
    CheckToday();
    return _record;
}

bool PlayerSave::CheckToday() {
    const LocalDateTime today = LocalDateTime::Today();
    if (_record.Today == today) return false;
    // Set before the event: sending reads the profile, and that nested check must find the day done.
    _record.Today = today;
    // A last win yesterday is 1.0 away and keeps the streak; one two days ago is 2.0 away and ends
    // it. A clock set back gives a negative distance, which keeps it.
    if (_record.StreakPreviousDay.DaysTo(today) > 1.0) {
        _record.StreakCurrent = 0;
        // With yesterday as the previous day, a win today is 1.0 away and takes the streak from 0
        // to 1.
        _record.StreakPreviousDay = LocalDateTime::Yesterday();
        SendStreakChange();
    }
    Save();
    return true;
}

bool PlayerSave::UpdateStreak(const LocalDateTime& day) {
    if (!day.IsValid()) throw std::invalid_argument("UpdateStreak needs a valid day");
    // Further wins on a day already counted leave the streak alone, but the profile is still
    // written.
    if (day == _record.StreakPreviousDay) {
        Save();
        return false;
    }
    const bool extended = _record.StreakPreviousDay.DaysTo(day) == 1.0;
    // A streak of 4 last won the day before becomes 5; a longer gap, or a day before the last win,
    // starts again at 1.
    _record.StreakCurrent = extended ? SaturatingAdd(_record.StreakCurrent, 1) : 1;
    if (_record.StreakBest < _record.StreakCurrent) _record.StreakBest = _record.StreakCurrent;
    _record.StreakPreviousDay = day;
    SendStreakChange();
    Save();
    return extended;
}

void PlayerSave::UpdateTheme(Theme theme) {
    if (theme == _record.Theme) return;
    // Sent while the record still holds the old theme, so a sender that reads the profile sees
    // that one.
    Send(QStringLiteral("themeChange"), {{QStringLiteral("theme"), ThemeName(theme)}});
    _record.Theme = theme;
    Save();
}

bool PlayerSave::UpdateSpotifySearch(bool active) {
    _record.SpotifySearchOnly = active;
    Save();
    return _record.SpotifySearchOnly;
}

void PlayerSave::UpdateSeenHowToPlay() {
    if (_record.SeenHowToPlay) return;
    Send(QStringLiteral("seenHowToPlay"));
    _record.SeenHowToPlay = true;
    Save();
}

void PlayerSave::UpdateGamesStarted() {
    _record.GamesStarted = SaturatingAdd(_record.GamesStarted, 1);
    Save();
}

void PlayerSave::UpdateGamesFinished() {
    _record.GamesFinished = SaturatingAdd(_record.GamesFinished, 1);
    Save();
}

void PlayerSave::UpdateConsentHasBeenChecked() {
    _record.ConsentHasBeenChecked = true;
    Save();
}

void PlayerSave::UpdateHasReviewed() {
    _record.HasReviewed = true;
    Save();
}

// Reads both counts from the record, so callers set them first.
void PlayerSave::SendStreakChange() {
    Send(QStringLiteral("streakChange"), {{QStringLiteral("streakCurrent"), _record.StreakCurrent},
                                          {QStringLiteral("streakBest"), _record.StreakBest}});
}

void PlayerSave::Send(const QString& name, const platform::AnalyticsParameters& parameters) {
    if (_sendEvent) _sendEvent(name, parameters);
}

}  // namespace Saves
