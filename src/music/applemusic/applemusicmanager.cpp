/*
 * Asks a music catalogue over HTTP for playlists and turns its answers into the program's own
 * playlists and tracks. Each catalogue request is built by CatalogRequest, awaited, parsed by
 * ReadAnswer and logged, and the outcome goes to the caller's callback. Lookups by id use fresh
 * cached copies before asking the service. A text search takes two steps: it lists the matches
 * first, then has GetPlaylists supply their tracks.
 */
#include "music/applemusic/applemusicmanager.h"

#include "common/utilities.h"
#include "engine/log.h"

#include "music/downloads.h"
#include "music/jsonfields.h"

#include <algorithm>

namespace AppleMusic {
namespace {

using music::json::ReadAnswer;

// Escapes all but unreserved characters, so "a&b" becomes "a%26b". The result is plain ASCII,
// which is why callers can turn it back into text with fromLatin1 without loss.
QByteArray Encoded(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

}  // namespace

AppleMusicManager::AppleMusicManager(Services services, Config config)
    : MusicManager(std::move(services)), _config(std::move(config)) {}

// Asks for a 300 by 300 picture: "{w}x{h}.jpg" becomes "300x300.jpg". An address without
// placeholders comes back unchanged, so passing one through twice does no harm.
QString AppleMusicManager::ArtworkUrl(const QString& templateUrl) {
    if (templateUrl.isNull()) return {};
    QString url = templateUrl;
    url.replace(QStringLiteral("{w}"), QString::number(300));
    url.replace(QStringLiteral("{h}"), QString::number(300));
    return url;
}

MusicData::Track AppleMusicManager::ConvertTrack(const TrackData& track) {
    MusicData::Track converted;
    converted.id = track.id;
    converted.name = track.attributes.name;
    converted.image = ArtworkUrl(track.attributes.artwork.url);
    if (!track.attributes.previews.isEmpty()) converted.preview_url = track.attributes.previews.first().url;
    converted.external_url = track.attributes.url;
    // As the service gives it: several artists stay in the one text.
    converted.artists = QStringList{track.attributes.artistName};
    return converted;
}

// The caller chooses the id: a single lookup keeps the id it asked for, lists and searches take
// the one in the answer. The source decides what is filled in: a single lookup never marks the
// playlist official, and a search result gets an empty track list.
MusicData::PlaylistPtr AppleMusicManager::ConvertPlaylist(const PlaylistData& playlist, const QString& id,
                                                          Source source) {
    auto converted = std::make_shared<MusicData::Playlist>();
    const PlaylistAttributes& attributes = playlist.attributes;
    converted->id = id;
    converted->name = attributes.name;
    const Description& description = attributes.description;
    converted->description = !description.short_.isEmpty()     ? description.short_
                             : !description.standard.isEmpty() ? description.standard
                                                               : QStringLiteral("");
    converted->image = ArtworkUrl(attributes.artwork.url);
    converted->official =
        source != Source::Playlist && attributes.playlistType == QStringLiteral("editorial");
    QList<MusicData::Track> tracks;
    if (source != Source::Search) {
        tracks.reserve(playlist.relationships.tracks.data.size());
        for (const TrackData& track : playlist.relationships.tracks.data) tracks.append(ConvertTrack(track));
    }
    converted->tracks = std::move(tracks);
    return converted;
}

platform::WebRequest AppleMusicManager::CatalogRequest(const QString& pathAndQuery) const {
    platform::WebRequest request;
    // The parts are joined as already encoded bytes, so callers must escape their own values;
    // strict mode yields an invalid URL rather than repairing a bad one. No separator is added
    // between base and storefront.
    request.url = QUrl::fromEncoded(
        _config.catalogBase.toEncoded() + storefront.toUtf8() + pathAndQuery.toUtf8(), QUrl::StrictMode);
    request.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + _config.developerToken.toUtf8()});
    return request;
}

// A forced call skips the early return, but a cached copy, even a stale one, is still what the
// callback gets if the request fails. With no cached copy either, it gets null.
engine::Routine<> AppleMusicManager::GetPlaylist(QString id, PlaylistCallback callback, bool forced) {
    const std::optional<Saves::PlaylistData> hit = CachedHit(id);
    MusicData::PlaylistPtr playlist = hit ? hit->PlaylistResponse : nullptr;
    if (hit && !forced && IsFreshHit(*hit, Utilities::DaysSinceEpoch())) {
        if (callback) callback(id, playlist);
        co_return;
    }
    // Percent-encoded: an id from a document or a pasted link cannot change the path or add parameters.
    auto fetch = platform::Fetch(
        Transport(), CatalogRequest(QStringLiteral("/playlists/") + QString::fromLatin1(Encoded(id))));
    platform::WebResponse response = co_await std::move(fetch);
    PlaylistResponse answer;
    const bool read = ReadAnswer(response, answer);
    // An answer without the playlist fails like any request: the player is told, the fallback handed over.
    if (read && answer.data.isEmpty()) {
        response.result = platform::RequestResult::DataProcessingError;
        response.error = QStringLiteral("The answer holds no playlist");
    }
    // Logged only after the check above, so an answer without a playlist is recorded as a failure.
    LogResult(response);
    if (response.Succeeded()) {
        const PlaylistData& first = answer.data.first();
        // One arg() call: a name holding "%2" must not take the count's place.
        engine::Log::Info(
            QStringLiteral("Playlist: %1 loaded with %2 tracks")
                .arg(first.attributes.name, QString::number(first.relationships.tracks.data.size())),
            lcMusic());
        playlist = ConvertPlaylist(first, id, Source::Playlist);
    }
    if (callback) callback(id, playlist);
}

