/*
 * Checks the cache of playlists kept as one JSON file, from plain updates to writes on a worker
 * thread and a process killed while it writes. Without a scheduler a change is written at once.
 * With one, changes queue a single piece of work that writes later, either itself or on the
 * worker, and Flush finishes what is pending. PlaylistCacheWorker collects that work in frame and
 * plays the frame loop, while RecordingWriter holds, fails or records the writes. Expected bytes
 * come from a second cache that writes at once or from Format::Serialise.
 */
#include "logcapture.h"
#include "savetest.h"

#include "saves/playlistssave.h"
#include "saves/saveformat.h"

#include <QCoreApplication>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <random>
#include <thread>

using namespace Saves;

namespace {

// The list of tracks is empty and not null: the overload below appends through it, and the cache
// tells null from an empty list.
MusicData::PlaylistPtr Playlist(const QString& id, const QString& name) {
    auto playlist = std::make_shared<MusicData::Playlist>();
    playlist->id = id;
    playlist->name = name;
    playlist->tracks = QList<MusicData::Track>{};
    return playlist;
}

// Takes the id as the name and numbers the track ids from 0, so that another count of tracks gives
// another file. An int as the second argument selects this overload.
MusicData::PlaylistPtr Playlist(const QString& id, int tracks) {
    auto playlist = Playlist(id, id);
    for (int i = 0; i < tracks; ++i) {
        MusicData::Track track;
        track.id = QString::number(i);
        playlist->tracks->append(track);
    }
    return playlist;
}

// A seed that does not exist. A cache made with it stays empty when there is no file, so what it
// holds after Load came from the file.
const QString NO_SEED = QStringLiteral(":/no-such-resource");

}  // namespace

class PlaylistCache : public SaveTest {
protected:
    QString Seed(const QByteArray& content) {
        WriteFile(QStringLiteral("/seed.json"), content);
        return Path(QStringLiteral("/seed.json"));
    }
};

TEST_F(PlaylistCache, Update_OfACachedPlaylist_ReplacesItAndMovesItsDayToToday) {
    PlaylistsSave playlists(helper, NO_SEED);
    playlists.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), QStringLiteral("Old")));
    playlists.Update(QStringLiteral("pl.b"), Playlist(QStringLiteral("pl.b"), QStringLiteral("B")));
    SetToday(QDate(2025, 3, 9));

    // A replaced pl.a keeps its place before pl.b. PlaylistResponseExpiry holds the day of the
    // last store: DAY is 7 March, so 9 March gives DAY + 2, while pl.b keeps DAY.
    playlists.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), QStringLiteral("New")));

    EXPECT_EQ(playlists.Get().Keys(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));
    const auto entry = playlists.GetPlaylist(QStringLiteral("pl.a"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->PlaylistResponse->name, QStringLiteral("New"));
    EXPECT_EQ(entry->PlaylistResponseExpiry, DAY + 2);
    EXPECT_EQ(playlists.GetPlaylist(QStringLiteral("pl.b"))->PlaylistResponseExpiry, DAY);
    EXPECT_FALSE(playlists.GetPlaylist(QStringLiteral("pl.c")));
}

TEST_F(PlaylistCache, Remove_WritesTheFile_EvenWhenTheIdIsNotCached) {
    PlaylistsSave playlists(helper, NO_SEED);
    playlists.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), QStringLiteral("A")));
    // With the file gone, its return after the removal of an unknown id proves the write.
    QFile::remove(Path(PlaylistsSave::FILENAME));

    playlists.Remove(QStringLiteral("pl.zzz"));
    EXPECT_TRUE(ReadFile(PlaylistsSave::FILENAME).startsWith(R"({"pl.a":)"));
    playlists.Remove(QStringLiteral("pl.a"));
    EXPECT_EQ(ReadFile(PlaylistsSave::FILENAME), "{}");
}

