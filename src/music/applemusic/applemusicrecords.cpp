/*
 * Turns the catalogue's parsed JSON into the plain records, with one reader per kind of record.
 * The two from_json overloads are the way in: music::json::ReadAnswer finds them through the
 * namespace of the record it is given. Both run ReadPlaylist over a "data" array, and that runs
 * ReadTrack over the playlist's own tracks. The readers test for no missing key themselves,
 * because Member answers one with a shared null value from which each further read gives the empty
 * value.
 */
#include "music/applemusic/applemusicrecords.h"

#include "music/jsonfields.h"

namespace AppleMusic {
namespace {

using namespace music::json;

// The braces fill Artwork by position, so this order must follow the struct's declaration. Six
// strings stand in a row, and swapping two of them would still compile.
Artwork ReadArtwork(const Json& json) {
    return {Int(json, "width"),         Int(json, "height"),        String(json, "url"),
            String(json, "bgColor"),    String(json, "textColor1"), String(json, "textColor2"),
            String(json, "textColor3"), String(json, "textColor4")};
}

PlayParams ReadPlayParams(const Json& json) {
    return {String(json, "id"), String(json, "kind"), String(json, "versionHash")};
}

TrackData ReadTrack(const Json& json) {
    TrackData track;
    track.id = String(json, "id");
    track.type = String(json, "type");
    track.href = String(json, "href");
    const Json& attributes = Member(json, "attributes");
    TrackAttributes& a = track.attributes;
    a.albumName = String(attributes, "albumName");
    // An entry that is not text becomes a null string instead of being skipped, so the list keeps
    // the array's length: ["Pop", 7] gives two genres, the second null.
    const QList<QString> genres = List<QString>(attributes, "genreNames", [](const Json& genre) {
        return genre.is_string() ? QString::fromStdString(genre.get<std::string>()) : QString();
    });
    a.genreNames = QStringList(genres);
    a.trackNumber = Int(attributes, "trackNumber");
    a.releaseDate = String(attributes, "releaseDate");
    a.durationInMillis = Int(attributes, "durationInMillis");
    a.isrc = String(attributes, "isrc");
    a.artwork = ReadArtwork(Member(attributes, "artwork"));
    a.composerName = String(attributes, "composerName");
    a.url = String(attributes, "url");
    a.playParams = ReadPlayParams(Member(attributes, "playParams"));
    a.discNumber = Int(attributes, "discNumber");
    a.isAppleDigitalMaster = Bool(attributes, "isAppleDigitalMaster");
    a.hasLyrics = Bool(attributes, "hasLyrics");
    a.name = String(attributes, "name");
    a.previews = List<Preview>(attributes, "previews",
                               [](const Json& preview) { return Preview{String(preview, "url")}; });
    a.artistName = String(attributes, "artistName");
    a.contentRating = String(attributes, "contentRating");
    return track;
}

PlaylistData ReadPlaylist(const Json& json) {
    PlaylistData playlist;
    playlist.id = String(json, "id");
    playlist.type = String(json, "type");
    playlist.href = String(json, "href");
    const Json& attributes = Member(json, "attributes");
    PlaylistAttributes& a = playlist.attributes;
    a.curatorName = String(attributes, "curatorName");
    a.lastModifiedDate = String(attributes, "lastModifiedDate");
    a.isChart = Bool(attributes, "isChart");
    a.name = String(attributes, "name");
    a.playlistType = String(attributes, "playlistType");
    const Json& description = Member(attributes, "description");
    a.description = {String(description, "standard"), String(description, "short")};
    a.artwork = ReadArtwork(Member(attributes, "artwork"));
    a.url = String(attributes, "url");
    a.playParams = ReadPlayParams(Member(attributes, "playParams"));
    const Json& relationships = Member(json, "relationships");
    const Json& tracks = Member(relationships, "tracks");
    playlist.relationships.tracks.href = String(tracks, "href");
    // An absent "tracks" or "data" gives an empty list, and the playlist itself is still returned.
    playlist.relationships.tracks.data = List<TrackData>(tracks, "data", ReadTrack);
    const Json& curator = Member(relationships, "curator");
    playlist.relationships.curator.href = String(curator, "href");
    // dump() writes each value as JSON, so a text value keeps its quotes and an object its braces.
    const QList<QString> curatorData = List<QString>(
        curator, "data", [](const Json& value) { return QString::fromStdString(value.dump()); });
    playlist.relationships.curator.data = QStringList(curatorData);
    return playlist;
}

}  // namespace

void from_json(const nlohmann::json& json, PlaylistResponse& response) {
    response.data = List<PlaylistData>(json, "data", ReadPlaylist);
}

// A search nests its list two levels deeper, at results.playlists.data. When either level is
// absent the result is an empty list, not an error.
void from_json(const nlohmann::json& json, SearchResponse& response) {
    const Json& playlists = Member(Member(json, "results"), "playlists");
    response.results.playlists.data = List<PlaylistData>(playlists, "data", ReadPlaylist);
}

}  // namespace AppleMusic