// Edits the caller's list during the first step, taking out empty ids and those served from the
// cache, so the list must live until then. With a, b and c asked for and a and c fresh, the result
// starts as c, a, the list keeps b, and b's answer is appended last.
engine::Routine<> AppleMusicManager::GetPlaylists(QStringList& playlistIds, PlaylistsCallback callback,
                                                  bool forced) {
    auto result = std::make_shared<QList<MusicData::PlaylistPtr>>();
    const double today = Utilities::DaysSinceEpoch();
    // From the last id to the first: cached playlists stand in reverse order, the list keeps its order.
    for (qsizetype i = playlistIds.size() - 1; i >= 0; --i) {
        const QString& id = playlistIds[i];
        if (id.isEmpty()) {
            playlistIds.removeAt(i);
            continue;
        }
        // A forced call still drops empty ids, but leaves the rest to be requested.
        if (forced) continue;
        const std::optional<Saves::PlaylistData> hit = CachedHit(id);
        if (hit && IsFreshHit(*hit, today)) {
            result->append(hit->PlaylistResponse);
            playlistIds.removeAt(i);
        }
    }
    // The caller's list is not touched after the first step.
    const QStringList remaining = playlistIds;
    // At least one, since a step of zero would keep the loop below from advancing. Five ids in
    // batches of two make requests of two, two and one.
    const int batch = std::max(1, _config.maxIdsPerRequest);
    for (qsizetype start = 0; start < remaining.size(); start += batch) {
        QStringList ids;
        // Each id is escaped before joining, so a comma inside an id cannot pass for a separator.
        for (const QString& id : remaining.mid(start, batch)) ids.append(QString::fromLatin1(Encoded(id)));
        auto fetch =
            platform::Fetch(Transport(), CatalogRequest(QStringLiteral("/playlists?ids=") + ids.join(u',')));
        platform::WebResponse response = co_await std::move(fetch);
        PlaylistResponse answer;
        const bool read = ReadAnswer(response, answer);
        LogResult(response);
        // A failed batch loses only its own playlists; the later batches are still requested and
        // the callback still gets a list.
        if (!read) {
            engine::Log::Error(QStringLiteral("Error: ") + response.error, lcMusic());
            continue;
        }
        for (const PlaylistData& playlist : answer.data) {
            result->append(ConvertPlaylist(playlist, playlist.id, Source::List));
        }
    }
    if (callback) callback(result);
}

// After a readable answer the callback runs twice with the same list, first without tracks and
// then with those found, so it must cope with playlists it has already seen. A failed search calls
// it once, with an empty list.
engine::Routine<> AppleMusicManager::GetSearchResults(QString input, int limit, PlaylistsCallback callback) {
    // The catalogue refuses a larger limit, and would answer nothing at all. One arg() call: the escaped text
    // holds "%2"-like sequences that a second call would fill.
    const int clamped = std::min(limit, _config.maxSearchLimit);
    auto fetch = platform::Fetch(
        Transport(), CatalogRequest(QStringLiteral("/search?term=%1&types=playlists&limit=%2")
                                        .arg(QString::fromLatin1(Encoded(input)), QString::number(clamped))));
    platform::WebResponse response = co_await std::move(fetch);
    SearchResponse answer;
    const bool read = ReadAnswer(response, answer);
    LogResult(response);
    auto result = std::make_shared<QList<MusicData::PlaylistPtr>>();
    if (!read) {
        if (callback) callback(result);
        co_return;
    }
    for (const PlaylistData& playlist : answer.results.playlists.data) {
        result->append(ConvertPlaylist(playlist, playlist.id, Source::Search));
    }
    if (callback) callback(result);

    // This list stays in the routine's frame across the await, as GetPlaylists takes it by
    // reference.
    QStringList ids;
    for (const auto& playlist : *result) ids.append(playlist->id);
    auto tracks = GetPlaylists(
        ids,
        [result](const PlaylistList& delivered) {
            // Only the tracks are taken over; name, artwork and official mark stay as the search
            // gave them. A playlist that is not delivered keeps its empty track list.
            for (const auto& playlist : *delivered) {
                const auto found = std::find_if(result->begin(), result->end(),
                                                [&](const auto& entry) { return entry->id == playlist->id; });
                // The same list, not a copy.
                if (found != result->end()) (*found)->tracks = playlist->tracks;
            }
        },
        false);
    co_await std::move(tracks);
    if (callback) callback(result);
}

// Not a coroutine itself: it hands back the download's routine, whose logging callback uses this
// manager, so the manager must outlive it.
engine::Routine<> AppleMusicManager::LoadImage(QString url, ImageCallback callback) {
    return music::DownloadImage(
        Transport(), QUrl(ArtworkUrl(url)),
        [this](const platform::WebResponse& response) { LogResult(response); }, std::move(callback));
}

engine::Routine<> AppleMusicManager::LoadTrack(QString url, QString filePath, TrackCallback callback) {
    return music::DownloadTrack(
        Transport(), QUrl(url), std::move(filePath),
        [this](const platform::WebResponse& response) { LogResult(response); }, std::move(callback));
}

}  // namespace AppleMusic
