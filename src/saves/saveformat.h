#pragma once

#include "saves/dailyprogressdata.h"
#include "saves/playerdata.h"
#include "saves/playlistdata.h"
#include "saves/recorddata.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <cstddef>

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

// How the playlist cache's track lists are read: built at once, or kept as text until BuildTracks.
enum class TrackReading { Now, OnFirstUse };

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
ParseResult Parse(QByteArrayView text, PlaylistMap& record, TrackReading tracks = TrackReading::Now);

// Builds the tracks a deferred read left in `entry`; nothing to do when there are none.
void BuildTracks(PlaylistData& entry);

}  // namespace Saves::Format