TEST_F(PlaylistCache, EmptyCache_IsSeededWithTheBuiltInPlaylistsStampedToday_AndWrittenAtOnce) {
    // The days 1, 2 and 3 of the seed must give way to today's, and an entry whose playlist is
    // null still counts as an entry.
    const QString seed =
        Seed(R"({"pl.1":{"PlaylistResponse":{"id":"pl.1","tracks":[]},"PlaylistResponseExpiry":1.0},)"
             R"("pl.2":{"PlaylistResponse":{"id":"pl.2","tracks":[]},"PlaylistResponseExpiry":2.0},)"
             R"("pl.3":{"PlaylistResponse":null,"PlaylistResponseExpiry":3.0}})");
    PlaylistsSave playlists(helper, seed);
    playlists.Load();

    EXPECT_EQ(playlists.Get().Keys(),
              (QStringList{QStringLiteral("pl.1"), QStringLiteral("pl.2"), QStringLiteral("pl.3")}));
    for (const auto& [id, entry] : playlists.Get())
        EXPECT_EQ(entry.PlaylistResponseExpiry, DAY) << id.toStdString();
    PlaylistsSave reloaded(helper, NO_SEED);
    reloaded.Load();
    EXPECT_EQ(reloaded.Get().Size(), 3);
}

TEST_F(PlaylistCache, Seed_IsNotUsed_WhenTheCacheHoldsAnEntry) {
    PlaylistsSave first(helper, NO_SEED);
    first.Update(QStringLiteral("pl.mine"), Playlist(QStringLiteral("pl.mine"), QStringLiteral("Mine")));
    const QByteArray before = ReadFile(PlaylistsSave::FILENAME);

    PlaylistsSave playlists(helper,
                            Seed(R"({"pl.1":{"PlaylistResponse":null,"PlaylistResponseExpiry":1.0}})"));
    playlists.Load();
    EXPECT_EQ(playlists.Get().Keys(), QStringList{QStringLiteral("pl.mine")});
    EXPECT_EQ(ReadFile(PlaylistsSave::FILENAME), before);
}

TEST_F(PlaylistCache, SeedOfNull_WritesAnEmptyCache_AndNoSeedWritesNothing) {
    PlaylistsSave nullSeed(helper, Seed("null"));
    nullSeed.Load();
    EXPECT_TRUE(nullSeed.Get().IsEmpty());
    EXPECT_EQ(ReadFile(PlaylistsSave::FILENAME), "{}");

    // The file of the first cache must go, or the last check would find it.
    QFile::remove(Path(PlaylistsSave::FILENAME));
    PlaylistsSave noSeed(helper, NO_SEED);
    noSeed.Load();
    EXPECT_TRUE(noSeed.Get().IsEmpty());
    EXPECT_FALSE(Exists(PlaylistsSave::FILENAME));
}

TEST_F(PlaylistCache, BuiltInResource_IsCarriedByTheApp_AndIsAValidCache) {
    ASSERT_TRUE(QFile::exists(PlaylistsSave::BUILT_IN_PLAYLISTS));
    PlaylistsSave playlists(helper);
    playlists.Load();
    EXPECT_TRUE(Exists(PlaylistsSave::FILENAME));
    // NO_SEED makes the entries come from the file just written and not from the resource again.
    PlaylistsSave reloaded(helper, NO_SEED);
    reloaded.Load();
    EXPECT_EQ(reloaded.Get().Size(), playlists.Get().Size());
}

