#include "app/stores.h"

#include <QDir>

namespace app {

DataFolderLock::DataFolderLock(const QString& dataFolder) : _lock(dataFolder + FILE_NAME) {
    QDir().mkpath(dataFolder);
    // No age makes a lock stale: only a holder that is no longer running gives it up.
    _lock.setStaleLockTime(0);
    _held = _lock.tryLock(0);
}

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
    Saves::SaveHelper(_dataFolder).RemoveStaleTemporaries();
    records.Load();
    dailyProgress.Load();
    player.Load();
    playlists.Load();
}

}  // namespace app
