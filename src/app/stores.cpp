#include "app/stores.h"

#include <QDir>

namespace app {

DataFolderLock::DataFolderLock(const QString& dataFolder) : _lock(dataFolder + FILE_NAME) {
    QDir().mkpath(dataFolder);
    // No age makes a lock stale: only a holder that is no longer running gives it up.
    _lock.setStaleLockTime(0);
    _held = _lock.tryLock(0);
}

Stores::Stores(const QString& dataFolder, qint64 maxFileBytes, const QUrl& analytics)
    : records(Saves::SaveHelper(dataFolder, nullptr, maxFileBytes)),
      dailyProgress(Saves::SaveHelper(dataFolder, nullptr, maxFileBytes)),
      player(Saves::SaveHelper(dataFolder, nullptr, maxFileBytes), AnalyticsManager::SendEvent),
      favourites(Saves::SaveHelper(dataFolder, nullptr, maxFileBytes), AnalyticsManager::SendEvent),
      playlists(Saves::SaveHelper(dataFolder, nullptr, maxFileBytes)),
      _dataFolder(dataFolder),
      _analytics(platform::CreateAnalyticsService(dataFolder, analytics)),
      _analyticsConnection(AnalyticsManager::Connect(player, *_analytics)) {}

void Stores::Load() {
    Saves::SaveHelper(_dataFolder).RemoveStaleTemporaries();
    records.Load();
    dailyProgress.Load();
    player.Load();
    playlists.Load();
}

}  // namespace app
