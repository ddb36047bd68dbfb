#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

// The catalogue's answers as plain data; each field is named as its JSON key. Reading is lenient: an absent
// key (or one of another type) leaves the empty value: null strings, 0, false, empty records and lists.
namespace AppleMusic {

struct Description {
    QString standard;
    QString short_;  // "short"
};

struct Artwork {
    int width = 0;
    int height = 0;
    QString url;
    QString bgColor;
    QString textColor1;
    QString textColor2;
    QString textColor3;
    QString textColor4;
};

struct PlayParams {
    QString id;
    QString kind;
    QString versionHash;
};

struct Preview {
    QString url;
};

struct TrackAttributes {
    QString albumName;
    QStringList genreNames;
    int trackNumber = 0;
    QString releaseDate;
    int durationInMillis = 0;
    QString isrc;
    Artwork artwork;
    QString composerName;
    QString url;
    PlayParams playParams;
    int discNumber = 0;
    bool isAppleDigitalMaster = false;
    bool hasLyrics = false;
    QString name;
    QList<Preview> previews;
    QString artistName;
    QString contentRating;
};

struct TrackData {
    QString id;
    QString type;
    QString href;
    TrackAttributes attributes;
};

struct PlaylistTracks {
    QString href;
    QList<TrackData> data;
};

struct Curator {
    QString href;
    // Untyped values, kept as their JSON text.
    QStringList data;
};

struct PlaylistRelationships {
    PlaylistTracks tracks;
    Curator curator;
};

struct PlaylistAttributes {
    QString curatorName;
    QString lastModifiedDate;
    bool isChart = false;
    QString name;
    QString playlistType;
    Description description;
    Artwork artwork;
    QString url;
    PlayParams playParams;
};

struct PlaylistData {
    QString id;
    QString type;
    QString href;
    PlaylistAttributes attributes;
    PlaylistRelationships relationships;
};

struct PlaylistResponse {
    QList<PlaylistData> data;
};

struct Results {
    PlaylistResponse playlists;
};

struct SearchResponse {
    Results results;
};

void from_json(const nlohmann::json& json, PlaylistResponse& response);
void from_json(const nlohmann::json& json, SearchResponse& response);

}  // namespace AppleMusic
