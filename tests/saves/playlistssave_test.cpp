#include "savetest.h"

#include "saves/playlistssave.h"

using namespace Saves;

namespace {

MusicData::PlaylistPtr Playlist(const QString& id, const QString& name) {
    auto playlist = std::make_shared<MusicData::Playlist>();
    playlist->id = id;
    playlist->name = name;
    playlist->tracks = QList<MusicData::Track>{};
    return playlist;
}

MusicData::PlaylistPtr Playlist(const QString& id, int tracks) {
    auto playlist = Playlist(id, id);
    for (int i = 0; i < tracks; ++i) {
        MusicData::Track track;
        track.id = QString::number(i);
        playlist->tracks->append(track);
    }
    return playlist;
}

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
    QFile::remove(Path(PlaylistsSave::FILENAME));

    playlists.Remove(QStringLiteral("pl.zzz"));
    EXPECT_TRUE(ReadFile(PlaylistsSave::FILENAME).startsWith(R"({"pl.a":)"));
    playlists.Remove(QStringLiteral("pl.a"));
    EXPECT_EQ(ReadFile(PlaylistsSave::FILENAME), "{}");
}

TEST_F(PlaylistCache, EmptyCache_IsSeededWithTheBuiltInPlaylistsStampedToday_AndWrittenAtOnce) {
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
    PlaylistsSave reloaded(helper, NO_SEED);
    reloaded.Load();
    EXPECT_EQ(reloaded.Get().Size(), playlists.Get().Size());
}

// The tracks of a loaded cache are built on first use: what the store writes and hands out is the same as
// if they had been built at once, for every odd form a track can take in the file.
TEST_F(PlaylistCache, DeferredTracks_WriteAndReadBackExactlyAsTracksBuiltAtOnce) {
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
    deferred.Save();
    EXPECT_EQ(ReadFile(PlaylistsSave::FILENAME), Format::Serialise(now));

    const auto a = deferred.GetPlaylist(QStringLiteral("pl.a"));
    ASSERT_TRUE(a && a->PlaylistResponse && a->PlaylistResponse->tracks);
    EXPECT_EQ(*a->PlaylistResponse, *now.Find(QStringLiteral("pl.a"))->PlaylistResponse);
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
    loaded.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), 1));
    PlaylistsSave reread(helper, NO_SEED);
    reread.Load();
    EXPECT_EQ(reread.GetPlaylist(QStringLiteral("pl.a"))->PlaylistResponse->tracks->size(), 1);
}

// With a scheduler, changes wait for one write; the file then holds what writing each change would have.
TEST_F(PlaylistCache, ScheduledWrites_CoalesceTheChangesOfAFrameIntoOneWrite) {
    std::vector<std::function<void()>> queued;
    PlaylistsSave playlists(helper, NO_SEED);
    playlists.SetWriteScheduler([&](std::function<void()> write) { queued.push_back(std::move(write)); });
    playlists.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), 2));
    playlists.Update(QStringLiteral("pl.b"), Playlist(QStringLiteral("pl.b"), 1));
    playlists.Remove(QStringLiteral("pl.a"));
    EXPECT_EQ(queued.size(), 1u);
    EXPECT_FALSE(Exists(PlaylistsSave::FILENAME));

    PlaylistsSave writeThrough(SaveHelper(Path(QStringLiteral("/other"))), NO_SEED);
    writeThrough.Update(QStringLiteral("pl.a"), Playlist(QStringLiteral("pl.a"), 2));
    writeThrough.Update(QStringLiteral("pl.b"), Playlist(QStringLiteral("pl.b"), 1));
    writeThrough.Remove(QStringLiteral("pl.a"));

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
