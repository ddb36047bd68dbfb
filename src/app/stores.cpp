#include "app/stores.h"

namespace app {

Stores::Stores(const QString& dataFolder)
    : records(Saves::SaveHelper(dataFolder)),
      dailyProgress(Saves::SaveHelper(dataFolder)),
      player(Saves::SaveHelper(dataFolder), AnalyticsManager::SendEvent),
      favourites(Saves::SaveHelper(dataFolder), AnalyticsManager::SendEvent),
      playlists(Saves::SaveHelper(dataFolder)),
      _dataFolder(dataFolder),
      _analytics(platform::CreateAnalyticsService(dataFolder, platform::AnalyticsCollectorFromEnvironment())),
      _analyticsConnection(AnalyticsManager::Connect(player, *_analytics)) {}

void Stores::Load() {
    records.Load();
    dailyProgress.Load();
    player.Load();
    playlists.Load();
}

}  // namespace app
