#include "engagement/analyticsmanager.h"

#include "engine/log.h"
#include "saves/playersave.h"

#include <utility>

namespace {

struct Connected {
    Saves::PlayerSave* player = nullptr;
    platform::AnalyticsService* service = nullptr;
    // Which Connection owns this; a replaced one must not disconnect its successor.
    std::uint64_t id = 0;
};

Connected& Current() {
    static Connected connected;
    return connected;
}

}  // namespace

AnalyticsManager::Connection::Connection(Connection&& other) noexcept : _id(std::exchange(other._id, 0)) {}

AnalyticsManager::Connection& AnalyticsManager::Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        Release();
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

AnalyticsManager::Connection::~Connection() {
    Release();
}

void AnalyticsManager::Connection::Release() {
    if (_id != 0 && Current().id == _id) Current() = {};
    _id = 0;
}

AnalyticsManager::Connection AnalyticsManager::Connect(Saves::PlayerSave& player,
                                                       platform::AnalyticsService& service) {
    static std::uint64_t lastId = 0;
    Current() = {&player, &service, ++lastId};
    return Connection(lastId);
}

void AnalyticsManager::SendEvent(const QString& name, platform::AnalyticsParameters parameters) {
    const Connected connection = Current();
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
