#include "saves/saveformat.h"

#include <QStringDecoder>

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Saves::Format {
namespace {

using Json = nlohmann::ordered_json;

// Thrown while reading when the text is not the record's form.
struct Unreadable {};

// ---- writing

// What a JSON string must escape: a control character, a quote or a backslash.
bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

// Whether any of eight bytes needs escaping (bit tricks on one word).
bool NeedsEscape8(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
    auto hasZero = [](std::uint64_t v) { return (v - ONES) & ~v & HIGHS; };
    const std::uint64_t control = (word - ONES * 0x20) & ~word & HIGHS;
    return (control | hasZero(word ^ (ONES * '"')) | hasZero(word ^ (ONES * '\\'))) != 0;
}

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

    // The shortest form that reads back, always plain with a decimal point: whole numbers with ".0". The
    // library's form is that up to 15 digits; beyond (1e15 and more, under 1e-4) it switches to an
    // exponent, where the plain shortest form takes over. Not finite: null.
    void Double(double value) {
        const std::string text = Json(value).dump();
        if (text.find_first_of("eE") == std::string::npos) {
            Raw(text);
            return;
        }
        char plain[400];
        const auto end = std::to_chars(plain, plain + sizeof plain, value, std::chars_format::fixed).ptr;
        Raw(std::string_view(plain, static_cast<std::size_t>(end - plain)));
        if (std::find(plain, end, '.') == end) Raw(".0");
    }

    // A string already in UTF-8 (valid, as the reader checked), escaped exactly as Quoted escapes it.
    void QuotedUtf8(std::string_view text) {
        char* out = Room(static_cast<qsizetype>(text.size()) * 6 + 2);
        *out++ = '"';
        const char* in = text.data();
        const char* const end = in + text.size();
        while (in < end) {
            // Runs without anything to escape are copied whole; most strings are one run.
            const char* run = in;
            while (end - run >= 8 && !NeedsEscape8(run)) run += 8;
            while (run < end && !NeedsEscape(static_cast<unsigned char>(*run))) ++run;
            std::memcpy(out, in, static_cast<std::size_t>(run - in));
            out += run - in;
            in = run;
            if (in < end) out = Escape(out, static_cast<unsigned char>(*in++));
        }
        *out++ = '"';
        _size = out - _out.data();
    }

    QByteArray Take() {
        _out.resize(_size);
        return std::move(_out);
    }

    QByteArrayView View() const { return QByteArrayView(_out.constData(), _size); }

private:
    static char* Escape(char* out, unsigned char c) {
        static constexpr char HEX[] = "0123456789abcdef";
        *out++ = '\\';
        switch (c) {
            case '"':
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case '\b':
                *out++ = 'b';
                break;
            case '\f':
                *out++ = 'f';
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = HEX[c >> 4];
                *out++ = HEX[c & 0xF];
        }
        return out;
    }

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

// A playlist up to its track list, which follows the key "tracks".
void WritePlaylistHead(TextWriter& out, const MusicData::Playlist& playlist) {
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
}

// A playlist after its track list.
void WritePlaylistTail(TextWriter& out, std::optional<qsizetype> length) {
    out.Raw(",\"length\":");
    WriteNullable(out, length, [&](qsizetype value) { out.Int(value); });
    out.Raw("}");
}

// A track list kept as text is written as it is, without being built: it is the written form. So a write
// on another thread reads only that text, which never changes.
void Write(TextWriter& out, const MusicData::Playlist& playlist) {
    WritePlaylistHead(out, playlist);
    if (const QByteArrayView kept = KeptText(playlist.tracks); !kept.isEmpty()) {
        out.Raw(std::string_view(kept.data(), static_cast<std::size_t>(kept.size())));
    } else if (playlist.tracks) {
        WriteArray(out, *playlist.tracks, [&](const MusicData::Track& track) { Write(out, track); });
    } else {
        out.Raw("null");
    }
    WritePlaylistTail(out, playlist.length());
}

// The entry's expiry and closing brace, after its playlist.
void WriteEntryTail(TextWriter& out, double expiry) {
    out.Raw(",\"PlaylistResponseExpiry\":");
    out.Double(expiry);
    out.Raw("}");
}

void Write(TextWriter& out, const PlaylistData& entry) {
    out.Raw("{\"PlaylistResponse\":");
    WriteNullable(out, entry.PlaylistResponse,
                  [&](const MusicData::Playlist& playlist) { Write(out, playlist); });
    WriteEntryTail(out, entry.PlaylistResponseExpiry);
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

// Room for the kept text and a typical built track, so that the text is not copied while it grows.
qsizetype Estimate(const PlaylistMap& map) {
    qsizetype bytes = 256 * map.Size();
    for (const auto& [key, entry] : map) {
        if (!entry.PlaylistResponse) continue;
        const MusicData::TrackList& tracks = entry.PlaylistResponse->tracks;
        const QByteArrayView kept = KeptText(tracks);
        bytes += kept.isEmpty() ? 512 * tracks.Count().value_or(0) : kept.size();
    }
    return bytes;
}

// ---- reading

using Element = simdjson::dom::element;
using Type = simdjson::dom::element_type;

int ReadInt(Element json) {
    if (json.type() == Type::INT64) {
        const std::int64_t value = json.get_int64().value_unsafe();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            throw Unreadable{};
        return static_cast<int>(value);
    }
    if (json.type() == Type::UINT64) {
        const std::uint64_t value = json.get_uint64().value_unsafe();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) throw Unreadable{};
        return static_cast<int>(value);
    }
    throw Unreadable{};
}

bool ReadBool(Element json) {
    if (json.type() != Type::BOOL) throw Unreadable{};
    return json.get_bool().value_unsafe();
}

double ReadDouble(Element json) {
    double value = 0;
    switch (json.type()) {
        case Type::DOUBLE:
            value = json.get_double().value_unsafe();
            break;
        case Type::INT64:
            value = static_cast<double>(json.get_int64().value_unsafe());
            break;
        case Type::UINT64:
            value = static_cast<double>(json.get_uint64().value_unsafe());
            break;
        default:
            throw Unreadable{};
    }
    // A number too large for a double could not be written back.
    if (!std::isfinite(value)) throw Unreadable{};
    return value;
}

// The text exactly as stored: a byte-order mark at the start of a string is a character of it (Qt's
// plain UTF-8 decoding would drop it, and two keys could become one).
QString Decode(std::string_view utf8) {
    if (utf8.empty()) return QStringLiteral("");
    if (utf8.size() >= 3 && std::memcmp(utf8.data(), "\xEF\xBB\xBF", 3) == 0) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// While a tamed text is read (see Tame): the one character of the placeholder string that stands for a
// value the parser could not hold; -1 otherwise.
thread_local int placeholderInUse = -1;

// A string's UTF-8. The placeholder fails the record that reads it, as the value it stands for would.
std::string_view Utf8(Element json) {
    const std::string_view text = json.get_string().value_unsafe();
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) == placeholderInUse) throw Unreadable{};
    return text;
}

QString ReadString(Element json) {
    if (json.type() == Type::NULL_VALUE) return {};
    if (json.type() != Type::STRING) throw Unreadable{};
    return Decode(Utf8(json));
}

LocalDateTime ReadDate(Element json) {
    if (json.type() != Type::STRING) throw Unreadable{};
    const auto value = LocalDateTime::FromString(ReadString(json));
    if (!value) throw Unreadable{};
    return *value;
}

bool IsNull(Element json) {
    return json.type() == Type::NULL_VALUE;
}

simdjson::dom::array Array(Element json) {
    if (json.type() != Type::ARRAY) throw Unreadable{};
    return json.get_array().value_unsafe();
}

// The fields of an object that the record knows, each the last of its name (a later duplicate wins, as
// it would in a tree); a missing key stays empty and leaves the field at its fresh value.
template <std::size_t N>
std::array<std::optional<Element>, N> Fields(Element json, const std::array<std::string_view, N>& names) {
    if (json.type() != Type::OBJECT) throw Unreadable{};
    std::array<std::optional<Element>, N> found;
    const simdjson::dom::object object = json.get_object().value_unsafe();
    for (const auto field : object) {
        for (std::size_t i = 0; i < N; ++i) {
            if (field.key == names[i]) {
                found[i] = field.value;
                break;
            }
        }
    }
    return found;
}

template <typename Read>
void If(const std::optional<Element>& field, Read read) {
    if (field) read(*field);
}

RecordData ReadRecord(Element json) {
    RecordData record;
    const auto [results] = Fields<1>(json, {"Results"});
    If(results, [&](Element v) {
        if (IsNull(v)) return;
        // Another length than seven: the counters that are there are kept, the rest stay 0, extras go.
        std::size_t i = 0;
        for (const Element count : Array(v)) {
            const int value = ReadInt(count);
            if (i < record.Results.size()) record.Results[i] = value;
            ++i;
        }
    });
    return record;
}

template <typename Enum>
Enum ReadEnum(Element json, Enum first, Enum last, Enum fallback) {
    const int value = ReadInt(json);
    if (value < static_cast<int>(first) || value > static_cast<int>(last)) return fallback;
    return static_cast<Enum>(value);
}

GuessData ReadGuess(Element json) {
    GuessData guess;
    const auto [id, status] = Fields<2>(json, {"Id", "Status"});
    If(id, [&](Element v) { guess.Id = ReadString(v); });
    If(status, [&](Element v) {
        guess.Status = ReadEnum(v, GuessStatus::Skip, GuessStatus::Correct, GuessStatus::Skip);
    });
    return guess;
}

GameData ReadGame(Element json) {
    GameData game;
    const auto [songId, complete, plays, guesses] =
        Fields<4>(json, {"SongId", "Complete", "Plays", "GuessDatas"});
    If(songId, [&](Element v) { game.SongId = ReadString(v); });
    If(complete, [&](Element v) { game.Complete = ReadBool(v); });
    If(plays, [&](Element v) { game.Plays = ReadInt(v); });
    If(guesses, [&](Element v) {
        if (IsNull(v)) return;
        for (const Element guess : Array(v)) {
            if (!IsNull(guess)) game.GuessDatas.append(ReadGuess(guess));
        }
    });
    return game;
}

MusicData::Track ReadTrack(Element json) {
    MusicData::Track track;
    const auto [image, artists, externalUrl, id, name, previewUrl] =
        Fields<6>(json, {"image", "artists", "external_url", "id", "name", "preview_url"});
    If(image, [&](Element v) { track.image = ReadString(v); });
    If(artists, [&](Element v) {
        if (IsNull(v)) return;
        const auto list = Array(v);
        QStringList names;
        names.reserve(static_cast<qsizetype>(list.size()));
        for (const Element artist : list) names.append(ReadString(artist));
        track.artists = std::move(names);
    });
    If(externalUrl, [&](Element v) { track.external_url = ReadString(v); });
    If(id, [&](Element v) { track.id = ReadString(v); });
    If(name, [&](Element v) { track.name = ReadString(v); });
    If(previewUrl, [&](Element v) { track.preview_url = ReadString(v); });
    return track;
}

// A string or null field of a track, written as the cache writes it.
void WriteTrackString(TextWriter& out, const std::optional<Element>& field) {
    if (!field || IsNull(*field)) {
        out.Raw("null");
        return;
    }
    if (field->type() != Type::STRING) throw Unreadable{};
    out.QuotedUtf8(Utf8(*field));
}

// A track list's written form and the number of tracks in it.
struct WrittenTracks {
    QByteArray text;
    qsizetype count = 0;
};

// The tracks array in the form the cache writes it, straight from the parsed text: what reading the tracks
// and writing them again would give, without building them.
WrittenTracks RewriteTracks(Element json) {
    WrittenTracks written;
    const auto list = Array(json);
    TextWriter out(static_cast<qsizetype>(list.size()) * 512);
    out.Raw("[");
    for (const Element track : list) {
        if (IsNull(track)) continue;
        if (written.count++ > 0) out.Raw(",");
        const auto [image, artists, externalUrl, id, name, previewUrl] =
            Fields<6>(track, {"image", "artists", "external_url", "id", "name", "preview_url"});
        out.Raw("{\"image\":");
        WriteTrackString(out, image);
        out.Raw(",\"artists\":");
        if (!artists || IsNull(*artists)) {
            out.Raw("null");
        } else {
            out.Raw("[");
            bool first = true;
            for (const Element artist : Array(*artists)) {
                if (!first) out.Raw(",");
                first = false;
                WriteTrackString(out, artist);
            }
            out.Raw("]");
        }
        out.Raw(",\"external_url\":");
        WriteTrackString(out, externalUrl);
        out.Raw(",\"id\":");
        WriteTrackString(out, id);
        out.Raw(",\"name\":");
        WriteTrackString(out, name);
        out.Raw(",\"preview_url\":");
        WriteTrackString(out, previewUrl);
        out.Raw("}");
    }
    out.Raw("]");
    // Kept for as long as the cache lives: without the room reserved for writing, with the parser's.
    const QByteArrayView text = out.View();
    written.text = QByteArray(text.size() + PARSE_PADDING, ' ');
    std::memcpy(written.text.data(), text.data(), static_cast<std::size_t>(text.size()));
    written.text.truncate(text.size());
    return written;
}

QList<MusicData::Track> ReadTracks(Element json) {
    const auto list = Array(json);
    QList<MusicData::Track> read;
    read.reserve(static_cast<qsizetype>(list.size()));
    for (const Element track : list) {
        if (!IsNull(track)) read.append(ReadTrack(track));
    }
    return read;
}

// A map of records keyed by playlist id; an entry that is null holds no record and is left out. Linear in
// the entries: the map's own index finds a repeated key.
template <typename V, typename Read>
void ReadMap(Element json, OrderedMap<V>& map, Read read) {
    if (json.type() != Type::OBJECT) throw Unreadable{};
    const auto object = json.get_object().value_unsafe();
    map.Reserve(static_cast<qsizetype>(object.size()));
    for (const auto field : object) {
        if (IsNull(field.value)) continue;
        map.Insert(Decode(field.key), read(field.value));
    }
}

// ---- values the parser cannot hold

// The parser's own limit: it takes one level more only when the innermost container there is empty.
static_assert(MAX_DEPTH + 1 == simdjson::DEFAULT_MAX_DEPTH);

struct Tamed {
    QByteArray text;
    char placeholder;
};

// Checks a text's JSON grammar without building anything, marking where the values are that the parser
// cannot hold. Iterative, so that no nesting is too deep for it.
class Scanner {
public:
    explicit Scanner(QByteArrayView text) : _begin(text.data()), _at(_begin), _end(_begin + text.size()) {}

    // False when the text is not JSON.
    bool Scan() {
        bool wantValue = true;
        for (;;) {
            SkipSpace();
            if (wantValue) {
                if (_at == _end) return false;
                if (*_at != '[' && *_at != '{') {
                    if (!Scalar()) return false;
                    wantValue = false;
                    continue;
                }
                const char close = *_at == '[' ? ']' : '}';
                Open(close);
                SkipSpace();
                if (_at < _end && *_at == close) {
                    Close();
                    wantValue = false;
                } else if (close == '}' && !Key()) {
                    return false;
                }
                continue;
            }
            if (_open.empty()) return _at == _end;
            if (_at == _end) return false;
            if (*_at == _open.back()) {
                Close();
            } else if (*_at == ',') {
                ++_at;
                if (_open.back() == '}' && !Key()) return false;
                wantValue = true;
            } else {
                return false;
            }
        }
    }

    // The spans, in order, of the values the parser cannot hold.
    const std::vector<std::pair<qsizetype, qsizetype>>& Cuts() const { return _cuts; }

    // A control character that no string of the text holds: a string holds one only through an escape.
    std::optional<char> UnusedControl() const {
        for (int c = 0; c < 0x20; ++c) {
            if ((_escapedControls & (1U << c)) == 0) return static_cast<char>(c);
        }
        return std::nullopt;
    }

private:
    void SkipSpace() {
        while (_at < _end && (*_at == ' ' || *_at == '\n' || *_at == '\r' || *_at == '\t')) ++_at;
    }

    bool Digits() {
        const char* start = _at;
        while (_at < _end && *_at >= '0' && *_at <= '9') ++_at;
        return _at > start;
    }

    void Open(char close) {
        _open.push_back(close);
        if (_open.size() == MAX_DEPTH + 1) _cutStart = _at - _begin;
        ++_at;
    }

    void Close() {
        ++_at;
        if (_open.size() == MAX_DEPTH + 1) _cuts.emplace_back(_cutStart, _at - _begin);
        _open.pop_back();
    }

    // A key and its colon.
    bool Key() {
        SkipSpace();
        if (_at == _end || *_at != '"' || !String()) return false;
        SkipSpace();
        if (_at == _end || *_at != ':') return false;
        ++_at;
        return true;
    }

    bool Scalar() {
        switch (*_at) {
            case '"':
                return String();
            case 't':
                return Word("true");
            case 'f':
                return Word("false");
            case 'n':
                return Word("null");
            default:
                return Number();
        }
    }

    bool Word(std::string_view word) {
        if (std::string_view(_at, static_cast<std::size_t>(_end - _at)).substr(0, word.size()) != word)
            return false;
        _at += word.size();
        return true;
    }

    bool Number() {
        const char* start = _at;
        bool whole = true;
        if (*_at == '-') ++_at;
        if (_at < _end && *_at == '0') {
            ++_at;
        } else if (!Digits()) {
            return false;
        }
        if (_at < _end && *_at == '.') {
            whole = false;
            ++_at;
            if (!Digits()) return false;
        }
        if (_at < _end && (*_at == 'e' || *_at == 'E')) {
            whole = false;
            ++_at;
            if (_at < _end && (*_at == '+' || *_at == '-')) ++_at;
            if (!Digits()) return false;
        }
        // Short whole numbers always fit; any other is asked of the parser itself, so that both agree.
        const std::size_t length = static_cast<std::size_t>(_at - start);
        if (_open.size() <= MAX_DEPTH && !(whole && length <= 18)) {
            Element number;
            if (_numbers.parse(start, length).get(number) != simdjson::SUCCESS)
                _cuts.emplace_back(start - _begin, _at - _begin);
        }
        return true;
    }

    bool String() {
        ++_at;
        while (_at < _end) {
            const auto c = static_cast<unsigned char>(*_at++);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') continue;
            if (_at == _end) return false;
            switch (*_at++) {
                case '"':
                case '\\':
                case '/':
                    break;
                case 'b':
                    _escapedControls |= 1U << '\b';
                    break;
                case 'f':
                    _escapedControls |= 1U << '\f';
                    break;
                case 'n':
                    _escapedControls |= 1U << '\n';
                    break;
                case 'r':
                    _escapedControls |= 1U << '\r';
                    break;
                case 't':
                    _escapedControls |= 1U << '\t';
                    break;
                case 'u': {
                    if (_end - _at < 4) return false;
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const char h = *_at++;
                        const int digit = h >= '0' && h <= '9'   ? h - '0'
                                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                                 : -1;
                        if (digit < 0) return false;
                        code = code * 16 + static_cast<unsigned>(digit);
                    }
                    if (code < 0x20) _escapedControls |= 1U << code;
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    const char* const _begin;
    const char* _at;
    const char* const _end;
    // The closing brackets of the containers open at _at.
    std::vector<char> _open;
    qsizetype _cutStart = 0;
    std::vector<std::pair<qsizetype, qsizetype>> _cuts;
    std::uint32_t _escapedControls = 0;
    simdjson::dom::parser _numbers;
};

// The text with each value the parser cannot hold (a container nested deeper than MAX_DEPTH, a number
// beyond 64 bits or a double's range) replaced by a placeholder: a string of one control character that
// no string of the text holds. Nothing when the text is not JSON, holds no such value, or uses every
// control character.
std::optional<Tamed> Tame(QByteArrayView text) {
    if (!simdjson::validate_utf8(text.data(), static_cast<std::size_t>(text.size()))) return std::nullopt;
    Scanner scanner(text);
    if (!scanner.Scan() || scanner.Cuts().empty()) return std::nullopt;
    const std::optional<char> placeholder = scanner.UnusedControl();
    if (!placeholder) return std::nullopt;

    static constexpr char HEX[] = "0123456789abcdef";
    const char quoted[] = {'"', '\\', 'u', '0', '0', HEX[*placeholder >> 4], HEX[*placeholder & 0xF], '"'};
    Tamed tamed{QByteArray(), *placeholder};
    tamed.text.reserve(text.size());
    qsizetype copied = 0;
    for (const auto& [start, end] : scanner.Cuts()) {
        tamed.text.append(text.sliced(copied, start - copied));
        tamed.text.append(quoted, sizeof quoted);
        copied = end;
    }
    tamed.text.append(text.sliced(copied));
    return tamed;
}

// Sets the placeholder that the strings read are checked against, for one read.
class PlaceholderScope {
public:
    explicit PlaceholderScope(int placeholder) : _previous(std::exchange(placeholderInUse, placeholder)) {}
    ~PlaceholderScope() { placeholderInUse = _previous; }
    PlaceholderScope(const PlaceholderScope&) = delete;
    PlaceholderScope& operator=(const PlaceholderScope&) = delete;

private:
    int _previous;
};

// `padding`: how many bytes may be read after the text's end (any value), so that the parser need not
// copy it. `read` gets the root and, when it is the text's own, the bytes parsed (the file's, without a
// byte-order mark); empty when they are another text.
template <typename Read>
ParseResult ParseWith(simdjson::dom::parser& parser, QByteArrayView text, qsizetype padding, Read read) {
    // A byte-order mark at the very start: the file was written by another tool (ours never write one);
    // read past it.
    if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);
    Element json;
    simdjson::error_code error =
        parser.parse(text.data(), static_cast<std::size_t>(text.size()), padding < PARSE_PADDING).get(json);
    std::optional<Tamed> tamed;
    if (error == simdjson::DEPTH_ERROR || error == simdjson::NUMBER_ERROR) {
        // Such a value under a key that the record does not read is skipped like any other there: the
        // rest is read around a placeholder, which fails the record only where it is read.
        tamed = Tame(text);
        if (tamed) {
            error =
                parser.parse(tamed->text.constData(), static_cast<std::size_t>(tamed->text.size())).get(json);
        }
    }
    if (error != simdjson::SUCCESS) return ParseResult::Unreadable;
    if (IsNull(json)) return ParseResult::Null;
    const PlaceholderScope placeholder(tamed ? static_cast<unsigned char>(tamed->placeholder) : -1);
    try {
        if constexpr (std::is_invocable_v<Read, Element, QByteArrayView>) {
            read(json, tamed ? QByteArrayView() : text);
        } else {
            read(json);
        }
    } catch (const Unreadable&) {
        return ParseResult::Unreadable;
    }
    return ParseResult::Parsed;
}

// The bytes allocated after a text's end (Qt gives no const way to ask; asking changes nothing).
qsizetype RoomAfter(const QByteArray& text) {
    return const_cast<QByteArray&>(text).data_ptr().freeSpaceAtEnd();
}

// The small saves: a parser of their own for each read, the text copied into its padded buffer.
template <typename Read>
ParseResult ParseWith(QByteArrayView text, Read read) {
    simdjson::dom::parser parser;
    return ParseWith(parser, text, 0, read);
}

// The parser of a Parser, or a fresh one while it is in use (a list built while a read holds it).
class Borrowed {
public:
    explicit Borrowed(Parser& parser) : _parser(parser), _busy(parser.InUse()) { parser.SetInUse(true); }
    ~Borrowed() { _parser.SetInUse(_busy); }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;

    simdjson::dom::parser& Get() {
        if (!_busy) return _parser.Simdjson();
        if (!_own) _own.emplace();
        return *_own;
    }

private:
    Parser& _parser;
    bool _busy;
    std::optional<simdjson::dom::parser> _own;
};

// ---- the playlist cache's track lists, kept as text

// A track list kept as the text that writing it gives, built when first read: bytes of the file read where
// the file was in that form (the usual case: the cache wrote it), or that form made from it.
class KeptTracks final : public MusicData::TrackSource {
public:
    KeptTracks(QByteArray text, qsizetype offset, qsizetype size, qsizetype count,
               std::shared_ptr<Parser> parser)
        : _text(std::move(text)), _offset(offset), _size(size), _count(count), _parser(std::move(parser)) {}

    qsizetype Count() const override { return _count; }
    QByteArrayView Text() const { return QByteArrayView(_text).sliced(_offset, _size); }

    QList<MusicData::Track> Build() const override {
        QList<MusicData::Track> tracks;
        const qsizetype padding = _text.size() - _offset - _size + RoomAfter(_text);
        Borrowed parser(*_parser);
        const ParseResult result =
            ParseWith(parser.Get(), Text(), padding, [&](Element json) { tracks = ReadTracks(json); });
        // The text is the written form of tracks the read already checked.
        Q_ASSERT(result == ParseResult::Parsed);
        return result == ParseResult::Parsed ? tracks : QList<MusicData::Track>{};
    }

private:
    QByteArray _text;
    qsizetype _offset;
    qsizetype _size;
    qsizetype _count;
    std::shared_ptr<Parser> _parser;
};

// Follows a text in the written form: a track list, and literal text.
class WrittenForm {
public:
    WrittenForm(const char* at, const char* end) : _at(at), _end(end) {}

    const char* At() const { return _at; }

    bool Literal(QByteArrayView text) {
        if (_end - _at < text.size() ||
            std::memcmp(_at, text.data(), static_cast<std::size_t>(text.size())) != 0)
            return false;
        _at += text.size();
        return true;
    }

    // A literal of known length, compared in a few instructions.
    template <std::size_t N>
    bool Literal(const char (&text)[N]) {
        constexpr auto size = static_cast<std::ptrdiff_t>(N - 1);
        if (_end - _at < size || std::memcmp(_at, text, N - 1) != 0) return false;
        _at += size;
        return true;
    }

    // A track list as Write writes one, counting its tracks; false at anything else (extra, missing or
    // reordered keys, a null track, space between tokens, an escape the writer would not write).
    bool Tracks(qsizetype& count) {
        count = 0;
        if (!Literal("[")) return false;
        if (Literal("]")) return true;
        do {
            ++count;
            if (!Literal("{\"image\":") || !StringOrNull() || !Literal(",\"artists\":") || !Artists() ||
                !Literal(",\"external_url\":") || !StringOrNull() || !Literal(",\"id\":") ||
                !StringOrNull() || !Literal(",\"name\":") || !StringOrNull() ||
                !Literal(",\"preview_url\":") || !StringOrNull() || !Literal("}"))
                return false;
        } while (Literal(","));
        return Literal("]");
    }

private:
    bool Artists() {
        if (Literal("null")) return true;
        if (!Literal("[")) return false;
        if (Literal("]")) return true;
        do {
            if (!StringOrNull()) return false;
        } while (Literal(","));
        return Literal("]");
    }

    bool StringOrNull() { return Literal("null") || String(); }

    // A string escaped as little as JSON allows, as the writer escapes (the parser already checked its
    // UTF-8).
    bool String() {
        if (!Literal("\"")) return false;
        for (;;) {
            SkipPlain();
            if (_at == _end) return false;
            const char c = *_at++;
            if (c == '"') return true;
            if (c != '\\' || _at == _end) return false;
            switch (*_at++) {
                case '"':
                case '\\':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    continue;
                case 'u':
                    if (!ControlEscape()) return false;
                    continue;
                default:
                    return false;
            }
        }
    }

    // Up to the next byte that a string escapes, or its closing quote: most strings hold none.
    void SkipPlain() {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i lastControl = _mm_set1_epi8(0x1f);
        while (_end - _at >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_at));
            const __m128i special =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                             _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes));
            if (const int mask = _mm_movemask_epi8(special); mask != 0) {
                _at += __builtin_ctz(static_cast<unsigned>(mask));
                return;
            }
            _at += 16;
        }
#endif
        while (_end - _at >= 8 && !NeedsEscape8(_at)) _at += 8;
        while (_at < _end && !NeedsEscape(static_cast<unsigned char>(*_at))) ++_at;
    }

    // The four hex digits of a control character without a short escape, in lower case.
    bool ControlEscape() {
        if (_end - _at < 4 || _at[0] != '0' || _at[1] != '0' || (_at[2] != '0' && _at[2] != '1'))
            return false;
        const char low = _at[3];
        const int digit = low >= '0' && low <= '9'   ? low - '0'
                          : low >= 'a' && low <= 'f' ? low - 'a' + 10
                                                     : -1;
        if (digit < 0) return false;
        const int code = (_at[2] - '0') * 16 + digit;
        if (code == '\b' || code == '\f' || code == '\n' || code == '\r' || code == '\t') return false;
        _at += 4;
        return true;
    }

    const char* _at;
    const char* _end;
};

