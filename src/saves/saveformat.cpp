#include "saves/saveformat.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace Saves::Format {
namespace {

using Json = nlohmann::ordered_json;

// Thrown while reading when the text is not the record's form.
struct Unreadable {};

// ---- writing

// Writes the compact text straight from the records: the playlist cache is written on every fetch, and
// building a JSON tree first costs several times more. The output is the canonical compact form: strings
// escaped as little as JSON allows, the same text the JSON library writes for the same values.
class TextWriter {
public:
    explicit TextWriter(qsizetype reserve) { _out.resize(std::max<qsizetype>(reserve, 64)); }

    void Raw(std::string_view text) {
        char* at = Room(static_cast<qsizetype>(text.size()));
        std::memcpy(at, text.data(), text.size());
        _size += static_cast<qsizetype>(text.size());
    }

    // Always a JSON string, also for a null key.
    void Key(QStringView key) {
        Quoted(key);
        Raw(":");
    }

    void String(const QString& text) {
        if (text.isNull()) {
            Raw("null");
        } else {
            Quoted(text);
        }
    }

    void Int(qint64 value) {
        char* at = Room(24);
        _size = std::to_chars(at, at + 24, value).ptr - _out.data();
    }

    void Bool(bool value) { Raw(value ? "true" : "false"); }

    // The library's form: shortest round trip, fixed notation up to 15 digits, whole numbers with ".0"
    // (plain shortest-form conversion would write 100000 as "1e+05"). Not finite: null.
    void Double(double value) { Raw(Json(value).dump()); }

    QByteArray Take() {
        _out.resize(_size);
        return std::move(_out);
    }

private:
    // Space for `count` more bytes at the end of the text. QByteArray grows without clearing its bytes.
    char* Room(qsizetype count) {
        if (_size + count > _out.size()) _out.resize(std::max(_out.size() * 2, _size + count));
        return _out.data() + _size;
    }

    void Quoted(QStringView text) {
        static constexpr char HEX[] = "0123456789abcdef";
        const char16_t* chars = text.utf16();
        const qsizetype size = text.size();
        // At most six bytes per UTF-16 unit (an escaped control character), plus the quotes.
        char* out = Room(size * 6 + 2);
        *out++ = '"';
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = chars[i];
            if (c < 0x80) {
                if (c >= 0x20 && c != u'"' && c != u'\\') {
                    *out++ = static_cast<char>(c);
                    continue;
                }
                *out++ = '\\';
                switch (c) {
                    case u'"':
                        *out++ = '"';
                        break;
                    case u'\\':
                        *out++ = '\\';
                        break;
                    case u'\b':
                        *out++ = 'b';
                        break;
                    case u'\f':
                        *out++ = 'f';
                        break;
                    case u'\n':
                        *out++ = 'n';
                        break;
                    case u'\r':
                        *out++ = 'r';
                        break;
                    case u'\t':
                        *out++ = 't';
                        break;
                    default:
                        *out++ = 'u';
                        *out++ = '0';
                        *out++ = '0';
                        *out++ = HEX[c >> 4];
                        *out++ = HEX[c & 0xF];
                }
            } else if (c < 0x800) {
                *out++ = static_cast<char>(0xC0 | (c >> 6));
                *out++ = static_cast<char>(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1])) {
                const char32_t code = QChar::surrogateToUcs4(c, chars[++i]);
                *out++ = static_cast<char>(0xF0 | (code >> 18));
                *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (code & 0x3F));
            } else {
                // A lone surrogate is no character: written as U+FFFD.
                const char16_t code = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
                *out++ = static_cast<char>(0xE0 | (code >> 12));
                *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (code & 0x3F));
            }
        }
        *out++ = '"';
        _size = out - _out.data();
    }

    QByteArray _out;
    qsizetype _size = 0;
};