// The tracks of a loaded cache are built on first use: what the store writes and hands out is the same as
// if they had been built at once, for every odd form a track can take in the file.
TEST_F(PlaylistCache, DeferredTracks_WriteAndReadBackExactlyAsTracksBuiltAtOnce) {
    // The literal is broken before Ana because its A is a hex digit and would join the escape in
    // front of it. Among the odd forms are a repeated id, an unknown key, a null track and a
    // length of 99 that does not match the list.
    const QByteArray file =
        "{\"pl.a\":{\"PlaylistResponse\":{\"id\":\"pl.a\",\"name\":\"A\",\"tracks\":["
        "{\"name\":\"Sky \\\"live\\\"\\n\\u0001\\/\",\"artists\":[\"\xEF\xBB\xBF"
        "Ana\",null,\"S\xC3\xB8ren\"],"
        "\"extra\":5,\"id\":\"t1\",\"id\":\"t1b\"},"
        "null,"
        "{\"artists\":null,\"image\":\"\\u00e9\\ud83c\\udfb5\"},"
        "{}"
        "],\"length\":99},\"PlaylistResponseExpiry\":20150},"
        "\"pl.b\":{\"PlaylistResponse\":{\"id\":\"pl.b\",\"tracks\":null},\"PlaylistResponseExpiry\":20151}}";
    WriteFile(PlaylistsSave::FILENAME, file);
    PlaylistMap now;
    ASSERT_EQ(Format::Parse(file, now), Format::ParseResult::Parsed);

    PlaylistsSave deferred(helper, NO_SEED);
    deferred.Load();
    // Saved before anything here has touched a track, so the tracks are written from their unbuilt
    // form. The save further down repeats this after they were used.
    deferred.Save();
    EXPECT_EQ(ReadFile(PlaylistsSave::FILENAME), Format::Serialise(now));

    const auto a = deferred.GetPlaylist(QStringLiteral("pl.a"));
    ASSERT_TRUE(a && a->PlaylistResponse && a->PlaylistResponse->tracks);
    EXPECT_EQ(*a->PlaylistResponse, *now.Find(QStringLiteral("pl.a"))->PlaylistResponse);
    // Four entries in the file, one of them null, give three tracks.
    EXPECT_EQ(a->PlaylistResponse->tracks->size(), 3);
    EXPECT_EQ(a->PlaylistResponse->tracks->first().artists->first(), QStringLiteral("\uFEFFAna"));
    EXPECT_FALSE(deferred.GetPlaylist(QStringLiteral("pl.b"))->PlaylistResponse->tracks);
    deferred.Save();
    EXPECT_EQ(ReadFile(PlaylistsSave::FILENAME), Format::Serialise(now));

    // A track of the wrong type makes the file unreadable, deferred or not.
    WriteFile(PlaylistsSave::FILENAME,
              R"({"pl.a":{"PlaylistResponse":{"tracks":[{"name":5}]},"PlaylistResponseExpiry":1}})");
    PlaylistsSave damaged(helper, NO_SEED);
    damaged.Load();
    EXPECT_TRUE(damaged.Get().IsEmpty());
}

TEST_F(PlaylistCache, APlaylistPutInPlaceOfADeferredOne_KeepsItsOwnTracks) {
    PlaylistsSave first(helper, NO_SEED);
    first.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), 3));
    PlaylistsSave loaded(helper, NO_SEED);
    loaded.Load();
    // The loaded pl.a still has its three tracks unbuilt. The single track of the new playlist
    // must be written, not what was read for the old one.
    loaded.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), 1));
    PlaylistsSave reread(helper, NO_SEED);
    reread.Load();
    EXPECT_EQ(reread.GetPlaylist(QStringLiteral("pl.a"))->PlaylistResponse->tracks->size(), 1);
}

// With a scheduler, changes wait for one write; the file then holds what writing each change would have.
TEST_F(PlaylistCache, ScheduledWrites_CoalesceTheChangesOfAFrameIntoOneWrite) {
    // Holds the writes until the test runs them. It is declared before the cache, so that it
    // outlives the scheduler that refers to it.
    std::vector<std::function<void()>> queued;
    PlaylistsSave playlists(helper, NO_SEED);
    playlists.SetWriteScheduler([&](std::function<void()> write) { queued.push_back(std::move(write)); });
    playlists.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), 2));
    playlists.Update(QStringLiteral("pl.b"), Playlist(QStringLiteral("pl.b"), 1));
    playlists.Remove(QStringLiteral("pl.a"));
    EXPECT_EQ(queued.size(), 1u);
    EXPECT_FALSE(Exists(PlaylistsSave::FILENAME));

    // Makes the same three changes in another directory with no scheduler, so its file is what
    // separate writes leave.
    PlaylistsSave writeThrough(SaveHelper(Path(QStringLiteral("/other"))), NO_SEED);
    writeThrough.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), 2));
    writeThrough.Update(QStringLiteral("pl.b"), Playlist(QStringLiteral("pl.b"), 1));
    writeThrough.Remove(QStringLiteral("pl.a"));

    // Once the write has run, the next change queues new work. The work already run stays in the
    // vector, hence the 2 below.
    queued.front()();
    EXPECT_EQ(ReadFile(PlaylistsSave::FILENAME),
              ReadFile(QStringLiteral("/other") + PlaylistsSave::FILENAME));
    playlists.Update(QStringLiteral("pl.c"), Playlist(QStringLiteral("pl.c"), 1));
    EXPECT_EQ(queued.size(), 2u);
    playlists.Flush();  // at quit
    PlaylistsSave reread(helper, NO_SEED);
    reread.Load();
    EXPECT_EQ(reread.Count(), 2);
}