// Reads the cache's map. Kept track lists are the bytes of the file wherever the file is in the written
// form: the text is followed entry by entry and compared with the written form of what was read from it,
// so that a list is taken as it stands only when its whole entry is that form (no key repeated, none
// unknown). After the first difference the rest is not followed, and lists are rewritten.
class CacheReader {
public:
    CacheReader(const QByteArray& file, QByteArrayView parsed, TrackReading reading,
                std::shared_ptr<Parser> parser)
        : _file(file),
          _form(parsed.data(), parsed.data() + parsed.size()),
          _following(reading == TrackReading::OnFirstUse && !parsed.isEmpty()),
          _reading(reading),
          _parser(std::move(parser)) {}

    void Read(Element json, PlaylistMap& map) {
        if (json.type() != Type::OBJECT) throw Unreadable{};
        const auto object = json.get_object().value_unsafe();
        map.Reserve(static_cast<qsizetype>(object.size()));
        _following = _following && _form.Literal("{");
        bool first = true;
        for (const auto field : object) {
            // The writer writes no null entry.
            if (IsNull(field.value)) {
                _following = false;
                continue;
            }
            map.Insert(Decode(field.key), ReadEntry(field.key, field.value, first));
            first = false;
        }
    }

private:
    PlaylistData ReadEntry(std::string_view key, Element json, bool first) {
        PlaylistData entry;
        std::optional<Element> tracks;
        const auto [response, expiry] = Fields<2>(json, {"PlaylistResponse", "PlaylistResponseExpiry"});
        If(response, [&](Element v) { entry.PlaylistResponse = ReadPlaylist(v, tracks); });
        If(expiry, [&](Element v) { entry.PlaylistResponseExpiry = ReadDouble(v); });
        const bool listed = entry.PlaylistResponse && tracks && !IsNull(*tracks);
        if (listed && _reading == TrackReading::Now) {
            entry.PlaylistResponse->tracks = ReadTracks(*tracks);
            return entry;
        }
        std::shared_ptr<const KeptTracks> kept = Follow(key, entry, listed, first);
        if (listed && !kept) {
            WrittenTracks written = RewriteTracks(*tracks);
            const qsizetype size = written.text.size();
            kept = std::make_shared<KeptTracks>(std::move(written.text), 0, size, written.count, _parser);
        }
        if (kept) entry.PlaylistResponse->tracks = MusicData::TrackList(std::move(kept));
        return entry;
    }

