#pragma once

#include "saves/basesave.h"
#include "saves/playlistdata.h"

#include <functional>
#include <memory>
#include <optional>

namespace Saves {

namespace Format {
class Parser;
}

// The playlist cache in "/Playlists.json": whole playlists as last fetched, each with the day it was stored.
class PlaylistsSave : public BaseSave<PlaylistMap> {
public:
    inline static const QString FILENAME = QStringLiteral("/Playlists.json");
    // The app's built-in cache content, seeded into an empty cache.
    inline static const QString BUILT_IN_PLAYLISTS = QStringLiteral(":/Playlists");

    // `seedResource` is where the built-in playlists are looked for; the app may carry none there.
    explicit PlaylistsSave(SaveHelper helper, QString seedResource = BUILT_IN_PLAYLISTS);

    using BaseSave::Update;

    // Reads the file; an empty cache is seeded from the built-in playlists, when there are any, and written.
    // A playlist's tracks are kept as text and built when first read (MusicData::TrackList).
    void Load() override;
    qsizetype Count() const { return _record.Size(); }
    std::optional<PlaylistData> GetPlaylist(const QString& playlistId);
    // Stores the playlist under the id, stamped with today's day number, and writes.
    void Update(const QString& playlistId, MusicData::PlaylistPtr playlist);
    // Removes the entry if there is one; writes in any case.
    void Remove(const QString& playlistId);

    // A full cache takes tens of milliseconds to write, and a home list fetches many playlists in a frame:
    // with a scheduler, changes mark the cache and one write runs where the scheduler puts it (the end of
    // the frame), so that what is on disk after any frame is what writing every change would have left.
    // Without one, every change writes at once.
    using WriteScheduler = std::function<void(std::function<void()> write)>;
    void SetWriteScheduler(WriteScheduler scheduler) { _scheduler = std::move(scheduler); }
    // Writes a change still waiting for its write (at quit). Throws SaveError.
    void Flush();

private:
    void Seed();
    void Changed();

    QString _seedResource;
    WriteScheduler _scheduler;
    // A scheduled write finds the store gone rather than freed memory.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    bool _dirty = false;
    bool _scheduled = false;
    // Reads the file and builds the tracks kept from it.
    std::shared_ptr<Format::Parser> _parser;
};

}  // namespace Saves