// A JSON array of `items`, each written by `write`.
template <typename Items, typename WriteItem>
void WriteArray(TextWriter& out, const Items& items, WriteItem write) {
    out.Raw("[");
    bool first = true;
    for (const auto& item : items) {
        if (!first) out.Raw(",");
        first = false;
        write(item);
    }
    out.Raw("]");
}

// `null` for an absent value, otherwise the value written by `write`.
template <typename Nullable, typename WriteValue>
void WriteNullable(TextWriter& out, const Nullable& value, WriteValue write) {
    if (value) {
        write(*value);
    } else {
        out.Raw("null");
    }
}

void Write(TextWriter& out, const LocalDateTime& value) {
    out.String(value.ToString());
}

void Write(TextWriter& out, const RecordData& record) {
    out.Raw("{\"Results\":");
    WriteArray(out, record.Results, [&](int count) { out.Int(count); });
    out.Raw("}");
}

void Write(TextWriter& out, const GameData& game) {
    out.Raw("{\"SongId\":");
    out.String(game.SongId);
    out.Raw(",\"Complete\":");
    out.Bool(game.Complete);
    out.Raw(",\"Plays\":");
    out.Int(game.Plays);
    out.Raw(",\"GuessDatas\":");
    WriteArray(out, game.GuessDatas, [&](const auto& guess) {
        out.Raw("{\"Id\":");
        out.String(guess.Id);
        out.Raw(",\"Status\":");
        out.Int(static_cast<int>(guess.Status));
        out.Raw("}");
    });
    out.Raw("}");
}

void Write(TextWriter& out, const MusicData::Track& track) {
    out.Raw("{\"image\":");
    out.String(track.image);
    out.Raw(",\"artists\":");
    WriteNullable(out, track.artists, [&](const QStringList& artists) {
        WriteArray(out, artists, [&](const QString& artist) { out.String(artist); });
    });
    out.Raw(",\"external_url\":");
    out.String(track.external_url);
    out.Raw(",\"id\":");
    out.String(track.id);
    out.Raw(",\"name\":");
    out.String(track.name);
    out.Raw(",\"preview_url\":");
    out.String(track.preview_url);
    out.Raw("}");
}

void Write(TextWriter& out, const MusicData::Playlist& playlist) {
    out.Raw("{\"id\":");
    out.String(playlist.id);
    out.Raw(",\"image\":");
    out.String(playlist.image);
    out.Raw(",\"name\":");
    out.String(playlist.name);
    out.Raw(",\"description\":");
    out.String(playlist.description);
    out.Raw(",\"official\":");
    out.Bool(playlist.official);
    out.Raw(",\"tracks\":");
    WriteNullable(out, playlist.tracks, [&](const QList<MusicData::Track>& tracks) {
        WriteArray(out, tracks, [&](const MusicData::Track& track) { Write(out, track); });
    });
    out.Raw(",\"length\":");
    WriteNullable(out, playlist.length(), [&](qsizetype length) { out.Int(length); });
    out.Raw("}");
}

void Write(TextWriter& out, const PlaylistData& entry) {
    out.Raw("{\"PlaylistResponse\":");
    WriteNullable(out, entry.PlaylistResponse,
                  [&](const MusicData::Playlist& playlist) { Write(out, playlist); });
    out.Raw(",\"PlaylistResponseExpiry\":");
    out.Double(entry.PlaylistResponseExpiry);
    out.Raw("}");
}

// An object keyed by playlist id, in the map's order.
template <typename V, typename WriteValue>
void WriteMap(TextWriter& out, const OrderedMap<V>& map, WriteValue write) {
    out.Raw("{");
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!first) out.Raw(",");
        first = false;
        out.Key(key);
        write(value);
    }
    out.Raw("}");
}

// Room for a typical cached track, so that the text is not copied while it grows.
qsizetype Estimate(const PlaylistMap& map) {
    qsizetype tracks = 0;
    for (const auto& [key, entry] : map) {
        if (entry.PlaylistResponse && entry.PlaylistResponse->tracks)
            tracks += entry.PlaylistResponse->tracks->size();
    }
    return 256 * map.Size() + 512 * tracks;
}