    // The playlist without its tracks, whose element is left in `tracks`. "length" is derived from the
    // tracks and not read.
    static MusicData::PlaylistPtr ReadPlaylist(Element json, std::optional<Element>& tracks) {
        if (IsNull(json)) return nullptr;
        auto playlist = std::make_shared<MusicData::Playlist>();
        const auto [id, image, name, description, official, list] =
            Fields<6>(json, {"id", "image", "name", "description", "official", "tracks"});
        If(id, [&](Element v) { playlist->id = ReadString(v); });
        If(image, [&](Element v) { playlist->image = ReadString(v); });
        If(name, [&](Element v) { playlist->name = ReadString(v); });
        If(description, [&](Element v) { playlist->description = ReadString(v); });
        If(official, [&](Element v) { playlist->official = ReadBool(v); });
        tracks = list;
        return playlist;
    }

    // Follows the entry in the text; its track list when the entry is in the written form and has one.
    std::shared_ptr<const KeptTracks> Follow(std::string_view key, const PlaylistData& entry, bool listed,
                                             bool first) {
        if (!_following) return nullptr;
        _following = false;
        TextWriter expected(256);
        if (!first) expected.Raw(",");
        expected.QuotedUtf8(key);
        expected.Raw(":{\"PlaylistResponse\":");
        std::shared_ptr<const KeptTracks> kept;
        const MusicData::Playlist* playlist = entry.PlaylistResponse.get();
        if (!playlist) {
            expected.Raw("null");
        } else {
            WritePlaylistHead(expected, *playlist);
            if (!_form.Literal(expected.View())) return nullptr;
            expected = TextWriter(64);
            std::optional<qsizetype> count;
            if (listed) {
                const char* begin = _form.At();
                qsizetype tracks = 0;
                if (!_form.Tracks(tracks)) return nullptr;
                kept = std::make_shared<KeptTracks>(_file, begin - _file.constData(), _form.At() - begin,
                                                    tracks, _parser);
                count = tracks;
            } else {
                expected.Raw("null");
            }
            WritePlaylistTail(expected, count);
        }
        WriteEntryTail(expected, entry.PlaylistResponseExpiry);
        if (!_form.Literal(expected.View())) return nullptr;
        _following = true;
        return kept;
    }

