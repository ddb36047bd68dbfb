#pragma once

#include "engagement/analyticsmanager.h"
#include "platform/analyticsservice.h"
#include "saves/dailyprogresssave.h"
#include "saves/favouritessave.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"
#include "saves/recordssave.h"

#include <QString>

#include <memory>

namespace app {

// The five save stores of one data folder, with the analytics service their events go to. Made once by
// main(); the game manager reaches them from here.
class Stores {
public:
    explicit Stores(const QString& dataFolder);
    Stores(const Stores&) = delete;
    Stores& operator=(const Stores&) = delete;

    // Reads the records, the day's progress, the player and the playlist cache, in that order (the
    // favourites are read at every request). The cache seeds itself on the first start.
    void Load();

    const QString& DataFolder() const { return _dataFolder; }

    Saves::RecordsSave records;
    Saves::DailyProgressSave dailyProgress;
    Saves::PlayerSave player;
    Saves::FavouritesSave favourites;
    Saves::PlaylistsSave playlists;

private:
    QString _dataFolder;
    std::unique_ptr<platform::AnalyticsService> _analytics;
    // Last: it goes before the player and the service it points to.
    AnalyticsManager::Connection _analyticsConnection;
};

}  // namespace app
