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

// Tracks kept in another form until they are first read: a store that holds many playlists (the playlist
// cache keeps each one's tracks as the text it read) builds a list only for the playlists that are played.
class TrackSource {
public:
    virtual ~TrackSource() = default;
    virtual qsizetype Count() const = 0;
    virtual QList<Track> Build() const = 0;
};

// A playlist's track list or none, used as a std::optional<QList<Track>>; a store may hand one out that is
// not built yet, and it is built on first read (which holds the thread that reads, so it is read on one
// thread only). Whether there is a list, and its length, are known without building it.
class TrackList {
public:
    TrackList() = default;
    TrackList(std::nullopt_t) {}  // NOLINT(google-explicit-constructor): as std::optional
    TrackList(QList<Track> tracks) : _tracks(std::move(tracks)) {}  // NOLINT(google-explicit-constructor)
    explicit TrackList(std::shared_ptr<const TrackSource> source) : _source(std::move(source)) {}

    TrackList& operator=(std::nullopt_t) {
        reset();
        return *this;
    }
    TrackList& operator=(QList<Track> tracks) {
        _source.reset();
        _tracks = std::move(tracks);
        return *this;
    }

    bool has_value() const { return _source || _tracks.has_value(); }
    explicit operator bool() const { return has_value(); }
    void reset() {
        _source.reset();
        _tracks.reset();
    }
    QList<Track>& emplace() {
        _source.reset();
        return _tracks.emplace();
    }

    // Builds the list when it is not built yet. Only when there is one.
    const QList<Track>& operator*() const { return Built(); }
    QList<Track>& operator*() { return Built(); }
    const QList<Track>* operator->() const { return &Built(); }
    QList<Track>* operator->() { return &Built(); }

    // Without building: the number of tracks, none when there is no list.
    std::optional<qsizetype> Count() const;
    // What the list will be built from; null once it is built (or when it never had one).
    const TrackSource* Source() const { return _source.get(); }

    // Lists kept in the same form from the same source are equal unbuilt; any other pair is built.
    friend bool operator==(const TrackList& a, const TrackList& b);

private:
    QList<Track>& Built() const;

    // Both change on first read, also through a const list: it is the same list, built.
    mutable std::shared_ptr<const TrackSource> _source;
    mutable std::optional<QList<Track>> _tracks;
};

struct Playlist {
    QString id;
    QString image;
    QString name;
    QString description;
    bool official = false;
    // Absent only when a stored playlist had null here; every producer sets a list.
    TrackList tracks;

    // The number of tracks held; none when the track list is absent. Does not build the list.
    std::optional<qsizetype> length() const;

    friend bool operator==(const Playlist&, const Playlist&) = default;
};

// Playlists are shared by reference once built: the game, the cards and the cache may hold the same one.
using PlaylistPtr = std::shared_ptr<Playlist>;

}  // namespace MusicData
