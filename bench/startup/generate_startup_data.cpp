// Writes the saves a measured start reads into a data folder: a full playlist cache (50 playlists of 500
// tracks by default, stored today so that nothing is fetched again) holding every playlist of the home
// configuration, and a player who has seen how to play, so that the window opens on the home list. Artwork
// and previews point at MEDIA_BASE_URL (the local catalogue server), so that real pictures load. With
// --curated it also writes the remote curated list that makes the home list show a card for each of the
// first N playlists (the leaving-soon group among them), and it reports how much memory the cache takes
// against its file.
#include "app/homeconfig.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <malloc.h>

#include <array>
#include <cstdio>
#include <exception>
#include <functional>

namespace {

constexpr int DEFAULT_PLAYLISTS = 50;
constexpr int DEFAULT_TRACKS = 500;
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

// Every id the home configuration names, each once, then made-up ones up to `count`.
QStringList PlaylistIds(int count) {
    const app::HomeConfig home = app::HomeConfig::Bundled();
    QStringList ids;
    for (const QStringList* list :
         {&home.playlistIds, &home.leavingSoonPlaylistIds, &home.featuredPlaylistIds}) {
        for (const QString& id : *list) {
            if (!ids.contains(id)) ids.append(id);
        }
    }
    Draw draw(7);
    while (ids.size() < count) {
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

MusicData::PlaylistPtr MakePlaylist(const QString& id, int index, int trackCount, const QString& media) {
    Draw draw(static_cast<quint64>(index) + 1000);
    auto playlist = std::make_shared<MusicData::Playlist>();
    playlist->id = id;
    playlist->name = NameFromId(id);
    playlist->image = QStringLiteral("%1/artwork/%2/300x300bb.jpg").arg(media, id);
    playlist->description =
        QStringLiteral("The best of %1 right now, fresh every Friday.").arg(draw.Pick(GENRES));
    playlist->official = draw.Below(5) != 0;
    QList<MusicData::Track> tracks;
    tracks.reserve(trackCount);
    QString albumId;
    QStringList albumArtists;
    for (int t = 0; t < trackCount; ++t) {
        if (t % TRACKS_PER_ALBUM == 0) {
            albumId = QString::number(1500000000 + index * trackCount + t);
            albumArtists = {Artist(draw)};
            if (draw.Below(5) == 0) albumArtists.append(Artist(draw));
        }
        MusicData::Track track;
        track.id = QString::number(1700000000 + index * trackCount + t);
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

// The remote curated list for `cards` cards: the leaving-soon group is shown too and counts among them.
QJsonDocument CuratedList(const QStringList& ids, int cards) {
    const QStringList leavingSoon = app::HomeConfig::Bundled().leavingSoonPlaylistIds;
    QJsonArray curated;
    for (const QString& id : ids) {
        if (curated.size() + leavingSoon.size() >= cards) break;
        if (!leavingSoon.contains(id)) curated.append(id);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("PlaylistIds"), curated}});
}

// Bytes the heap holds now.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The cache read back as the app reads it: at once (its tracks kept as their text until first asked for),
// and with every playlist's tracks built, as they are once the home list has asked for its playlists.
void ReportCacheMemory(const QString& folder, const QStringList& ids) {
    const double file = static_cast<double>(QFileInfo(folder + Saves::PlaylistsSave::FILENAME).size());
    const std::size_t before = HeapInUse();
    Saves::PlaylistsSave cache{Saves::SaveHelper(folder), QStringLiteral(":/none")};
    cache.Load();
    const double loaded = static_cast<double>(HeapInUse() - before);
    for (const QString& id : ids) cache.GetPlaylist(id);
    const double built = static_cast<double>(HeapInUse() - before);
    std::printf(
        "cache: file %.1f MB; in memory %.1f MB as read (%.2fx), %.1f MB with every playlist built (%.2fx)\n",
        file / 1e6, loaded / 1e6, loaded / file, built / 1e6, built / file);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the saves a measured start-up reads."));
    parser.addHelpOption();
    const QCommandLineOption playlistsOption(QStringLiteral("playlists"),
                                             QStringLiteral("Playlists in the cache (default 50)."),
                                             QStringLiteral("N"), QString::number(DEFAULT_PLAYLISTS));
    const QCommandLineOption tracksOption(QStringLiteral("tracks"),
                                          QStringLiteral("Tracks a playlist (default 500)."),
                                          QStringLiteral("N"), QString::number(DEFAULT_TRACKS));
    const QCommandLineOption curatedOption(QStringLiteral("curated"),
                                           QStringLiteral("Also write the remote curated list to FILE."),
                                           QStringLiteral("FILE"));
    const QCommandLineOption cardsOption(
        QStringLiteral("cards"),
        QStringLiteral("Cards the curated list gives the home list (default: every playlist)."),
        QStringLiteral("N"));
    parser.addOptions({playlistsOption, tracksOption, curatedOption, cardsOption});
    parser.addPositionalArgument(QStringLiteral("DATA_FOLDER"), QStringLiteral("Where the saves go."));
    parser.addPositionalArgument(QStringLiteral("MEDIA_BASE_URL"),
                                 QStringLiteral("Where artwork and previews are."));
    parser.process(application);
    const QStringList arguments = parser.positionalArguments();
    bool playlistsOk = false;
    bool tracksOk = false;
    bool cardsOk = true;
    const int playlistCount = parser.value(playlistsOption).toInt(&playlistsOk);
    const int trackCount = parser.value(tracksOption).toInt(&tracksOk);
    const int cards = parser.isSet(cardsOption) ? parser.value(cardsOption).toInt(&cardsOk) : playlistCount;
    if (arguments.size() != 2 || !playlistsOk || playlistCount < 1 || !tracksOk || trackCount < 1 ||
        !cardsOk || cards < 1) {
        std::fprintf(stderr,
                     "usage: tunefox_startup_data [--playlists N] [--tracks N] [--curated FILE [--cards N]] "
                     "DATA_FOLDER MEDIA_BASE_URL\n");
        return 2;
    }
    const QString folder = QDir(arguments[0]).absolutePath();
    QString media = arguments[1];
    while (media.endsWith(QLatin1Char('/'))) media.chop(1);
    try {
        QDir().mkpath(folder);
        const QStringList ids = PlaylistIds(playlistCount);
        {
            // Replaces any cache there; written once at the end rather than whole after every playlist.
            Saves::PlaylistsSave playlists{Saves::SaveHelper(folder)};
            playlists.SetWriteScheduler([](const std::function<void()>&) {});
            for (qsizetype i = 0; i < ids.size(); ++i) {
                playlists.Update(ids[i], MakePlaylist(ids[i], static_cast<int>(i), trackCount, media));
            }
            playlists.Flush();
            std::printf("%lld playlists of %d tracks in %s\n", static_cast<long long>(playlists.Count()),
                        trackCount, qPrintable(folder));
        }

        Saves::PlayerSave player{Saves::SaveHelper(folder)};
        player.Load();
        player.UpdateSeenHowToPlay();

        if (parser.isSet(curatedOption)) {
            const QJsonDocument curated = CuratedList(ids, cards);
            QSaveFile file(parser.value(curatedOption));
            if (!file.open(QIODevice::WriteOnly) || file.write(curated.toJson(QJsonDocument::Compact)) < 0 ||
                !file.commit()) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(parser.value(curatedOption)));
                return 1;
            }
            std::printf("curated list of %lld playlists in %s\n",
                        static_cast<long long>(
                            curated.object().value(QStringLiteral("PlaylistIds")).toArray().size()),
                        qPrintable(parser.value(curatedOption)));
        }
        ReportCacheMemory(folder, ids);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
