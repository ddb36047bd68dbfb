#pragma once

#include "saves/basesave.h"
#include "saves/playlistdata.h"

#include <QObject>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Saves {

class BackgroundWriter;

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
    ~PlaylistsSave() override;

    using BaseSave::Update;

    // Reads the file; an empty cache is seeded from the built-in playlists, when there are any, and written.
    // A playlist's tracks are kept as text and built when first read (MusicData::TrackList).
    void Load() override;
    // Load, with the file read on a thread of its own while the caller goes on: the start reads a full
    // cache while the window is made. Whatever uses the cache first waits for it and finishes the load
    // there, so that every other operation sees the cache as Load leaves it.
    void LoadInBackground();
    PlaylistMap& Get() override;
    qsizetype Count();
    std::optional<PlaylistData> GetPlaylist(const QString& playlistId);
    // Stores the playlist under the id, stamped with today's day number, and writes.
    void Update(const QString& playlistId, MusicData::PlaylistPtr playlist);
    // Removes the entry if there is one; writes in any case.
    void Remove(const QString& playlistId);
    // Both come after the writes in progress. Throw SaveError.
    void Save() override;
    void Delete() override;

    // A full cache takes tens of milliseconds to write, and a home list fetches many playlists in a frame:
    // with a scheduler, changes mark the cache and one write runs where the scheduler puts it (the end of
    // the frame), so that what is on disk after any frame is what writing every change would have left. A
    // frame whose changes leave the cache as it was last written writes nothing. Without a scheduler,
    // every change writes at once.
    using WriteScheduler = std::function<void(std::function<void()> work)>;
    // Where a scheduled write runs: where the scheduler runs it, or on a thread of the cache's own, which
    // writes what the cache held at the end of the frame while the frames go on. Its failures reach the
    // scheduler (thrown where it runs the work) through the thread that set it, which must run Qt's
    // events; the change is written again with the next change or flush.
    enum class WriteThread { Scheduler, Worker };
    void SetWriteScheduler(WriteScheduler scheduler, WriteThread thread = WriteThread::Scheduler);
    // Waits for the writes in progress, and writes a change still waiting for its write or whose write
    // failed (at quit). Throws SaveError.
    void Flush();

private:
    // What a load gives: the cache (from the file, or the seed), whether that is what the file holds, the
    // lines to log, and a failed write of the seed. Made on any thread; the caller's thread takes it over.
    struct Loading {
        PlaylistMap record;
        bool written = false;
        std::vector<std::pair<QtMsgType, QString>> lines;
        std::exception_ptr error;
    };
    // `trim`: give back the parser's room for the whole file once read (a start's one load).
    Loading Read(bool trim) const;
    void Seed(Loading& loading) const;
    void Loaded(Loading loading);
    void FinishLoading();
    void Changed();
    // The scheduled write.
    void WriteChanges();
    // What the cache holds now, taken as written, when there are changes that leave it otherwise than
    // it was last written.
    std::optional<PlaylistMap> TakeChanges();
    // Here and now; a failure leaves the change to be written again.
    void WriteNow(const PlaylistMap& content);
    void Failed(std::exception_ptr error);
    // The cache's entries with playlists of their own, sharing all their data with the cache's (Qt's
    // shared data and the kept track text), so that a write on another thread reads what no change touches.
    PlaylistMap Snapshot() const;
    void WaitForWrites();

    QString _seedResource;
    WriteScheduler _scheduler;
    WriteThread _thread = WriteThread::Scheduler;
    // A scheduled write finds the store gone rather than freed memory.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    bool _dirty = false;
    bool _scheduled = false;
    // What the file holds as far as the store knows: what was read or last given to a write.
    std::optional<PlaylistMap> _written;
    // Reads the file and builds the tracks kept from it.
    std::shared_ptr<Format::Parser> _parser;
    // Room a parser keeps after a load in the background: a few track lists' worth.
    static constexpr std::size_t KEPT_PARSER_BYTES = 1024 * 1024;
    std::future<Loading> _loading;
    // Lives on the thread that set the scheduler: the writer's failures are delivered there.
    std::unique_ptr<QObject> _reports;
    // Last: destroyed first, so that no write runs or reports while the rest goes.
    std::unique_ptr<BackgroundWriter> _writer;
};

}  // namespace Saves
