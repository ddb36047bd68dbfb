#pragma once

#include "engagement/analyticsmanager.h"
#include "platform/analyticsservice.h"
#include "saves/dailyprogresssave.h"
#include "saves/favouritessave.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"
#include "saves/recordssave.h"
#include "shell/screencontext.h"

#include <QLockFile>
#include <QString>

#include <memory>

namespace app {

// Held while the app runs, so that a second instance on the same data folder does not write too. A lock
// left by a process that died is taken over.
class DataFolderLock {
public:
    static inline const QString FILE_NAME = QStringLiteral("/tunefox.lock");

    explicit DataFolderLock(const QString& dataFolder);
    // False when another running instance holds the folder.
    bool IsHeld() const { return _held; }

private:
    QLockFile _lock;
    bool _held = false;
};

// The five save stores of one data folder, with the analytics sender and the service their events go to.
// Made once by main(), which hands them to the screens' context.
class Stores {
public:
    // `maxFileBytes`: the size above which a file is not read as a save; `analyticsUrl`: where usage events
    // are posted (empty: kept in the data folder only).
    Stores(const QString& dataFolder, qint64 maxFileBytes, const QUrl& analyticsUrl);
    ~Stores();
    Stores(const Stores&) = delete;
    Stores& operator=(const Stores&) = delete;

    // Reads the records, the day's progress, the player and the playlist cache, in that order (the
    // favourites are read at every request); the cache's file is read on a thread of its own, finished
    // where the cache is first used. The cache seeds itself on the first start. First removes what writes
    // killed midway left behind. Call it only while holding the folder's lock.
    void Load();

    const QString& DataFolder() const { return _dataFolder; }
    // The five, as the screens' context takes them.
    shell::ScreenContext::Stores All() {
        return {&records, &dailyProgress, &favourites, &player, &playlists};
    }

    // First: the stores send their events through it.
    AnalyticsManager analytics;
    Saves::RecordsSave records;
    Saves::DailyProgressSave dailyProgress;
    Saves::PlayerSave player;
    Saves::FavouritesSave favourites;
    Saves::PlaylistsSave playlists;

private:
    QString _dataFolder;
    std::unique_ptr<platform::AnalyticsService> _analytics;
};

}  // namespace app