// ---- reading

int ReadInt(const Json& json) {
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) throw Unreadable{};
        return static_cast<int>(value);
    }
    if (json.is_number_integer()) {
        const auto value = json.get<std::int64_t>();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            throw Unreadable{};
        return static_cast<int>(value);
    }
    throw Unreadable{};
}

bool ReadBool(const Json& json) {
    if (!json.is_boolean()) throw Unreadable{};
    return json.get<bool>();
}

double ReadDouble(const Json& json) {
    if (!json.is_number()) throw Unreadable{};
    const auto value = json.get<double>();
    // A number too large for a double could not be written back.
    if (!std::isfinite(value)) throw Unreadable{};
    return value;
}

QString ReadString(const Json& json) {
    if (json.is_null()) return {};
    if (!json.is_string()) throw Unreadable{};
    const auto& text = json.get_ref<const std::string&>();
    // An empty string stays a (non-null) empty string.
    QString result = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (result.isNull()) result = QStringLiteral("");
    return result;
}

LocalDateTime ReadDate(const Json& json) {
    if (!json.is_string()) throw Unreadable{};
    const auto value = LocalDateTime::FromString(ReadString(json));
    if (!value) throw Unreadable{};
    return *value;
}

const Json& Object(const Json& json) {
    if (!json.is_object()) throw Unreadable{};
    return json;
}

// Calls read(value) when the object has the key; a missing key leaves the field at its fresh value.
template <typename Read>
void Field(const Json& object, const char* key, Read read) {
    const auto it = object.find(key);
    if (it != object.end()) read(*it);
}

RecordData ReadRecord(const Json& json) {
    RecordData record;
    Field(Object(json), "Results", [&](const Json& results) {
        if (results.is_null()) return;
        if (!results.is_array()) throw Unreadable{};
        // Another length than seven: the counters that are there are kept, the rest stay 0, extras go.
        for (std::size_t i = 0; i < results.size(); ++i) {
            const int count = ReadInt(results[i]);
            if (i < record.Results.size()) record.Results[i] = count;
        }
    });
    return record;
}

template <typename Enum>
Enum ReadEnum(const Json& json, Enum first, Enum last, Enum fallback) {
    const int value = ReadInt(json);
    if (value < static_cast<int>(first) || value > static_cast<int>(last)) return fallback;
    return static_cast<Enum>(value);
}

GuessData ReadGuess(const Json& json) {
    GuessData guess;
    const Json& object = Object(json);
    Field(object, "Id", [&](const Json& v) { guess.Id = ReadString(v); });
    Field(object, "Status", [&](const Json& v) {
        guess.Status = ReadEnum(v, GuessStatus::Skip, GuessStatus::Correct, GuessStatus::Skip);
    });
    return guess;
}

GameData ReadGame(const Json& json) {
    GameData game;
    const Json& object = Object(json);
    Field(object, "SongId", [&](const Json& v) { game.SongId = ReadString(v); });
    Field(object, "Complete", [&](const Json& v) { game.Complete = ReadBool(v); });
    Field(object, "Plays", [&](const Json& v) { game.Plays = ReadInt(v); });
    Field(object, "GuessDatas", [&](const Json& v) {
        if (v.is_null()) return;
        if (!v.is_array()) throw Unreadable{};
        for (const auto& guess : v) {
            if (!guess.is_null()) game.GuessDatas.append(ReadGuess(guess));
        }
    });
    return game;
}