    const QByteArray& _file;
    WrittenForm _form;
    bool _following;
    TrackReading _reading;
    std::shared_ptr<Parser> _parser;
};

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
    return ParseWith(text, [&](Element json) {
        const auto [today, streakCurrent, streakBest, streakPreviousDay, theme, spotifySearchOnly,
                    seenHowToPlay, gamesStarted, gamesFinished, consentHasBeenChecked, hasReviewed] =
            Fields<11>(json, {"Today", "StreakCurrent", "StreakBest", "StreakPreviousDay", "Theme",
                              "SpotifySearchOnly", "SeenHowToPlay", "GamesStarted", "GamesFinished",
                              "ConsentHasBeenChecked", "HasReviewed"});
        If(today, [&](Element v) { record.Today = ReadDate(v); });
        If(streakCurrent, [&](Element v) { record.StreakCurrent = ReadInt(v); });
        If(streakBest, [&](Element v) { record.StreakBest = ReadInt(v); });
        If(streakPreviousDay, [&](Element v) { record.StreakPreviousDay = ReadDate(v); });
        If(theme,
           [&](Element v) { record.Theme = ReadEnum(v, Theme::None, Theme::Lifetime, Theme::Standard); });
        If(spotifySearchOnly, [&](Element v) { record.SpotifySearchOnly = ReadBool(v); });
        If(seenHowToPlay, [&](Element v) { record.SeenHowToPlay = ReadBool(v); });
        If(gamesStarted, [&](Element v) { record.GamesStarted = ReadInt(v); });
        If(gamesFinished, [&](Element v) { record.GamesFinished = ReadInt(v); });
        If(consentHasBeenChecked, [&](Element v) { record.ConsentHasBeenChecked = ReadBool(v); });
        If(hasReviewed, [&](Element v) { record.HasReviewed = ReadBool(v); });
    });
}

