/*
 * Rereads and filters the list at Get(), and lets Update() toggle an id in memory, report it and
 * write the whole list. Get() or Load() has to come first, or the write replaces the file's ids.
 */
#include "saves/favouritessave.h"

#include <QSet>

namespace Saves {

FavouritesSave::FavouritesSave(SaveHelper helper, EventSender sendEvent)
    : BaseSave(std::move(helper), FILENAME), _sendEvent(std::move(sendEvent)) {}

QStringList& FavouritesSave::Get() {
    Load();
    QSet<QString> seen;
    _record.removeIf([&](const QString& id) {
        // The first of equal ids stays: pl.a, x, pl.b, pl.a becomes pl.a, pl.b.
        if (!id.startsWith(APPLE_MUSIC_PREFIX) || seen.contains(id)) return true;
        seen.insert(id);
        return false;
    });
    return _record;
}

bool FavouritesSave::Update(const QString& playlistId) {
    const platform::AnalyticsParameters parameters{{QStringLiteral("playlistId"), playlistId}};
    const bool added = !_record.contains(playlistId);
    if (added) {
        _record.append(playlistId);
    } else {
        _record.removeAll(playlistId);
    }
    if (_sendEvent)
        _sendEvent(added ? QStringLiteral("favouriteAdded") : QStringLiteral("favouriteRemoved"), parameters);
    Save();
    return added;
}

}  // namespace Saves