MusicData::Track ReadTrack(const Json& json) {
    MusicData::Track track;
    const Json& object = Object(json);
    Field(object, "image", [&](const Json& v) { track.image = ReadString(v); });
    Field(object, "artists", [&](const Json& v) {
        if (v.is_null()) return;
        if (!v.is_array()) throw Unreadable{};
        QStringList artists;
        artists.reserve(static_cast<qsizetype>(v.size()));
        for (const auto& artist : v) artists.append(ReadString(artist));
        track.artists = std::move(artists);
    });
    Field(object, "external_url", [&](const Json& v) { track.external_url = ReadString(v); });
    Field(object, "id", [&](const Json& v) { track.id = ReadString(v); });
    Field(object, "name", [&](const Json& v) { track.name = ReadString(v); });
    Field(object, "preview_url", [&](const Json& v) { track.preview_url = ReadString(v); });
    return track;
}

MusicData::PlaylistPtr ReadPlaylist(const Json& json) {
    if (json.is_null()) return nullptr;
    auto playlist = std::make_shared<MusicData::Playlist>();
    const Json& object = Object(json);
    Field(object, "id", [&](const Json& v) { playlist->id = ReadString(v); });
    Field(object, "image", [&](const Json& v) { playlist->image = ReadString(v); });
    Field(object, "name", [&](const Json& v) { playlist->name = ReadString(v); });
    Field(object, "description", [&](const Json& v) { playlist->description = ReadString(v); });
    Field(object, "official", [&](const Json& v) { playlist->official = ReadBool(v); });
    Field(object, "tracks", [&](const Json& v) {
        if (v.is_null()) return;
        if (!v.is_array()) throw Unreadable{};
        QList<MusicData::Track> tracks;
        tracks.reserve(static_cast<qsizetype>(v.size()));
        for (const auto& track : v) {
            if (!track.is_null()) tracks.append(ReadTrack(track));
        }
        playlist->tracks = std::move(tracks);
    });
    // "length" is derived from the tracks and not read.
    return playlist;
}

PlaylistData ReadPlaylistData(const Json& json) {
    PlaylistData entry;
    const Json& object = Object(json);
    Field(object, "PlaylistResponse", [&](const Json& v) { entry.PlaylistResponse = ReadPlaylist(v); });
    Field(object, "PlaylistResponseExpiry",
          [&](const Json& v) { entry.PlaylistResponseExpiry = ReadDouble(v); });
    return entry;
}

// A map of records keyed by playlist id; an entry that is null holds no record and is left out.
template <typename V, typename Read>
void ReadMap(const Json& json, OrderedMap<V>& map, Read read) {
    for (const auto& [key, value] : Object(json).items()) {
        if (value.is_null()) continue;
        map.Insert(QString::fromStdString(key), read(value));
    }
}

template <typename Read>
ParseResult ParseWith(QByteArrayView text, Read read) {
    Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) return ParseResult::Unreadable;
    if (json.is_null()) return ParseResult::Null;
    try {
        read(json);
    } catch (const Unreadable&) {
        return ParseResult::Unreadable;
    }
    return ParseResult::Parsed;
}

}  // namespace

QByteArray Serialise(const PlayerData& record) {
    TextWriter out(512);
    out.Raw("{\"Today\":");
    Write(out, record.Today);
    out.Raw(",\"StreakCurrent\":");
    out.Int(record.StreakCurrent);
    out.Raw(",\"StreakBest\":");
    out.Int(record.StreakBest);
    out.Raw(",\"StreakPreviousDay\":");
    Write(out, record.StreakPreviousDay);
    out.Raw(",\"Theme\":");
    out.Int(static_cast<int>(record.Theme));
    out.Raw(",\"SpotifySearchOnly\":");
    out.Bool(record.SpotifySearchOnly);
    out.Raw(",\"SeenHowToPlay\":");
    out.Bool(record.SeenHowToPlay);
    out.Raw(",\"GamesStarted\":");
    out.Int(record.GamesStarted);
    out.Raw(",\"GamesFinished\":");
    out.Int(record.GamesFinished);
    out.Raw(",\"ConsentHasBeenChecked\":");
    out.Bool(record.ConsentHasBeenChecked);
    out.Raw(",\"HasReviewed\":");
    out.Bool(record.HasReviewed);
    out.Raw("}");
    return out.Take();
}

