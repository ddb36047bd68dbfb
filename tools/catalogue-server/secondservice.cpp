/*
 * Answers the second service's token request and its track, search and playlist routes from the
 * demo catalogue. Accounts::Token exchanges client credentials for a random token and records its
 * expiry, Verify looks a token up in that record, and Refused words the 401 for one that fails.
 * The SecondApi routes check their parameters, find the entry and assemble nested JSON from
 * TrackObject, PlaylistObject and TracksPage, with each link starting at the given origin. They do
 * not look at tokens themselves, so the caller has to run Verify first.
 */
#include "secondservice.h"

#include "media.h"

#include <QRandomGenerator>
#include <QUrl>

namespace catalogueserver {

// Checks the client before the grant, so a request with both wrong hears about the client. Each
// refusal is a 400 in the token endpoint's own error form, and no token is recorded until every
// check has passed.
Reply Accounts::Token(const QByteArray& authorization, const QByteArray& form) {
    const QByteArray scheme = QByteArrayLiteral("basic ");
    if (!authorization.left(scheme.size()).toLower().startsWith(scheme)) {
        return AccountsError(400, "invalid_client", "Invalid client");
    }
    // The abort option makes a stray character a failure; by default Qt would skip it and decode
    // the rest. A failed decode then shares the -1 of a missing colon, so one test refuses both.
    const auto decoded = QByteArray::fromBase64Encoding(authorization.mid(scheme.size()).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype colon = decoded ? decoded.decoded.indexOf(':') : -1;
    if (colon < 0) return AccountsError(400, "invalid_client", "Invalid client");
    // Split at the first colon, as main does for --client, so a secret with colons compares whole.
    const QByteArray id = decoded.decoded.left(colon);
    const QByteArray secret = decoded.decoded.mid(colon + 1);

    // Two flags, because an unknown id and a wrong secret get different descriptions. The loop
    // runs through the whole list, as one id may be listed with several secrets and any of them
    // will do.
    bool knownId = false;
    bool match = false;
    for (const auto& [clientId, clientSecret] : clients_) {
        if (clientId != id) continue;
        knownId = true;
        match = match || clientSecret == secret;
    }
    if (!knownId) return AccountsError(400, "invalid_client", "Invalid client");
    if (!match) return AccountsError(400, "invalid_client", "Invalid client secret");

    std::optional<QString> grant;
    // A form body has the syntax of a query, so it is put behind a '?' and decoded by QueryItems.
    // If grant_type is repeated the last one counts, unlike in QueryValue.
    for (const auto& [key, value] : QueryItems(QUrl(QStringLiteral("?") + QString::fromLatin1(form)))) {
        if (key == QStringLiteral("grant_type")) grant = value;
    }
    if (!grant) return AccountsError(400, "unsupported_grant_type", "grant_type parameter is missing");
    if (*grant != QStringLiteral("client_credentials")) {
        return AccountsError(400, "unsupported_grant_type",
                             "grant_type must be client_credentials, authorization_code or refresh_token");
    }

    // The size must stay a multiple of four, since the fill works in 32-bit words: 48 bytes are 12
    // words. It also divides by three, so base64 gives exactly 64 characters, and the token has 66
    // with its prefix.
    QByteArray raw(48, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), raw.size() / 4);
    const QByteArray token =
        "BQ" + raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The entry holds the moment of expiry rather than of issue. Verify can call a token expired,
    // not unknown, because it still finds the entry here.
    issued_.insert(token, Clock::now() + std::chrono::seconds(lifetime_));
    return JsonReply(200, {{"access_token", token.toStdString()},
                           {"token_type", "Bearer"},
                           {"expires_in", lifetime_},
                           {"scope", ""}});
}

// BearerToken returns an empty token both for an absent header and for one of another form, so
// both count as Missing. A token is already expired at the exact moment stored.
Accounts::Check Accounts::Verify(const QByteArray& token) const {
    if (token.isEmpty()) return Check::Missing;
    const auto it = issued_.constFind(token);
    if (it == issued_.cend()) return Check::Unknown;
    return Clock::now() < it.value() ? Check::Valid : Check::Expired;
}

namespace {

// The service files its own link under its own name.
Json ExternalUrls(const std::string& url) {
    return {{"spotify", url}};
}

// With sized set, lists three squares of 640, 300 and 60 pixels, each linking to the artwork of
// the seed.
Json Images(const std::string& origin, const std::string& seed, bool sized) {
    Json images = Json::array();
    for (const int side : {640, 300, 60}) {
        const std::string url =
            origin + "/artwork/" + seed + "/" + std::to_string(side) + "x" + std::to_string(side) + "bb.jpg";
        // Leaves in the first round, so the unsized form is a single 640-pixel link whose height
        // and width are null.
        if (!sized) return Json::array({{{"url", url}, {"height", nullptr}, {"width", nullptr}}});
        images.push_back({{"url", url}, {"height", side}, {"width", side}});
    }
    return images;
}

// Absent text gives the fallback, but text that is not a number gives nothing, which the callers
// answer with a 400. "limit=" is present and empty, so it is refused rather than defaulted.
std::optional<int> Integer(const std::optional<QString>& text, int fallback) {
    if (!text) return fallback;
    bool ok = false;
    const int value = text->toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

// Artists have no id in the demo data, so one is derived from the name; the album id is derived
// from the catalogue's album id in the same way. The prefixes keep an artist and an album with the
// same text from sharing an input.
Json SecondApi::TrackObject(const DemoTrack& track, const std::string& origin) const {
    Json artists = Json::array();
    for (const std::string& name : track.artists) {
        const std::string id = SecondId("artist:" + name);
        artists.push_back({{"external_urls", ExternalUrls(origin + "/artist/" + id)},
                           {"href", origin + "/v1/artists/" + id},
                           {"id", id},
                           {"name", name},
                           {"type", "artist"}});
    }
    const std::string albumId = SecondId("album:" + track.albumId);
    // Seven tracks or more make an album, six or fewer a single. The album takes over the track's
    // artists and looks up its pictures by the catalogue's own album id, not by the derived one.
    Json album = {{"album_type", track.albumTracks > 6 ? "album" : "single"},
                  {"artists", artists},
                  {"external_urls", ExternalUrls(origin + "/album/" + albumId)},
                  {"href", origin + "/v1/albums/" + albumId},
                  {"id", albumId},
                  {"images", Images(origin, track.albumId, true)},
                  {"name", track.albumName},
                  {"release_date", track.releaseDate},
                  {"release_date_precision", "day"},
                  {"total_tracks", track.albumTracks},
                  {"type", "album"}};
    // The preview link uses the catalogue's id, while the other track links use the second id.
    // Both branches of its condition are wrapped in Json because a string and null have no common
    // type.
    return {
        {"album", album},
        {"artists", artists},
        {"disc_number", track.discNumber},
        {"duration_ms", track.durationMs},
        {"explicit", track.explicitLyrics},
        {"external_ids", {{"isrc", track.isrc}}},
        {"external_urls", ExternalUrls(origin + "/track/" + track.secondId)},
        {"href", origin + "/v1/tracks/" + track.secondId},
        {"id", track.secondId},
        {"is_local", false},
        {"name", track.name},
        {"popularity", track.popularity},
        {"preview_url", track.hasPreview ? Json(origin + "/previews/" + track.id + ".wav") : Json(nullptr)},
        {"track_number", track.trackNumber},
        {"type", "track"}};
}

// Gives the short form that search results use: the tracks entry holds only a link and a total.
// Playlist starts from the same object and puts a real page in that place.
Json SecondApi::PlaylistObject(const DemoPlaylist& playlist, const std::string& origin) const {
    const std::string owner = SecondId("owner:" + playlist.curatorName);
    // The short description is preferred, with the standard one used when it is empty.
    const std::string& description =
        playlist.descriptionShort.empty() ? playlist.descriptionStandard : playlist.descriptionShort;
    return {{"collaborative", false},
            {"description", description},
            {"external_urls", ExternalUrls(origin + "/playlist/" + playlist.secondId)},
            {"href", origin + "/v1/playlists/" + playlist.secondId},
            {"id", playlist.secondId},
            {"images", Images(origin, playlist.id, false)},
            {"name", playlist.name},
            {"owner",
             {{"display_name", playlist.curatorName},
              {"external_urls", ExternalUrls(origin + "/user/" + owner)},
              {"href", origin + "/v1/users/" + owner},
              {"id", owner},
              {"type", "user"}}},
            {"primary_color", nullptr},
            {"public", true},
            {"snapshot_id", playlist.versionHash},
            {"tracks",
             {{"href", origin + "/v1/playlists/" + playlist.secondId + "/tracks"},
              {"total", playlist.tracks.size()}}},
            {"type", "playlist"}};
}

// Expects an offset of 0 or more and a positive limit, which the callers ensure. With 250 tracks,
// offset 200 and limit 100, the page holds 50 items, next is null and previous starts at 100.
Json SecondApi::TracksPage(const DemoPlaylist& playlist, const std::string& origin, int offset,
                           int limit) const {
    const std::string href = origin + "/v1/playlists/" + playlist.secondId + "/tracks";
    const auto total = static_cast<int>(playlist.tracks.size());
    const int end = std::min(total, offset + limit);
    Json items = Json::array();
    // The start is capped at the total, so an offset past the end gives an empty list instead of
    // reading outside the vector.
    for (int i = std::min(offset, total); i < end; ++i) {
        items.push_back({{"added_at", playlist.lastModifiedDate},
                         {"is_local", false},
                         {"track", TrackObject(playlist.tracks[static_cast<std::size_t>(i)], origin)}});
    }
    // Page links repeat the caller's limit, so following them keeps the page size.
    auto page = [&](int at) {
        return Json(href + "?offset=" + std::to_string(at) + "&limit=" + std::to_string(limit));
    };
    // The previous offset stops at 0: offset 30 with limit 100 links back to 0, and that page
    // overlaps this one.
    return {
        {"href", page(offset)}, {"items", items},
        {"limit", limit},       {"next", end < total ? page(end) : Json(nullptr)},
        {"offset", offset},     {"previous", offset > 0 ? page(std::max(0, offset - limit)) : Json(nullptr)},
        {"total", total}};
}

Reply SecondApi::Track(const std::string& origin, const std::string& id) const {
    const DemoTrack* track = demo_.FindTrackBySecondId(id);
    // An id of 22 characters has the right length and is merely unknown, hence 404. One of another
    // length is malformed, hence 400.
    if (!track)
        return SecondApiError(id.size() == 22 ? 404 : 400,
                              id.size() == 22 ? "Non existing id" : "invalid id");
    return JsonReply(200, TrackObject(*track, origin));
}

// Parameters are checked in the order q, type, limit, offset, and the first bad one decides the
// answer.
Reply SecondApi::Search(const std::string& origin, const Query& query) const {
    // Trimmed before the test, so a term of blanks counts as no term.
    const QString q = QueryValue(query, QStringLiteral("q")).value_or(QString()).trimmed();
    if (q.isEmpty()) return SecondApiError(400, "No search query");
    const std::optional<QString> type = QueryValue(query, QStringLiteral("type"));
    if (!type || type->isEmpty()) return SecondApiError(400, "Missing parameter type");
    const std::optional<int> limit = Integer(QueryValue(query, QStringLiteral("limit")), 20);
    // Unlike PlaylistTracks, this accepts a limit of 0, which gives no items but still the total.
    if (!limit || *limit < 0 || *limit > kMaxSearchLimit) return SecondApiError(400, "Invalid limit");
    const std::optional<int> offset = Integer(QueryValue(query, QStringLiteral("offset")), 0);
    if (!offset || *offset < 0) return SecondApiError(400, "Invalid offset");

    Json answer = Json::object();
    // The type is a comma-separated list, and just "playlist" is served: "album,playlist" works,
    // while "track" alone gets a 200 with an empty object.
    if (type->split(QLatin1Char(',')).contains(QStringLiteral("playlist"))) {
        const std::vector<const DemoPlaylist*> found = demo_.Search(ToStd(q));
        const auto total = static_cast<int>(found.size());
        const int end = std::min(total, *offset + *limit);
        Json items = Json::array();
        // Capped like the loop in TracksPage, so an offset beyond the matches gives an empty list
        // with a null next.
        for (int i = std::min(*offset, total); i < end; ++i) {
            items.push_back(PlaylistObject(*found[static_cast<std::size_t>(i)], origin));
        }
        // The term was decoded on the way in and is encoded again, so that a blank or '&' in it
        // can't break the link. The text ends in "offset=" for the three links below to add their
        // number.
        const std::string base = origin + "/v1/search?query=" + QUrl::toPercentEncoding(q).toStdString() +
                                 "&type=playlist&limit=" + std::to_string(*limit) + "&offset=";
        answer["playlists"] = {
            {"href", base + std::to_string(*offset)},
            {"items", items},
            {"limit", *limit},
            {"next", end < total ? Json(base + std::to_string(end)) : Json(nullptr)},
            {"offset", *offset},
            {"previous",
             *offset > 0 ? Json(base + std::to_string(std::max(0, *offset - *limit))) : Json(nullptr)},
            {"total", total}};
    }
    return JsonReply(200, answer);
}

Reply SecondApi::Playlist(const std::string& origin, const std::string& id) const {
    const DemoPlaylist* playlist = demo_.FindBySecondId(id);
    if (!playlist) return SecondApiError(404, "Not found.");
    Json answer = PlaylistObject(*playlist, origin);
    // Taken from the hash of the id, so a playlist keeps its follower count, between 0 and 49999,
    // from one request to the next.
    answer["followers"] = {{"href", nullptr}, {"total", static_cast<int>(Hash(playlist->id) % 50000)}};
    // Replaces the link and total from PlaylistObject with the first page of tracks. A playlist
    // longer than kMaxTracksLimit continues through that page's next link.
    answer["tracks"] = TracksPage(*playlist, origin, 0, kMaxTracksLimit);
    return JsonReply(200, answer);
}

Reply SecondApi::PlaylistTracks(const std::string& origin, const std::string& id, const Query& query) const {
    const DemoPlaylist* playlist = demo_.FindBySecondId(id);
    if (!playlist) return SecondApiError(404, "Not found.");
    // Without a limit the caller gets the largest page allowed. An explicit one must be at least
    // 1, because with 0 the next link would lead back to the same page.
    const std::optional<int> limit = Integer(QueryValue(query, QStringLiteral("limit")), kMaxTracksLimit);
    if (!limit || *limit < 1 || *limit > kMaxTracksLimit) return SecondApiError(400, "Invalid limit");
    const std::optional<int> offset = Integer(QueryValue(query, QStringLiteral("offset")), 0);
    if (!offset || *offset < 0) return SecondApiError(400, "Invalid offset");
    return JsonReply(200, TracksPage(*playlist, origin, *offset, *limit));
}

// Meant for checks that failed: Valid would also get the text for an unknown token, so test for it
// before calling.
Reply SecondApi::Refused(Accounts::Check check) {
    switch (check) {
        case Accounts::Check::Missing:
            return SecondApiError(401, "No token provided");
        case Accounts::Check::Expired:
            return SecondApiError(401, "The access token expired");
        case Accounts::Check::Unknown:
        case Accounts::Check::Valid:
            break;
    }
    return SecondApiError(401, "Invalid access token");
}

}  // namespace catalogueserver
