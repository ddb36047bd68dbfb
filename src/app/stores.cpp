#include "app/stores.h"

#include <QDir>

namespace app {

DataFolderLock::DataFolderLock(const QString& dataFolder) : _lock(dataFolder + FILE_NAME) {
    QDir().mkpath(dataFolder);
    // No age makes a lock stale: only a holder that is no longer running gives it up.
    _lock.setStaleLockTime(0);
    _held = _lock.tryLock(0);
}

Stores::Stores(const QString& dataFolder, qint64 maxFileBytes, const QUrl& analyticsUrl)
    : records(Saves::SaveHelper(dataFolder, nullptr, maxFileBytes)),
      dailyProgress(Saves::SaveHelper(dataFolder, nullptr, maxFileBytes)),
      player(Saves::SaveHelper(dataFolder, nullptr, maxFileBytes), analytics.Sender()),
      favourites(Saves::SaveHelper(dataFolder, nullptr, maxFileBytes), analytics.Sender()),
      playlists(Saves::SaveHelper(dataFolder, nullptr, maxFileBytes)),
      _dataFolder(dataFolder),
      _analytics(platform::CreateAnalyticsService(dataFolder, analyticsUrl)) {
    analytics.Connect(&player, _analytics.get());
}

Stores::~Stores() {
    // The service goes before the sender that points to it.
    analytics.Connect(nullptr, nullptr);
}

void Stores::Load() {
    // A cache write of an earlier load still going (a first start writes its seed while it reads) is no
    // killed write: it ends before the temporaries of killed writes go.
    playlists.Flush();
    Saves::SaveHelper(_dataFolder).RemoveStaleTemporaries();
    records.Load();
    dailyProgress.Load();
    player.Load();
    // The largest by far: read while the window is made, and waited for where the cache is first used.
    playlists.LoadInBackground();
}

}  // namespace app