namespace {

// The atomic writer, recording each write and the thread it ran on. Held, a write waits until released (or
// for five seconds, so that a write on the caller's thread fails the test rather than hanging it); failing,
// it throws as a full disk does.
class RecordingWriter : public AtomicFileWriter {
public:
    // Counts the write before it waits, so that WaitForWrites also sees a held one. The lock is
    // dropped for the real write, so that the test can take it meanwhile. A write that throws is
    // in threads but not in written.
    void Write(const QString& path, const QByteArray& content) override {
        std::unique_lock lock(_mutex);
        threads.push_back(std::this_thread::get_id());
        ++_begun;
        _changed.notify_all();
        _changed.wait_for(lock, std::chrono::seconds(5), [this] { return !_held; });
        if (failing) throw SaveError("Could not write " + path.toStdString() + ": No space left on device");
        lock.unlock();
        AtomicFileWriter::Write(path, content);
        lock.lock();
        written.push_back(content);
    }

    void Hold() {
        const std::lock_guard lock(_mutex);
        _held = true;
    }
    // Notifies after the lock is dropped, so that the woken writer need not wait for it.
    void Release() {
        {
            const std::lock_guard lock(_mutex);
            _held = false;
        }
        _changed.notify_all();
    }
    // Waits until this many writes in total have started since the writer was made, be they
    // finished, held or failed. It returns after five seconds even if they have not.
    void WaitForWrites(int begun) {
        std::unique_lock lock(_mutex);
        _changed.wait_for(lock, std::chrono::seconds(5), [&] { return _begun >= begun; });
    }
    // Read by the test while no write runs.
    std::vector<std::thread::id> threads;
    std::vector<QByteArray> written;
    bool failing = false;

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _held = false;
    int _begun = 0;
};

}  // namespace

// A cache written on its worker: the caller goes on while a write runs, writes come one after another in
// order, a change waiting behind a write is replaced by the next one, and a flush waits for the last.
class PlaylistCacheWorker : public PlaylistCache {
protected:
    PlaylistCacheWorker() {
        // The writing goes to the worker, but the scheduler is called on the test's thread. frame
        // has no lock and relies on that.
        playlists.SetWriteScheduler([this](std::function<void()> work) { frame.push_back(std::move(work)); },
                                    PlaylistsSave::WriteThread::Worker);
    }
    // The work the scheduler took, run as the frame loop runs it at the end of a frame.
    void EndFrame() {
        // Empties frame before running anything, so work queued meanwhile waits for the next
        // frame, and a piece that throws is not run again.
        for (auto& work : std::exchange(frame, {})) work();
    }
    // Qt's events, for the worker's reports, until the scheduler takes work.
    void AwaitWork() {
        // 500 rounds of 10 ms make five seconds at most, after which frame may still be empty.
        for (int i = 0; i < 500 && frame.empty(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Gives the bytes that the changes leave when each is written at once. The cache is not loaded
    // and starts empty, so the file of an earlier call plays no part.
    QByteArray WrittenThrough(const std::function<void(PlaylistsSave&)>& changes) {
        PlaylistsSave other(SaveHelper(Path(QStringLiteral("/other"))), NO_SEED);
        changes(other);
        return ReadFile(QStringLiteral("/other") + PlaylistsSave::FILENAME);
    }

    // The order of these members matters: playlists is made from writer and its scheduler fills
    // frame, so it comes last and is destroyed first.
    std::shared_ptr<RecordingWriter> writer = std::make_shared<RecordingWriter>();
    std::vector<std::function<void()>> frame;
    PlaylistsSave playlists{SaveHelper(_dir.path(), writer), NO_SEED};
};

TEST_F(PlaylistCacheWorker,
       WritesRunOffTheCallersThread_InOrder_TheLatestWaitingOneWins_FlushWaitsForTheLast) {
    writer->Hold();
    playlists.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), 2));
    EndFrame();
    // The first write must have begun before more follow. Still waiting, it would be replaced by
    // the next one, and written would come out one short.
    writer->WaitForWrites(1);
    playlists.Update(QStringLiteral("pl.b"), Playlist(QStringLiteral("pl.b"), 1));
    EndFrame();
    // The write of pl.a and pl.b still waits behind the held one. The state of this frame, pl.b
    // and pl.c, takes its place, so two writes run where three were handed over.
    playlists.Remove(QStringLiteral("pl.a"));
    playlists.Update(QStringLiteral("pl.c"), Playlist(QStringLiteral("pl.c"), 3));
    EndFrame();
    EXPECT_FALSE(Exists(PlaylistsSave::FILENAME));
    writer->Release();
    playlists.Flush();