QByteArray Serialise(const DailyProgressData& record) {
    TextWriter out(1024);
    out.Raw("{\"Today\":");
    Write(out, record.Today);
    out.Raw(",\"RecordData\":");
    Write(out, record.RecordData);
    out.Raw(",\"Games\":");
    WriteMap(out, record.Games, [&](const GameDataPtr& game) {
        WriteNullable(out, game, [&](const GameData& value) { Write(out, value); });
    });
    out.Raw("}");
    return out.Take();
}

QByteArray Serialise(const RecordMap& record) {
    TextWriter out(64 + 64 * record.Size());
    WriteMap(out, record, [&](const RecordData& entry) { Write(out, entry); });
    return out.Take();
}

QByteArray Serialise(const QStringList& record) {
    TextWriter out(64 + 32 * record.size());
    WriteArray(out, record, [&](const QString& id) { out.String(id); });
    return out.Take();
}

QByteArray Serialise(const PlaylistMap& record) {
    TextWriter out(Estimate(record));
    WriteMap(out, record, [&](const PlaylistData& entry) { Write(out, entry); });
    return out.Take();
}

ParseResult Parse(QByteArrayView text, PlayerData& record) {
    return ParseWith(text, [&](const Json& json) {
        const Json& object = Object(json);
        Field(object, "Today", [&](const Json& v) { record.Today = ReadDate(v); });
        Field(object, "StreakCurrent", [&](const Json& v) { record.StreakCurrent = ReadInt(v); });
        Field(object, "StreakBest", [&](const Json& v) { record.StreakBest = ReadInt(v); });
        Field(object, "StreakPreviousDay", [&](const Json& v) { record.StreakPreviousDay = ReadDate(v); });
        Field(object, "Theme", [&](const Json& v) {
            record.Theme = ReadEnum(v, Theme::None, Theme::Lifetime, Theme::Standard);
        });
        Field(object, "SpotifySearchOnly", [&](const Json& v) { record.SpotifySearchOnly = ReadBool(v); });
        Field(object, "SeenHowToPlay", [&](const Json& v) { record.SeenHowToPlay = ReadBool(v); });
        Field(object, "GamesStarted", [&](const Json& v) { record.GamesStarted = ReadInt(v); });
        Field(object, "GamesFinished", [&](const Json& v) { record.GamesFinished = ReadInt(v); });
        Field(object, "ConsentHasBeenChecked",
              [&](const Json& v) { record.ConsentHasBeenChecked = ReadBool(v); });
        Field(object, "HasReviewed", [&](const Json& v) { record.HasReviewed = ReadBool(v); });
    });
}

ParseResult Parse(QByteArrayView text, DailyProgressData& record) {
    return ParseWith(text, [&](const Json& json) {
        const Json& object = Object(json);
        Field(object, "Today", [&](const Json& v) { record.Today = ReadDate(v); });
        Field(object, "RecordData", [&](const Json& v) {
            if (!v.is_null()) record.RecordData = ReadRecord(v);
        });
        Field(object, "Games", [&](const Json& v) {
            if (v.is_null()) return;
            ReadMap(v, record.Games,
                    [](const Json& game) { return std::make_shared<GameData>(ReadGame(game)); });
        });
    });
}

ParseResult Parse(QByteArrayView text, RecordMap& record) {
    return ParseWith(text, [&](const Json& json) { ReadMap(json, record, ReadRecord); });
}

ParseResult Parse(QByteArrayView text, QStringList& record) {
    return ParseWith(text, [&](const Json& json) {
        if (!json.is_array()) throw Unreadable{};
        record.reserve(static_cast<qsizetype>(json.size()));
        for (const auto& id : json) record.append(ReadString(id));
    });
}

ParseResult Parse(QByteArrayView text, PlaylistMap& record) {
    return ParseWith(text, [&](const Json& json) { ReadMap(json, record, ReadPlaylistData); });
}

}  // namespace Saves::Format
