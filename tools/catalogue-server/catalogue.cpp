/*
 * Answers playlist lookups and searches with JSON built from the demo content. Each request method
 * checks its input first and returns an error for the first thing that fails, so resources are
 * built only for a request that passed. PlaylistResource serves all of them: lookups ask for the
 * relationships, which embed every track, while search results go without. The content is held by
 * reference and must outlive the CatalogueApi object.
 */
#include "catalogue.h"

#include "media.h"

#include <QUrl>

namespace catalogueserver {

namespace {

// The seed sets both the colours and the path, so a record's colours belong to the image its link
// names. The {w} and {h} marks are sent as they stand, for the client to replace with a size.
Json ArtworkRecord(const std::string& origin, const std::string& seed, int side) {
    const ArtworkColours colours = ColoursFor(seed);
    return {{"width", side},
            {"height", side},
            {"url", origin + "/artwork/" + seed + "/{w}x{h}bb.jpg"},
            {"bgColor", colours.background},
            {"textColor1", colours.text[0]},
            {"textColor2", colours.text[1]},
            {"textColor3", colours.text[2]},
            {"textColor4", colours.text[3]}};
}

Json TrackResource(const DemoTrack& track, const std::string& origin, const std::string& storefront) {
    Json previews = Json::array();
    // A track without a preview still gets the "previews" key, with an empty array.
    if (track.hasPreview) previews.push_back({{"url", origin + "/previews/" + track.id + ".wav"}});
    Json attributes = {
        {"albumName", track.albumName},
        {"genreNames", Json::array({track.genre, "Music"})},
        {"trackNumber", track.trackNumber},
        {"releaseDate", track.releaseDate},
        {"durationInMillis", track.durationMs},
        {"isrc", track.isrc},
        {"artwork", ArtworkRecord(origin, track.albumId, 3000)},
        {"composerName", track.composerName},
        {"url", origin + "/" + storefront + "/album/" + track.albumId + "?i=" + track.id},
        {"playParams", {{"id", track.id}, {"kind", "song"}}},
        {"discNumber", track.discNumber},
        {"isAppleDigitalMaster", track.digitalMaster},
        {"hasLyrics", track.hasLyrics},
        {"name", track.name},
        {"previews", previews},
        {"artistName", track.artistName},
        {"contentRating", track.explicitLyrics ? "explicit" : "clean"},
    };
    return {{"id", track.id},
            {"type", "songs"},
            {"href", "/v1/catalog/" + storefront + "/songs/" + track.id},
            {"attributes", attributes}};
}

// Whole numbers only, as the catalogue insists.
std::optional<int> Integer(const QString& text) {
    // toInt clears ok for empty text, for "12a" or "5.5" and for values too large for an int,
    // which lets callers tell bad input from a real 0.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::string Escaped(const QString& text) {
    // Encodes the UTF-8 bytes, so "café & co" becomes "caf%C3%A9%20%26%20co" and an ampersand in
    // the term can't split the link's query.
    return QUrl::toPercentEncoding(text).toStdString();
}

}  // namespace

Json CatalogueApi::PlaylistResource(const DemoPlaylist& playlist, const std::string& origin,
                                    const std::string& storefront, bool withRelationships) const {
    // Relative path without the origin; the track and curator links below extend it or follow its
    // form.
    const std::string href = "/v1/catalog/" + storefront + "/playlists/" + playlist.id;
    Json attributes = {
        {"curatorName", playlist.curatorName},
        {"lastModifiedDate", playlist.lastModifiedDate},
        {"isChart", playlist.isChart},
        {"name", playlist.name},
        {"playlistType", playlist.playlistType},
        {"description", {{"standard", playlist.descriptionStandard}, {"short", playlist.descriptionShort}}},
        {"artwork", ArtworkRecord(origin, playlist.id, 1200)},
        {"url", origin + "/" + storefront + "/playlist/" + playlist.slug + "/" + playlist.id},
        {"playParams", {{"id", playlist.id}, {"kind", "playlist"}, {"versionHash", playlist.versionHash}}},
    };
    Json resource = {{"id", playlist.id}, {"type", "playlists"}, {"href", href}, {"attributes", attributes}};
    if (withRelationships) {
        Json tracks = Json::array();
        for (const DemoTrack& track : playlist.tracks)
            tracks.push_back(TrackResource(track, origin, storefront));
        // Both relationships hold their data as an array, even the curator, of which there is one.
        resource["relationships"] = {
            {"tracks", {{"href", href + "/tracks"}, {"data", tracks}}},
            {"curator",
             {{"href", href + "/curator"},
              {"data",
               Json::array({{{"id", playlist.curatorId},
                             {"type", "curators"},
                             {"href", "/v1/catalog/" + storefront + "/curators/" + playlist.curatorId}}})}}},
        };
    }
    return resource;
}

Reply CatalogueApi::Playlist(const std::string& origin, const std::string& storefront,
                             const std::string& id) const {
    const DemoPlaylist* playlist = demo_.Find(id);
    if (!playlist) {
        return CatalogueError(404, "Resource Not Found", "Resource with requested id was not found", "40400");
    }
    // A single playlist is also wrapped in an array, giving the same reply shape as a lookup of
    // several ids.
    return JsonReply(200, {{"data", Json::array({PlaylistResource(*playlist, origin, storefront, true)})}});
}

Reply CatalogueApi::Playlists(const std::string& origin, const std::string& storefront,
                              const Query& query) const {
    // Empty parts are dropped: "a,,b" asks for two ids, and a lone comma asks for none and is
    // refused like a missing parameter.
    const QStringList ids = QueryValue(query, QStringLiteral("ids"))
                                .value_or(QString())
                                .split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (ids.isEmpty()) {
        return CatalogueError(400, "Missing Parameter", "A required parameter is missing: ids", "40007",
                              "ids");
    }
    // Counts the ids as given, so repeated and unknown ones use up the allowance too.
    if (ids.size() > kMaxIds) {
        return CatalogueError(400, "Invalid Parameter Value",
                              "Too many ids: at most " + std::to_string(kMaxIds) + " may be given", "40005",
                              "ids");
    }
    // One resource per id asked for, in that order; unknown ids are left out, as the catalogue does.
    Json data = Json::array();
    // An id given twice yields its playlist twice.
    for (const QString& id : ids) {
        if (const DemoPlaylist* playlist = demo_.Find(ToStd(id))) {
            data.push_back(PlaylistResource(*playlist, origin, storefront, true));
        }
    }
    return JsonReply(200, {{"data", data}});
}

Reply CatalogueApi::Search(const std::string& origin, const std::string& storefront,
                           const Query& query) const {
    // A term of blanks is a term, and matches nothing; only a missing or empty one is refused.
    const QString given = QueryValue(query, QStringLiteral("term")).value_or(QString());
    const QString term = given.trimmed();
    if (given.isEmpty()) {
        return CatalogueError(400, "Missing Parameter", "A required parameter is missing: term", "40007",
                              "term");
    }
    const QStringList types = QueryValue(query, QStringLiteral("types"))
                                  .value_or(QString())
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Only an empty list is refused. Types without "playlists" pass this check and lead to a 200
    // reply with empty results.
    if (types.isEmpty()) {
        return CatalogueError(400, "Missing Parameter", "A required parameter is missing: types", "40007",
                              "types");
    }
    // The default goes through the same parser as a given value, so one check covers both.
    const std::optional<int> limit =
        Integer(QueryValue(query, QStringLiteral("limit")).value_or(QStringLiteral("5")));
    // The empty optional has to be ruled out before the value is read.
    if (!limit || *limit < 1 || *limit > kMaxLimit) {
        return CatalogueError(400, "Invalid Parameter Value",
                              "Value must be an integer between 1 and " + std::to_string(kMaxLimit), "40005",
                              "limit");
    }
    const std::optional<int> offset =
        Integer(QueryValue(query, QStringLiteral("offset")).value_or(QStringLiteral("0")));
    // A negative offset must stop here: cast to size_t further down, it would turn into a huge
    // number.
    if (!offset || *offset < 0) {
        return CatalogueError(400, "Invalid Parameter Value", "Value must be a non-negative integer", "40005",
                              "offset");
    }

    Json results = Json::object();
    Json order = Json::array();
    const std::vector<const DemoPlaylist*> found = types.contains(QStringLiteral("playlists"))
                                                       ? demo_.Search(ToStd(term))
                                                       : std::vector<const DemoPlaylist*>();
    // Both ends are clamped to the number of matches. With 12 matches, offset 2 and limit 5 the
    // page covers indexes 2 to 6; with 3 matches and offset 5 both ends are 3 and the page is
    // empty.
    const auto begin = std::min(found.size(), static_cast<std::size_t>(*offset));
    const auto end = std::min(found.size(), begin + static_cast<std::size_t>(*limit));
    // An empty page leaves out the "playlists" key altogether, and the order lists stay empty with
    // it.
    if (begin < end) {
        // Uses the trimmed term, and names only the playlists type whatever other types were asked
        // for.
        const std::string base =
            "/v1/catalog/" + storefront + "/search?term=" + Escaped(term) + "&types=playlists";
        Json data = Json::array();
        for (auto i = begin; i < end; ++i)
            data.push_back(PlaylistResource(*found[i], origin, storefront, false));
        // The offset is written only when it isn't 0, so the first page's link has none.
        Json playlists = {{"href", base + "&limit=" + std::to_string(*limit) +
                                       (*offset ? "&offset=" + std::to_string(*offset) : std::string())}};
        // Present only while matches remain. It carries the index of the first match not sent, 7
        // in the example above, and no limit.
        if (end < found.size()) playlists["next"] = base + "&offset=" + std::to_string(end);
        playlists["data"] = data;
        results["playlists"] = playlists;
        order.push_back("playlists");
    }
    return JsonReply(
        200, {{"results", results}, {"meta", {{"results", {{"order", order}, {"rawOrder", order}}}}}});
}

// Static because the reply depends on no demo content.
Reply CatalogueApi::Unauthorized() {
    return CatalogueError(401, "Unauthorized", "A valid developer token is required as a bearer credential",
                          "40100");
}

}  // namespace catalogueserver