    ASSERT_EQ(writer->written.size(), 2u);
    EXPECT_EQ(writer->written[0], WrittenThrough([](PlaylistsSave& other) {
                  other.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), 2));
              }));
    const QByteArray last = WrittenThrough([](PlaylistsSave& other) {
        other.Update(QStringLiteral("pl.b"), Playlist(QStringLiteral("pl.b"), 1));
        other.Update(QStringLiteral("pl.c"), Playlist(QStringLiteral("pl.c"), 3));
    });
    EXPECT_EQ(writer->written[1], last);
    EXPECT_EQ(ReadFile(PlaylistsSave::FILENAME), last);
    for (const std::thread::id thread : writer->threads) EXPECT_NE(thread, std::this_thread::get_id());

    // Writes that come straight after a write keep their order too.
    playlists.Update(QStringLiteral("pl.d"), Playlist(QStringLiteral("pl.d"), 1));
    EndFrame();
    // Two writes before, one from the frame and one from Save make four, so Save returns once the
    // worker's earlier write and its own are done.
    playlists.Save();
    EXPECT_EQ(writer->written.size(), 4u);
    PlaylistsSave reread(helper, NO_SEED);
    reread.Load();
    EXPECT_EQ(reread.Get().Keys(),
              (QStringList{QStringLiteral("pl.b"), QStringLiteral("pl.c"), QStringLiteral("pl.d")}));
}

TEST_F(PlaylistCacheWorker, AFailedWrite_ReachesTheSchedulersThread_AndIsWrittenAgainAtTheFlush) {
    writer->failing = true;
    playlists.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), 2));
    EndFrame();
    // The failure comes back from the worker as new work for the scheduler, and running that work
    // throws the error on this thread.
    AwaitWork();
    ASSERT_EQ(frame.size(), 1u);
    try {
        EndFrame();
        FAIL() << "the failure did not reach the scheduler";
    } catch (const SaveError& error) {
        EXPECT_NE(std::string(error.what()).find("No space left"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(Exists(PlaylistsSave::FILENAME));

    writer->failing = false;
    // The change is not made again here: after the failure it is still pending, and Flush writes
    // it.
    playlists.Flush();
    PlaylistsSave reread(helper, NO_SEED);
    reread.Load();
    EXPECT_EQ(reread.Get().Keys(), QStringList{QStringLiteral("pl.a")});

    // At the flush a write that failed is tried again, whether or not its failure was reported yet.
    writer->failing = true;
    playlists.Update(QStringLiteral("pl.b"), Playlist(QStringLiteral("pl.b"), 1));
    EndFrame();
    // The writer still fails when the flush tries again, so the error comes straight from Flush.
    // The change stays pending for the next one.
    EXPECT_THROW(playlists.Flush(), SaveError);
    writer->failing = false;
    playlists.Flush();
    reread.Load();
    EXPECT_EQ(reread.Get().Keys(), (QStringList{QStringLiteral("pl.a"), QStringLiteral("pl.b")}));
}

// What the home list does at start: every playlist the cache answered is stored again. Unchanged on the day
// it was stored, that writes nothing and builds no tracks; a day later it writes the day; a playlist
// changed in place is written however it is handed back.
TEST_F(PlaylistCacheWorker, StoringWhatTheCacheHolds_WritesOnlyWhatChanges_AndBuildsNoTracks) {
    // The setup goes through helper and not through writer, so written counts just the writes of
    // playlists. The second cache loads first, to keep pl.a beside its pl.b.
    PlaylistsSave(helper, NO_SEED).Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), 3));
    {
        PlaylistsSave first(helper, NO_SEED);
        first.Load();
        first.Update(QStringLiteral("pl.b"), Playlist(QStringLiteral("pl.b"), 2));
    }
    playlists.Load();
    // Hands each playlist back as the pointer the cache gave out. The flush lets the worker
    // finish, so that written can be counted.
    auto storeAgain = [&] {
        for (const QString& id : playlists.Get().Keys())
            playlists.Update(id, playlists.GetPlaylist(id)->PlaylistResponse);
        EndFrame();
        playlists.Flush();
    };

    storeAgain();
    EXPECT_TRUE(writer->written.empty());
    // Source is not null while the tracks are still unbuilt, so storing the playlist again has not
    // built them.
    for (const auto& [id, entry] : playlists.Get())
        EXPECT_NE(entry.PlaylistResponse->tracks.Source(), nullptr);

    // The new day is DAY + 1, 20155. No 20154 may remain, so both entries were stamped again, and
    // in one write.
    SetToday(QDate(2025, 3, 8));
    storeAgain();
    ASSERT_EQ(writer->written.size(), 1u);
    EXPECT_TRUE(writer->written[0].contains(R"("PlaylistResponseExpiry":20155.0)"));
    EXPECT_FALSE(writer->written[0].contains(R"("PlaylistResponseExpiry":20154.0)"));

    // Changed through the pointer the cache holds. The store hands back the same object, so
    // comparing pointers would miss the change.
    playlists.GetPlaylist(QStringLiteral("pl.b"))->PlaylistResponse->name = QStringLiteral("Renamed");
    storeAgain();
    ASSERT_EQ(writer->written.size(), 2u);
    EXPECT_TRUE(writer->written[1].contains(R"("name":"Renamed")"));
    playlists.GetPlaylist(QStringLiteral("pl.b"))->PlaylistResponse->tracks->removeLast();
    storeAgain();
    ASSERT_EQ(writer->written.size(), 3u);
    EXPECT_TRUE(writer->written[2].contains(R"("length":1})"));
}

