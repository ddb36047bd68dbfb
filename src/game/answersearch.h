#pragma once

#include "common/musicdata.h"

#include <QList>
#include <QString>
#include <QStringView>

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

private:
    // Which units and which pairs of adjacent units (hashed to bits) a text holds. A track whose signature
    // lacks a bit of a term's cannot hold the term, which rules out most tracks without reading their text.
    struct Signature {
        quint64 units = 0;
        quint64 pairs[2] = {0, 0};

        void Add(QStringView text);
        bool Covers(const Signature& other) const {
            return (units & other.units) == other.units && (pairs[0] & other.pairs[0]) == other.pairs[0] &&
                   (pairs[1] & other.pairs[1]) == other.pairs[1];
        }
    };

    qsizetype TrackCount() const { return qsizetype(signatures_.size()); }

    // Every track's normalised title and artist entries, each followed by a blank. A search term never holds
    // a blank, so it is found inside one entry or not at all.
    QString text_;
    // Where each track's entries begin in text_, then where the last track's end.
    std::vector<qsizetype> starts_;
    std::vector<Signature> signatures_;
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
// The normal forms as the reference makes them, with regular expressions.
QString NormaliseQueryDirect(const QString& input);
QString NormaliseTrackTextDirect(const QString& text);

}  // namespace game
