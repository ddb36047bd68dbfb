/*
 * Fills the plain records from the service's parsed JSON through the lenient readers of
 * music::json, so a missing or mistyped field leaves an empty value instead of throwing.
 * ReadAnswer reaches the from_json overloads by argument-dependent lookup, so they have to stay in
 * the records' own namespace. They nest: a search reads its playlists through ReadPlaylist, and a
 * track list reads its tracks through ReadTrack. ReadAsMusicTrack stands apart and fills the app's
 * own track type.
 */
#include "music/spotify/spotifyrecords.h"

#include "music/jsonfields.h"

#include <QStringList>

namespace Spotify {
namespace {

using namespace music::json;

QList<AlbumImage> Images(const Json& json) {
    return List<AlbumImage>(json, "images",
                            [](const Json& image) { return AlbumImage{String(image, "url")}; });
}

Track ReadTrack(const Json& json) {
    Track track;
    from_json(json, track);
    return track;
}

PlaylistResponse ReadPlaylist(const Json& json) {
    PlaylistResponse playlist;
    from_json(json, playlist);
    return playlist;
}

}  // namespace

QString Track::Artists() const {
    QStringList names;
    names.reserve(artists.size());
    for (const auto& artist : artists) names.append(artist.name);
    return names.join(QStringLiteral(", "));
}

// A track without artists ends in " - ", since Artists() then gives an empty text.
QString Track::ToString() const {
    return name + QStringLiteral(" - ") + Artists();
}

void from_json(const nlohmann::json& json, Track& track) {
    track.album.images = Images(Member(json, "album"));
    track.artists = List<Spotify::Artists>(
        json, "artists", [](const Json& artist) { return Spotify::Artists{String(artist, "name")}; });
    track.external_urls.spotify = String(Member(json, "external_urls"), "spotify");
    track.id = String(json, "id");
    track.name = String(json, "name");
    track.preview_url = String(json, "preview_url");
}

void from_json(const nlohmann::json& json, PlaylistTracksResponse& response) {
    // An item whose track is null or absent still adds an entry, with an empty track, so the list
    // keeps the answer's length and order.
    response.items = List<PlaylistTrack>(
        json, "items", [](const Json& item) { return PlaylistTrack{ReadTrack(Member(item, "track"))}; });
    response.total = Int(json, "total");
}

void from_json(const nlohmann::json& json, PlaylistResponse& playlist) {
    playlist.id = String(json, "id");
    playlist.images = Images(json);
    playlist.name = String(json, "name");
    playlist.description = String(json, "description");
    playlist.owner.id = String(Member(json, "owner"), "id");
    playlist.tracks.total = Int(Member(json, "tracks"), "total");
}

void from_json(const nlohmann::json& json, SearchResponse& response) {
    const Json& playlists = Member(json, "playlists");
    // Emptying the optional, even one filled earlier, lets a caller tell this case from a
    // playlists object without items, which gives an empty list.
    if (!playlists.is_object()) {
        response.playlists.reset();
        return;
    }
    response.playlists =
        Playlists{List<PlaylistResponse>(playlists, "items", ReadPlaylist), Int(playlists, "total")};
}

void from_json(const nlohmann::json& json, AuthToken& token) {
    token.access_token = String(json, "access_token");
    token.token_type = String(json, "token_type");
    token.expires_in = Int(json, "expires_in");
    token.scope = String(json, "scope");
}

MusicData::Track ReadAsMusicTrack(const nlohmann::json& json) {
    MusicData::Track track;
    track.image = String(json, "image");
    const Json& artists = Member(json, "artists");
    // Only plain strings are taken: [{"name": "A"}, "B"] gives just "B".
    if (artists.is_array()) {
        QStringList names;
        for (const Json& artist : artists) {
            if (artist.is_string()) names.append(QString::fromStdString(artist.get<std::string>()));
        }
        track.artists = names;
    }
    track.external_url = String(json, "external_url");
    track.id = String(json, "id");
    track.name = String(json, "name");
    track.preview_url = String(json, "preview_url");
    return track;
}

}  // namespace Spotify