// A process killed while its cache is written on the worker, at any moment, leaves a whole earlier or later
// file behind, never a torn one.
TEST_F(PlaylistCacheWorker, KilledAtRandomMomentsWhileTheWorkerWrites_LeavesAWholeFile) {
    // Names of 200 characters bring the two texts above 1.2 and 1.8 million bytes, so that a kill
    // has time to fall inside a write.
    auto version = [](int tracks) {
        auto playlist = Playlist(QStringLiteral("pl.big"), tracks);
        for (MusicData::Track& track : *playlist->tracks) track.name = QString(200, QLatin1Char('n'));
        return playlist;
    };
    const auto first = version(6000);
    const auto second = version(9000);
    auto text = [](const MusicData::PlaylistPtr& playlist) {
        PlaylistMap map;
        // Stamped with DAY as the child's updates are, or the comparison with the file would fail.
        map.Insert(QStringLiteral("pl.big"), PlaylistData{playlist, DAY});
        return Format::Serialise(map);
    };
    const QByteArray firstText = text(first);
    const QByteArray secondText = text(second);
    // Puts a whole file in place before the first kill, for a child that dies before its first
    // write is done.
    PlaylistsSave(helper, NO_SEED).Update(QStringLiteral("pl.big"), first);

    // The fixed start value gives the same series of delays at each run, between 0 and 40 ms.
    std::mt19937 random(20250307);
    std::uniform_int_distribution<int> delayMicroseconds(0, 40000);
    for (int round = 0; round < 30; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // fork carries over only the calling thread, so the child makes its own cache and worker
        // instead of using the fixture's.
        if (child == 0) {
            // The frames of a running app: a change each, its write given to the worker at the frame's end.
            PlaylistsSave cache(SaveHelper(_dir.path()), NO_SEED);
            std::vector<std::function<void()>> work;
            cache.SetWriteScheduler([&](std::function<void()> write) { work.push_back(std::move(write)); },
                                    PlaylistsSave::WriteThread::Worker);
            // The loop ends only with the kill, so the child never returns into the test.
            for (int i = 0;; ++i) {
                cache.Update(QStringLiteral("pl.big"), i % 2 == 0 ? second : first);
                for (auto& write : std::exchange(work, {})) write();
                usleep(500);
            }
        }
        usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so that it cannot write while the file is read and does
        // not stay behind as a zombie.
        waitpid(child, &status, 0);

        const QByteArray content = ReadFile(PlaylistsSave::FILENAME);
        ASSERT_TRUE(content == firstText || content == secondText)
            << "torn file of " << content.size() << " bytes";
        // A killed write can leave another file beside the cache. Removed here, such files do not
        // pile up over the 30 rounds.
        for (const QString& name : Files()) {
            if (name != QStringLiteral("Playlists.json")) QFile::remove(Path(QLatin1Char('/') + name));
        }
    }
}

