/*
 * Formats tracks for display and turns a deferred track list into a real one on first access,
 * after which the source is dropped.
 */
#include "common/musicdata.h"

namespace MusicData {

QString Track::Artists() const {
    // Absent and empty artists both give an empty text, so ToString then ends in " - ".
    return artists ? artists->join(QStringLiteral(", ")) : QString();
}

QString Track::ToString() const {
    return name + QStringLiteral(" - ") + Artists();
}

std::optional<qsizetype> TrackList::Count() const {
    if (_source) return _source->Count();
    if (_tracks) return _tracks->size();
    return std::nullopt;
}

QList<Track>& TrackList::Built() const {
    Q_ASSERT(has_value());
    if (_source) {
        // Built before the source is released, so a Build that throws leaves the list unbuilt but
        // intact.
        _tracks = _source->Build();
        _source.reset();
    }
    return *_tracks;
}

bool operator==(const TrackList& a, const TrackList& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a.has_value()) return true;
    if (a._source && a._source == b._source) return true;
    return *a == *b;
}

std::optional<qsizetype> Playlist::length() const {
    return tracks.Count();
}

}  // namespace MusicData
