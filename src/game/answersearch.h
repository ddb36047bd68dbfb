#pragma once

#include "common/musicdata.h"

#include <QList>
#include <QString>

#include <vector>

namespace game {

// The answer search over one playlist's tracks: every typed word must appear in the track's title or in one
// of its artist entries, regardless of case, punctuation, repeated blanks and accents. Each track's texts are
// normalised once, when the index is made; every search then gives exactly what normalising every entry
// again would give (same tracks, same order, same early stop).
class TrackSearchIndex {
public:
    TrackSearchIndex() = default;
    explicit TrackSearchIndex(const QList<MusicData::Track>& tracks);

    // Indices into the tracks, in playlist order; at most `limit` of them when `limit` > 0.
    std::vector<qsizetype> Search(const QString& input, int limit) const;
};

// The query's normal form: punctuation removed, runs of white space made one blank, folded to ASCII,
// lower-cased.
QString NormaliseQuery(const QString& input);
// A title's or artist entry's normal form: lower-cased, punctuation removed, folded to ASCII.
QString NormaliseTrackText(const QString& text);

// The straightforward method, regular expressions on every entry on every call: the reference the index is
// measured and tested against.
std::vector<qsizetype> SearchTracksDirect(const QList<MusicData::Track>& tracks, const QString& input,
                                          int limit);

}  // namespace game