// A cache read in the background is, for whatever uses it first, the cache Load leaves: read whole, seeded
// when empty, and its reading's warning given on the thread that uses it.
TEST_F(PlaylistCache, LoadInBackground_IsFinishedByWhateverUsesTheCacheFirst) {
    const QStringList both = {QStringLiteral("pl.a"), QStringLiteral("pl.b")};
    // use is the first call after LoadInBackground, and keysAfter is what the file holds after
    // that call and a save.
    struct Case {
        const char* name;
        std::function<void(PlaylistsSave&)> use;
        QStringList keysAfter;
    };
    const Case cases[] = {
        {"Get", [](PlaylistsSave& cache) { EXPECT_EQ(cache.Get().Size(), 2); }, both},
        {"Count", [](PlaylistsSave& cache) { EXPECT_EQ(cache.Count(), 2); }, both},
        {"GetPlaylist",
         [](PlaylistsSave& cache) {
             EXPECT_EQ(cache.GetPlaylist(QStringLiteral("pl.b"))->PlaylistResponse->length(), 1);
         },
         both},
        {"Update",
         [](PlaylistsSave& cache) {
             cache.Update(QStringLiteral("pl.c"), Playlist(QStringLiteral("pl.c"), 1));
         },
         {QStringLiteral("pl.a"), QStringLiteral("pl.b"), QStringLiteral("pl.c")}},
        {"Remove",
         [](PlaylistsSave& cache) { cache.Remove(QStringLiteral("pl.a")); },
         {QStringLiteral("pl.b")}},
        {"Save", [](PlaylistsSave& cache) { cache.Save(); }, both},
        {"Flush", [](PlaylistsSave& cache) { cache.Flush(); }, both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Not loaded, so it starts empty and overwrites what the case before left: each case
            // begins with pl.a and pl.b.
            PlaylistsSave first(helper, NO_SEED);
            first.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), 2));
            first.Update(QStringLiteral("pl.b"), Playlist(QStringLiteral("pl.b"), 1));
        }
        PlaylistsSave cache(helper, NO_SEED);
        cache.LoadInBackground();
        c.use(cache);
        // Shows what the cache holds after a case that only reads: had it not taken in the file,
        // too little would be written here.
        cache.Save();
        PlaylistsSave reread(helper, NO_SEED);
        reread.Load();
        EXPECT_EQ(reread.Get().Keys(), c.keysAfter);
    }

    QFile::remove(Path(PlaylistsSave::FILENAME));
    // The first use must seed as well. The file is gone, so pl.1 comes from the seed, with today's
    // day in place of 1, and is written.
    PlaylistsSave seeded(helper, Seed(R"({"pl.1":{"PlaylistResponse":null,"PlaylistResponseExpiry":1.0}})"));
    seeded.LoadInBackground();
    EXPECT_EQ(seeded.GetPlaylist(QStringLiteral("pl.1"))->PlaylistResponseExpiry, DAY);
    EXPECT_TRUE(Exists(PlaylistsSave::FILENAME));

    QFile::remove(Path(PlaylistsSave::FILENAME));
    // A named pipe in the file's place is not read as a cache: the load gives a warning and leaves
    // the cache empty.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(PlaylistsSave::FILENAME)).constData(), 0600), 0);
    // Starts before the load, so that a warning given during the background read would be counted
    // too.
    testsupport::LogCapture capture;
    PlaylistsSave fromAPipe(helper, NO_SEED);
    fromAPipe.LoadInBackground();
    EXPECT_EQ(fromAPipe.Count(), 0);
    EXPECT_EQ(capture.Count(testsupport::LogLevel::Warning), 1);
}
