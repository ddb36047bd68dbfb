#include "engagement/analyticsmanager.h"

#include "engine/log.h"
#include "saves/playersave.h"

void AnalyticsManager::Connect(Saves::PlayerSave* player, platform::AnalyticsService* service) {
    _player = player;
    _service = service;
}

void AnalyticsManager::OptOut() const {
    if (_service) _service->OptOut();
}

void AnalyticsManager::SendEvent(const QString& name, platform::AnalyticsParameters parameters) const {
    if (!_player || !_service) return;
    try {
        _player->CheckToday();
    } catch (const Saves::SaveError& error) {
        // The day's change stays in memory for the next write; an event reports nothing to the player.
        engine::Log::Warning(QString::fromStdString(error.what()), lcEngagement());
    }
    // The day is checked now, so this reads without writing.
    const Saves::PlayerData& player = _player->Get();
    parameters.insert(QStringLiteral("gamesStarted"), player.GamesStarted);
    parameters.insert(QStringLiteral("gamesFinished"), player.GamesFinished);
    _service->RecordEvent(name, parameters);
    _service->Flush();
}
