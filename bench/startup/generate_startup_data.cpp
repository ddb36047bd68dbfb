// Writes the saves a measured start reads into a data folder: a full playlist cache (50 playlists of 500
// tracks, stored today so that nothing is fetched again) holding every playlist of the home configuration,
// and a player who has seen how to play, so that the window opens on the home list. Artwork and previews
// point at MEDIA_BASE_URL (the local catalogue server), so that real pictures load.
#include "app/homeconfig.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cstdio>
#include <exception>
#include <functional>

namespace {

constexpr int PLAYLISTS = 50;
constexpr int TRACKS = 500;
// Tracks of one album share its artwork, as on a real playlist.
constexpr int TRACKS_PER_ALBUM = 6;

const std::array ADJECTIVES = {
    QStringLiteral("Golden"),  QStringLiteral("Midnight"), QStringLiteral("Electric"),
    QStringLiteral("Quiet"),   QStringLiteral("Broken"),   QStringLiteral("Velvet"),
    QStringLiteral("Wild"),    QStringLiteral("Neon"),     QStringLiteral("Lonely"),
    QStringLiteral("Crimson"), QStringLiteral("Sweet"),    QStringLiteral("Frozen"),
    QStringLiteral("Dorada"),  QStringLiteral("Éternel"),  QStringLiteral("Hollow"),
    QStringLiteral("Slow"),    QStringLiteral("Bright"),   QStringLiteral("Paper"),
    QStringLiteral("Silver"),  QStringLiteral("Última"),
};
const std::array NOUNS = {
    QStringLiteral("Heart"),   QStringLiteral("River"),   QStringLiteral("Summer"),
    QStringLiteral("Lights"),  QStringLiteral("Highway"), QStringLiteral("Dreams"),
    QStringLiteral("Garden"),  QStringLiteral("Shadows"), QStringLiteral("Morning"),
    QStringLiteral("Fire"),    QStringLiteral("Ocean"),   QStringLiteral("Season"),
    QStringLiteral("Canción"), QStringLiteral("Avenue"),  QStringLiteral("Stranger"),
    QStringLiteral("Rain"),    QStringLiteral("Skyline"), QStringLiteral("Waltz"),
    QStringLiteral("Café"),    QStringLiteral("Thunder"),
};
const std::array FIRST_NAMES = {
    QStringLiteral("Maya"),  QStringLiteral("Jonas"),  QStringLiteral("Léa"),    QStringLiteral("Tomás"),
    QStringLiteral("Aisha"), QStringLiteral("Björn"),  QStringLiteral("Nina"),   QStringLiteral("Kenji"),
    QStringLiteral("Sofía"), QStringLiteral("Marcus"), QStringLiteral("Ingrid"), QStringLiteral("Dev"),
};
const std::array LAST_NAMES = {
    QStringLiteral("Rivers"),   QStringLiteral("Okafor"),  QStringLiteral("Lindqvist"),
    QStringLiteral("Moreau"),   QStringLiteral("Santos"),  QStringLiteral("Hayes"),
    QStringLiteral("Nakamura"), QStringLiteral("Brennan"), QStringLiteral("Müller"),
    QStringLiteral("Castro"),   QStringLiteral("Quinn"),   QStringLiteral("Dubois"),
};
const std::array GENRES = {
    QStringLiteral("Indie"), QStringLiteral("Soul"),  QStringLiteral("Jazz"),       QStringLiteral("Hip-Hop"),
    QStringLiteral("Disco"), QStringLiteral("Metal"), QStringLiteral("Bossa Nova"), QStringLiteral("Electro"),
};

// The same data on every run: a fixed sequence, no clock or device behind it.
class Draw {
public:
    explicit Draw(quint64 seed) : _state(seed) {}
    int Below(int bound) {
        _state = _state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((_state >> 33) % static_cast<quint64>(bound));
    }
    template <typename List>
    const QString& Pick(const List& list) {
        return list[static_cast<std::size_t>(Below(static_cast<int>(list.size())))];
    }

private:
    quint64 _state;
};

QString Artist(Draw& draw) {
    if (draw.Below(4) == 0) return QStringLiteral("The ") + draw.Pick(NOUNS) + QStringLiteral("s");
    return draw.Pick(FIRST_NAMES) + QLatin1Char(' ') + draw.Pick(LAST_NAMES);
}

// "pl.cafe-soleil" reads as "Cafe Soleil".
QString NameFromId(const QString& id) {
    QStringList words =
        id.mid(id.indexOf(QLatin1Char('.')) + 1).split(QRegularExpression(QStringLiteral("[-_]")));
    for (QString& word : words) {
        if (!word.isEmpty()) word[0] = word[0].toUpper();
    }
    return words.join(QLatin1Char(' '));
}

// Every id the home configuration names, each once, then made-up ones up to PLAYLISTS.
QStringList PlaylistIds() {
    const app::HomeConfig home = app::HomeConfig::Bundled();
    QStringList ids;
    for (const QStringList* list :
         {&home.playlistIds, &home.leavingSoonPlaylistIds, &home.featuredPlaylistIds}) {
        for (const QString& id : *list) {
            if (!ids.contains(id)) ids.append(id);
        }
    }
    Draw draw(7);
    while (ids.size() < PLAYLISTS) {
        QString id = QStringLiteral("pl.%1-%2-%3")
                         .arg(draw.Pick(ADJECTIVES), draw.Pick(NOUNS))
                         .arg(ids.size())
                         .toLower()
                         .normalized(QString::NormalizationForm_D);
        // Ids stay plain ASCII, as the catalogue's do.
        id.removeIf([](QChar c) { return c.unicode() > 127; });
        ids.append(id);
    }
    return ids;
}

MusicData::PlaylistPtr MakePlaylist(const QString& id, int index, const QString& media) {
    Draw draw(static_cast<quint64>(index) + 1000);
    auto playlist = std::make_shared<MusicData::Playlist>();
    playlist->id = id;
    playlist->name = NameFromId(id);
    playlist->image = QStringLiteral("%1/artwork/%2/300x300bb.jpg").arg(media, id);
    playlist->description =
        QStringLiteral("The best of %1 right now, fresh every Friday.").arg(draw.Pick(GENRES));
    playlist->official = draw.Below(5) != 0;
    QList<MusicData::Track> tracks;
    tracks.reserve(TRACKS);
    QString albumId;
    QStringList albumArtists;
    for (int t = 0; t < TRACKS; ++t) {
        if (t % TRACKS_PER_ALBUM == 0) {
            albumId = QString::number(1500000000 + index * TRACKS + t);
            albumArtists = {Artist(draw)};
            if (draw.Below(5) == 0) albumArtists.append(Artist(draw));
        }
        MusicData::Track track;
        track.id = QString::number(1700000000 + index * TRACKS + t);
        track.name = draw.Pick(ADJECTIVES) + QLatin1Char(' ') + draw.Pick(NOUNS);
        if (draw.Below(8) == 0) track.name += QStringLiteral(" (feat. %1)").arg(Artist(draw));
        track.artists = albumArtists;
        track.image = QStringLiteral("%1/artwork/%2/300x300bb.jpg").arg(media, albumId);
        track.preview_url = QStringLiteral("%1/previews/%2.wav").arg(media, track.id);
        track.external_url = QStringLiteral("%1/us/album/%2?i=%3").arg(media, albumId, track.id);
        tracks.append(std::move(track));
    }
    playlist->tracks = std::move(tracks);
    return playlist;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: tunefox_startup_data DATA_FOLDER MEDIA_BASE_URL\n");
        return 2;
    }
    const QString folder = QDir(arguments[1]).absolutePath();
    QString media = arguments[2];
    while (media.endsWith(QLatin1Char('/'))) media.chop(1);
    try {
        QDir().mkpath(folder);
        // Replaces any cache there; written once at the end rather than whole after every playlist.
        Saves::PlaylistsSave playlists{Saves::SaveHelper(folder)};
        playlists.SetWriteScheduler([](const std::function<void()>&) {});
        const QStringList ids = PlaylistIds();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            playlists.Update(ids[i], MakePlaylist(ids[i], static_cast<int>(i), media));
        }
        playlists.Flush();

        Saves::PlayerSave player{Saves::SaveHelper(folder)};
        player.Load();
        player.UpdateSeenHowToPlay();
        std::printf("%lld playlists of %d tracks in %s\n", static_cast<long long>(playlists.Count()), TRACKS,
                    qPrintable(folder));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
