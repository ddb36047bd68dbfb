#include "engagement/analyticsmanager.h"

#include "engine/log.h"
#include "saves/playersave.h"

namespace {

struct Connection {
    Saves::PlayerSave* player = nullptr;
    platform::AnalyticsService* service = nullptr;
};

Connection& Connected() {
    static Connection connection;
    return connection;
}

}  // namespace

void AnalyticsManager::Configure(Saves::PlayerSave* player, platform::AnalyticsService* service) {
    Connected() = {player, service};
}

void AnalyticsManager::SendEvent(const QString& name, platform::AnalyticsParameters parameters) {
    const Connection connection = Connected();
    if (!connection.player || !connection.service) return;
    try {
        connection.player->CheckToday();
    } catch (const Saves::SaveError& error) {
        // The day's change stays in memory for the next write; an event reports nothing to the player.
        engine::Log::Warning(QString::fromStdString(error.what()), lcEngagement());
    }
    // The day is checked now, so this reads without writing.
    const Saves::PlayerData& player = connection.player->Get();
    parameters.insert(QStringLiteral("gamesStarted"), player.GamesStarted);
    parameters.insert(QStringLiteral("gamesFinished"), player.GamesFinished);
    connection.service->RecordEvent(name, parameters);
    connection.service->Flush();
}
