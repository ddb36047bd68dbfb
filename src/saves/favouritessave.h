#pragma once

#include "saves/basesave.h"
#include "saves/eventsender.h"

#include <QStringList>

namespace Saves {

// The favourite playlists' ids in "/Favourites.json", oldest first. Read from the file at every Get().
class FavouritesSave : public BaseSave<QStringList> {
public:
    inline static const QString FILENAME = QStringLiteral("/Favourites.json");
    inline static const QString APPLE_MUSIC_PREFIX = QStringLiteral("pl.");

    explicit FavouritesSave(SaveHelper helper, EventSender sendEvent = {});

    using BaseSave::Update;

    // Reads the file, keeps only "pl." ids (each once) and returns the list; does not write.
    QStringList& Get() override;
    // Toggles the id in the list as the last Get() left it and writes; true when it is now a favourite.
    bool Update(const QString& playlistId);

private:
    EventSender _sendEvent;
};

}  // namespace Saves
