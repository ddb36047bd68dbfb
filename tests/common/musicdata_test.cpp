/*
 * Checks how tracks are written as text and how a playlist's track list behaves when it is absent,
 * owned or still waiting in a source. A list made from a source can be counted without building
 * it; the first read builds the tracks and lets the source go. The counting source below makes
 * each build visible, so the tests can tell a cheap answer from one that built the list.
 */
#include "common/musicdata.h"

#include <gtest/gtest.h>

using MusicData::Playlist;
using MusicData::Track;

namespace {
Track MakeTrack(const QString& name, const QStringList& artists) {
    Track track;
    track.name = name;
    track.artists = artists;
    return track;
}
}  // namespace

TEST(MusicDataTrack, Artists_JoinsEntriesWithCommaAndBlank) {
    // An entry is one unit even if it names two people, so the ampersand stays.
    EXPECT_EQ(MakeTrack(QStringLiteral("S"), {QStringLiteral("Ana & Ben")}).Artists(),
              QStringLiteral("Ana & Ben"));
    EXPECT_EQ(
        MakeTrack(QStringLiteral("S"), {QStringLiteral("Ana"), QStringLiteral("Ben"), QStringLiteral("Cy")})
            .Artists(),
        QStringLiteral("Ana, Ben, Cy"));
}

TEST(MusicDataTrack, ToString_IsNameDashArtists) {
    EXPECT_EQ(MakeTrack(QStringLiteral("Skyline"), {QStringLiteral("Ana")}).ToString(),
              QStringLiteral("Skyline - Ana"));
    EXPECT_EQ(MakeTrack(QStringLiteral("Skyline"), {QStringLiteral("Ana"), QStringLiteral("Ben")}).ToString(),
              QStringLiteral("Skyline - Ana, Ben"));
    // A missing name leaves the separator in place, so the text starts with a blank.
    EXPECT_EQ(MakeTrack(QString(), {QStringLiteral("Ana")}).ToString(), QStringLiteral(" - Ana"));
    EXPECT_EQ(MakeTrack(QStringLiteral("Skyline"), {QStringLiteral("Ana")}).Song(),
              QStringLiteral("Skyline"));
}

TEST(MusicDataPlaylist, Length_CountsHeldTracks_AndIsAbsentWithoutAList) {
    Playlist playlist;
    // No list and an empty list are different states: the first has no length, the second has
    // length 0.
    EXPECT_FALSE(playlist.length().has_value());
    playlist.tracks = QList<Track>{};
    EXPECT_EQ(playlist.length(), 0);
    playlist.tracks->append(MakeTrack(QStringLiteral("a"), {}));
    // A track with nothing filled in counts like any other.
    playlist.tracks->append(Track{});
    EXPECT_EQ(playlist.length(), 2);
}

namespace {
// Tracks from elsewhere that count how often they are built.
class CountingSource : public MusicData::TrackSource {
public:
    explicit CountingSource(QList<Track> tracks) : _tracks(std::move(tracks)) {}
    qsizetype Count() const override { return _tracks.size(); }
    QList<Track> Build() const override {
        ++builds;
        return _tracks;
    }
    // Mutable because Build is const and still has to count its calls.
    mutable int builds = 0;

private:
    QList<Track> _tracks;
};
}  // namespace

TEST(MusicDataTrackList, AListFromASource_IsCountedUnbuilt_BuiltOnceAtItsFirstRead_ThenOwned) {
    auto source = std::make_shared<CountingSource>(QList<Track>{
        MakeTrack(QStringLiteral("a"), {QStringLiteral("Ana")}), MakeTrack(QStringLiteral("b"), {})});
    Playlist playlist;
    playlist.tracks = MusicData::TrackList(source);
    // Reading through a const reference shows that even const access can trigger the build.
    const Playlist& shown = playlist;

    // Testing for presence and asking for the length are answered without the tracks.
    EXPECT_TRUE(shown.tracks);
    EXPECT_EQ(shown.length(), 2);
    EXPECT_EQ(source->builds, 0);

    // The first access to a track builds the list; the size on the next line comes from the same
    // build.
    EXPECT_EQ(shown.tracks->at(1).name, QStringLiteral("b"));
    EXPECT_EQ((*shown.tracks).size(), 2);
    EXPECT_EQ(source->builds, 1);
    EXPECT_EQ(shown.tracks.Source(), nullptr);

    // The append goes to the list now owned by the playlist, giving 2 + 1 = 3 tracks without
    // another build.
    playlist.tracks->append(Track{});
    EXPECT_EQ(playlist.length(), 3);
    EXPECT_EQ(source->builds, 1);
}

TEST(MusicDataTrackList, Comparison_OfListsFromOneSourceBuildsNothing_OtherwiseComparesTheTracks) {
    const QList<Track> tracks{MakeTrack(QStringLiteral("a"), {})};
    auto source = std::make_shared<CountingSource>(tracks);
    Playlist kept;
    kept.tracks = MusicData::TrackList(source);
    // Both playlists now refer to one source, which is enough to call them equal.
    Playlist copy = kept;
    EXPECT_EQ(kept, copy);
    EXPECT_EQ(source->builds, 0);

    Playlist built;
    built.tracks = tracks;
    // The other side has no source, so the tracks themselves are compared and kept has to build
    // its list.
    EXPECT_EQ(kept, built);
    EXPECT_EQ(source->builds, 1);
    // The copy still holds the source, and builds its own list when read.
    EXPECT_NE(copy.tracks.Source(), nullptr);

    built.tracks = QList<Track>{};
    EXPECT_NE(kept, built);
    // An absent list equals neither a filled one nor, by the lengths tested above, an empty one;
    // it matches only another absent list, as the last check shows.
    built.tracks = std::nullopt;
    EXPECT_NE(kept, built);
    EXPECT_FALSE(built.length().has_value());
    kept.tracks.reset();
    EXPECT_EQ(kept, built);
}

TEST(MusicDataTrackList, AssigningOrEmplacing_DropsTheSourceUnbuilt) {
    auto source = std::make_shared<CountingSource>(QList<Track>{Track{}});
    MusicData::TrackList list(source);
    // Emplacing starts from an empty list, so the size is 1 and not 2: the source's track is not
    // carried over.
    list.emplace().append(MakeTrack(QStringLiteral("new"), {}));
    EXPECT_EQ(list->size(), 1);
    EXPECT_EQ(list->first().name, QStringLiteral("new"));
    list = MusicData::TrackList(source);
    list = QList<Track>{};
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(source->builds, 0);
}