ParseResult Parse(QByteArrayView text, DailyProgressData& record) {
    return ParseWith(text, [&](Element json) {
        const auto [today, recordData, games] = Fields<3>(json, {"Today", "RecordData", "Games"});
        If(today, [&](Element v) { record.Today = ReadDate(v); });
        If(recordData, [&](Element v) {
            if (!IsNull(v)) record.RecordData = ReadRecord(v);
        });
        If(games, [&](Element v) {
            if (IsNull(v)) return;
            ReadMap(v, record.Games, [](Element game) { return std::make_shared<GameData>(ReadGame(game)); });
        });
    });
}

ParseResult Parse(QByteArrayView text, RecordMap& record) {
    return ParseWith(text, [&](Element json) { ReadMap(json, record, ReadRecord); });
}

ParseResult Parse(QByteArrayView text, QStringList& record) {
    return ParseWith(text, [&](Element json) {
        const auto list = Array(json);
        record.reserve(static_cast<qsizetype>(list.size()));
        for (const Element id : list) record.append(ReadString(id));
    });
}

ParseResult Parse(const QByteArray& text, PlaylistMap& record, TrackReading tracks,
                  std::shared_ptr<Parser> parser) {
    if (!parser) parser = std::make_shared<Parser>();
    Borrowed borrowed(*parser);
    return ParseWith(borrowed.Get(), text, RoomAfter(text), [&](Element json, QByteArrayView parsed) {
        CacheReader(text, parsed, tracks, parser).Read(json, record);
    });
}

QByteArrayView KeptText(const MusicData::TrackList& tracks) {
    const auto* kept = dynamic_cast<const KeptTracks*>(tracks.Source());
    return kept ? kept->Text() : QByteArrayView();
}

Parser::Parser() : _parser(std::make_unique<simdjson::dom::parser>()) {}
Parser::~Parser() = default;

void Parser::Trim(std::size_t bytes) {
    if (_parser->capacity() <= bytes) return;
    // A parser that could not allocate anew allocates at its next parse.
    [[maybe_unused]] const simdjson::error_code error = _parser->allocate(bytes, _parser->max_depth());
}

}  // namespace Saves::Format
