#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The service-neutral records through which the whole system sees music. Field names are also
// their JSON keys (the playlist cache stores them under exactly these names).
namespace MusicData {

struct Track {
    QString image;
    // Absent (nullopt) when a stored track had null here.
    std::optional<QStringList> artists;
    QString external_url;
    QString id;
    QString name;
    QString preview_url;

    // The artists joined with ", " in their order.
    QString Artists() const;
    QString Song() const { return name; }
    // "name - artists": how a track is shown to the player.
    QString ToString() const;

    friend bool operator==(const Track&, const Track&) = default;
};

struct Playlist {
    QString id;
    QString image;
    QString name;
    QString description;
    bool official = false;
    // Absent only when a stored playlist had null here; every producer sets a list.
    std::optional<QList<Track>> tracks;

    // The number of tracks held; none when the track list is absent.
    std::optional<qsizetype> length() const;

    friend bool operator==(const Playlist&, const Playlist&) = default;
};

// Playlists are shared by reference once built: the game, the cards and the cache may hold the same one.
using PlaylistPtr = std::shared_ptr<Playlist>;

}  // namespace MusicData
