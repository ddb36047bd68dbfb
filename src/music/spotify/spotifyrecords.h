#pragma once

#include "common/musicdata.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The second service's answers as plain data; each field is named as its JSON key, keys not listed are
// ignored, and an absent key leaves the empty value.
namespace Spotify {

struct AlbumImage {
    QString url;
};

struct Album {
    QList<AlbumImage> images;
};

struct Artists {
    QString name;
};

struct ExternalURLs {
    QString spotify;
};

struct Track {
    Album album;
    QList<Spotify::Artists> artists;
    ExternalURLs external_urls;
    QString id;
    QString name;
    QString preview_url;

    // The artists' names joined with ", ".
    QString Artists() const;
    QString Song() const { return name; }
    // "name - artists"
    QString ToString() const;
};

struct PlaylistTrack {
    Track track;
};

struct PlaylistTracksResponse {
    QList<PlaylistTrack> items;
    int total = 0;
};

struct Tracks {
    int total = 0;
};

struct Owner {
    QString id;
};

struct PlaylistResponse {
    QString id;
    QList<AlbumImage> images;
    QString name;
    QString description;
    Owner owner;
    Tracks tracks;
};

struct Playlists {
    QList<PlaylistResponse> items;
    int total = 0;
};

struct SearchResponse {
    // Absent when the search failed (or the answer had none).
    std::optional<Playlists> playlists;
};

// The token endpoint's answer.
struct AuthToken {
    QString access_token;
    QString token_type;
    int expires_in = 0;
    QString scope;
};

void from_json(const nlohmann::json& json, Track& track);
void from_json(const nlohmann::json& json, PlaylistTracksResponse& response);
void from_json(const nlohmann::json& json, PlaylistResponse& playlist);
void from_json(const nlohmann::json& json, SearchResponse& response);
void from_json(const nlohmann::json& json, AuthToken& token);

// A track object read key by key into the app's track, as the lookup does: only `id`, `name` and
// `preview_url` have the same name and type there; `artists` (a list of objects) gives no names.
MusicData::Track ReadAsMusicTrack(const nlohmann::json& json);

}  // namespace Spotify
