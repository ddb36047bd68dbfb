#pragma once

#include "saves/dailyprogressdata.h"
#include "saves/playerdata.h"
#include "saves/playlistdata.h"
#include "saves/recorddata.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <cstddef>
#include <memory>

namespace simdjson::dom {
class parser;
}

// The JSON form of the save files: compact UTF-8, keys in the records' order, every field written, absent
// strings and records as null, whole doubles with ".0", dates as "yyyy-MM-ddTHH:mm:ss.fff".
namespace Saves::Format {

// How deep arrays and objects may nest, the file's top-level value included. A value nested deeper, or a
// number beyond 64 bits or a double's range, is skipped under a key that a record does not read, and makes
// the file unreadable under one that it reads.
inline constexpr std::size_t MAX_DEPTH = 1023;

enum class ParseResult {
    Parsed,
    // The text is the JSON literal null: no record at all.
    Null,
    // Not JSON, or not the record's form.
    Unreadable,
};

// How the playlist cache's track lists are read: built at once, or kept as text and built when first read
// (MusicData::TrackList).
enum class TrackReading { Now, OnFirstUse };

// A parser kept for many reads, so that its buffers are not allocated and faulted in afresh for each: the
// playlist cache's store reads its file and then, one by one, the track lists kept from it. One thread at
// a time.
class Parser {
public:
    Parser();
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    simdjson::dom::parser& Simdjson() { return *_parser; }
    // Gives back what the parser holds beyond room for a text of `bytes`: a load's buffers are the size of
    // the whole file, the track lists built afterwards each a small part of it.
    void Trim(std::size_t bytes);
    // Set while a read uses it: a read that starts meanwhile (a list built within a read) takes another.
    bool InUse() const { return _inUse; }
    void SetInUse(bool inUse) { _inUse = inUse; }

private:
    std::unique_ptr<simdjson::dom::parser> _parser;
    bool _inUse = false;
};

QByteArray Serialise(const PlayerData& record);
QByteArray Serialise(const DailyProgressData& record);
QByteArray Serialise(const RecordMap& record);
QByteArray Serialise(const QStringList& record);
QByteArray Serialise(const PlaylistMap& record);

// `record` must come in fresh: keys missing from the text leave its fields as they are. On anything but
// Parsed it may be half-filled and should be dropped.
ParseResult Parse(QByteArrayView text, PlayerData& record);
ParseResult Parse(QByteArrayView text, DailyProgressData& record);
ParseResult Parse(QByteArrayView text, RecordMap& record);
ParseResult Parse(QByteArrayView text, QStringList& record);
// Track lists kept (OnFirstUse) are the bytes of `text` itself where they are in the written form, which is
// what this code writes; any other list is kept as the text it would write. They are built with `parser`
// (a fresh one when none is given), which the lists keep.
ParseResult Parse(const QByteArray& text, PlaylistMap& record, TrackReading tracks = TrackReading::Now,
                  std::shared_ptr<Parser> parser = nullptr);

// The bytes of a track list kept by a read with TrackReading::OnFirstUse, exactly as Serialise writes them;
// empty for any other list.
QByteArrayView KeptText(const MusicData::TrackList& tracks);

// Bytes to allocate after a text read for Parse, so that the parser reads it in place instead of copying
// it.
inline constexpr qsizetype PARSE_PADDING = 64;

}  // namespace Saves::Format
