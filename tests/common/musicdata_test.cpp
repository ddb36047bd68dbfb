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
    EXPECT_EQ(MakeTrack(QString(), {QStringLiteral("Ana")}).ToString(), QStringLiteral(" - Ana"));
    EXPECT_EQ(MakeTrack(QStringLiteral("Skyline"), {QStringLiteral("Ana")}).Song(),
              QStringLiteral("Skyline"));
}

TEST(MusicDataPlaylist, Length_CountsHeldTracks_AndIsAbsentWithoutAList) {
    Playlist playlist;
    EXPECT_FALSE(playlist.length().has_value());
    playlist.tracks = QList<Track>{};
    EXPECT_EQ(playlist.length(), 0);
    playlist.tracks->append(MakeTrack(QStringLiteral("a"), {}));
    playlist.tracks->append(Track{});
    EXPECT_EQ(playlist.length(), 2);
}
