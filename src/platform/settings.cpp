/*
 * Builds the app's settings from one constant table: a key starts with its default, which the
 * command line, the environment or the settings file may override, in that order of preference.
 * Load takes the text from the first source that has one and runs it through Parse, so only a
 * checked, typed value replaces the default. A text that fails leaves the default and logs a
 * warning with its source and the reason, and lower sources are not tried. Values lie in an array
 * indexed by key, which ties the order of the table to the order of the keys.
 */
#include "platform/settings.h"

#include "engine/log.h"
#include "platform/webrequest.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QHash>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <iterator>
#include <limits>
#include <optional>

namespace platform {
namespace {

using Key = Settings::Key;
using Type = Settings::Type;

// What a value must be beyond its type.
enum class Rule {
    None,
    Host,  // a host name or an IP address
    Base,  // an address others are resolved against: a missing final "/" is added
    Mail,  // a mail address, put after "mailto:"
};

struct Definition {
    Key key{};
    const char* name = nullptr;
    Type type{};
    const char* defaultText = nullptr;
    const char* valueName = nullptr;
    const char* help = nullptr;
    // Keeps the value out of the help text and of Describe; the default has to be empty, which is
    // checked at compile time.
    bool secret = false;
    Rule rule = Rule::None;
    // Both bounds are inclusive and apply to Int settings. An entry that sets neither accepts 1 up
    // to the largest int, so 0 is refused.
    qint64 min = 1;
    qint64 max = std::numeric_limits<int>::max();
};

// For byte sizes, which may pass the default upper bound of 2147483647.
constexpr qint64 ANY_SIZE = std::numeric_limits<qint64>::max();

// An entry's position has to equal the number of its key. Fields left out take the defaults of
// Definition, so an Int entry without bounds still has a range.
constexpr Definition DEFINITIONS[] = {
    {.key = Key::CatalogueBaseUrl,
     .name = "catalogue_base_url",
     .type = Type::Url,
     .defaultText = "https://api.music.apple.com/v1/catalog/",
     .valueName = "url",
     .help = "Base address of the music catalogue API.",
     .rule = Rule::Base},
    {.key = Key::CatalogueDeveloperToken,
     .name = "catalogue_developer_token",
     .type = Type::String,
     .defaultText = "",
     .valueName = "token",
     .help = "Developer token for the music catalogue API.",
     .secret = true},
    {.key = Key::CatalogueMaxIdsPerRequest,
     .name = "catalogue_max_ids_per_request",
     .type = Type::Int,
     .defaultText = "25",
     .valueName = "n",
     .help = "Most playlist ids asked for in one catalogue request."},
    {.key = Key::CatalogueMaxSearchLimit,
     .name = "catalogue_max_search_limit",
     .type = Type::Int,
     .defaultText = "25",
     .valueName = "n",
     .help = "Most results asked for in one catalogue search."},
    {.key = Key::SpotifyApiBaseUrl,
     .name = "spotify_api_base_url",
     .type = Type::Url,
     .defaultText = "https://api.spotify.com/",
     .valueName = "url",
     .help = "Base address of the Spotify Web API.",
     .rule = Rule::Base},
    {.key = Key::SpotifyTokenUrl,
     .name = "spotify_token_url",
     .type = Type::Url,
     .defaultText = "https://accounts.spotify.com/api/token",
     .valueName = "url",
     .help = "Address that gives Spotify access tokens for client credentials."},
    {.key = Key::SpotifyClientCredentials,
     .name = "spotify_client_credentials",
     .type = Type::Credentials,
     .defaultText = "",
     .valueName = "pairs",
     .help = "Spotify client credentials, comma-separated id:secret pairs.",
     .secret = true},
    {.key = Key::PlaylistListUrl,
     .name = "playlist_list_url",
     .type = Type::Url,
     .defaultText = "",
     .valueName = "url",
     .help = "Address of the curated playlist list; empty uses the built-in list."},
    {.key = Key::ProbeHost,
     .name = "probe_host",
     .type = Type::String,
     .defaultText = "1.1.1.1",
     .valueName = "host",
     .help = "Host the connectivity probe connects to.",
     .rule = Rule::Host},
    {.key = Key::ProbePort,
     .name = "probe_port",
     .type = Type::Int,
     .defaultText = "53",
     .valueName = "port",
     .help = "TCP port of the connectivity probe.",
     .max = 65535},
    {.key = Key::ProbeTimeLimitMs,
     .name = "probe_time_limit_ms",
     .type = Type::Int,
     .defaultText = "2000",
     .valueName = "ms",
     .help = "How long the connectivity probe waits, in milliseconds."},
    {.key = Key::RequestTimeLimitMs,
     .name = "request_time_limit_ms",
     .type = Type::Int,
     .defaultText = "15000",
     .valueName = "ms",
     .help = "How long a web request may take, in milliseconds."},
    {.key = Key::MaxResponseBodyBytes,
     .name = "max_response_body_bytes",
     .type = Type::Int,
     .defaultText = "33554432",
     .valueName = "bytes",
     .help = "Largest response body a web request accepts, in bytes.",
     .max = ANY_SIZE},
    {.key = Key::MaxSaveFileBytes,
     .name = "max_save_file_bytes",
     .type = Type::Int,
     .defaultText = "268435456",
     .valueName = "bytes",
     .help = "Largest save file that is read, in bytes.",
     .max = ANY_SIZE},
    {.key = Key::AnalyticsUrl,
     .name = "analytics_url",
     .type = Type::Url,
     .defaultText = "",
     .valueName = "url",
     .help = "Address usage events are posted to; empty keeps them on this device."},
    {.key = Key::StorePageUrl,
     .name = "store_page_url",
     .type = Type::Url,
     .defaultText = "https://play.google.com/store/apps/details?id=com.tunefox.app",
     .valueName = "url",
     .help = "The app's store page, opened when the review flow cannot run."},
    {.key = Key::PrivacyPolicyUrl,
     .name = "privacy_policy_url",
     .type = Type::Url,
     .defaultText = "https://tunefox.app/privacy",
     .valueName = "url",
     .help = "The privacy policy the settings open."},
    {.key = Key::MusicProviderUrl,
     .name = "music_provider_url",
     .type = Type::Url,
     .defaultText = "https://music.apple.com/",
     .valueName = "url",
     .help = "The music provider's web page, linked from the credits."},
    {.key = Key::SupportMailAddress,
     .name = "support_mail_address",
     .type = Type::String,
     .defaultText = "support@tunefox.app",
     .valueName = "address",
     .help = "The support mail address the review prompt and the settings' contact link write to.",
     .rule = Rule::Mail},
};

// A key added without its entry, or the reverse, stops the build here.
static_assert(std::size(DEFINITIONS) == Settings::KEY_COUNT);
// Checks the order at compile time: InfoOf uses the key as an index into a list made in table
// order, so two swapped entries would describe each other's setting.
static_assert([] {
    for (std::size_t i = 0; i < std::size(DEFINITIONS); ++i) {
        const Definition& definition = DEFINITIONS[i];
        if (static_cast<std::size_t>(definition.key) != i) return false;
        // A secret in the source would ship with every copy of the app.
        if (definition.secret && definition.defaultText[0] != '\0') return false;
    }
    return true;
}());

QString Latin1(const char* text) {
    return QString::fromLatin1(text);
}

// "probe_port" gives "probe-port", typed as --probe-port.
QString OptionName(const Definition& definition) {
    return Latin1(definition.name).replace(QLatin1Char('_'), QLatin1Char('-'));
}

// "probe_port" gives "TUNEFOX_PROBE_PORT".
QString EnvironmentVariable(const Definition& definition) {
    return QStringLiteral("TUNEFOX_") + Latin1(definition.name).toUpper();
}

// A value as found, before it is checked.
struct Found {
    QString text;
    QString source;  // "the environment (TUNEFOX_PROBE_PORT)", for the warning
};

// Splits at commas, trims the items and drops empty ones: " a, ,b" gives "a" and "b". An empty
// text gives an empty list, which is how a list setting is left unset.
QStringList Items(const QString& text) {
    QStringList items;
    for (const QString& item : text.split(QLatin1Char(','))) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty()) items.append(trimmed);
    }
    return items;
}

// Leaves the judgement to QUrl: a strict setHost that fails leaves the URL without a host. The
// text must be a host alone, so "host:53" is refused.
bool IsHost(const QString& text) {
    if (text.isEmpty()) return false;
    QUrl url;
    url.setHost(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

// One name, an "@" and a host; nothing that would add a header, a second address or a query to the
// "mailto:" link it goes into.
bool IsMailAddress(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // The first test covers both no "@" at all (-1) and nothing before it (0); the second refuses
    // a further "@".
    if (at <= 0 || at != text.lastIndexOf(QLatin1Char('@'))) return false;
    for (const QChar c : text.left(at)) {
        if (c.isSpace() || QStringLiteral("?&#,;:<>\"()[]\\%/").contains(c)) return false;
    }
    // With nothing after the "@" the host is empty, which IsHost refuses.
    return IsHost(text.mid(at + 1));
}

// The value, or why the text is not one; `problem` never quotes the text, as it may be a secret.
std::optional<Settings::Value> Parse(const Definition& definition, const QString& raw, QString& problem) {
    // Spaces around a value are dropped for all types and sources, even those a quoted value in
    // the file had kept.
    const QString text = raw.trimmed();
    switch (definition.type) {
        case Type::String:
            if (definition.rule == Rule::Host && !IsHost(text)) {
                problem = QStringLiteral("is not a host name or address");
                return std::nullopt;
            }
            if (definition.rule == Rule::Mail && !IsMailAddress(text)) {
                problem = QStringLiteral("is not a mail address");
                return std::nullopt;
            }
            // A String setting without a rule takes any text, the empty one included.
            return text;
        case Type::Int: {
            bool ok = false;
            // Base 10 refuses forms such as "0x10". A number too large for 64 bits also fails
            // here, so it is reported as no whole number and not as above the limit.
            const qint64 number = text.toLongLong(&ok, 10);
            if (!ok) {
                problem = QStringLiteral("is not a whole number");
                return std::nullopt;
            }
            // For probe_port, 70000 gives "is above 65535" and 0 gives "is below 1".
            if (number < definition.min || number > definition.max) {
                problem = number < definition.min ? QStringLiteral("is below %1").arg(definition.min)
                                                  : QStringLiteral("is above %1").arg(definition.max);
                return std::nullopt;
            }
            return number;
        }
        case Type::Url: {
            // An empty address is a value only where the default is empty too, as for
            // analytics_url. For the other addresses it goes on to the checks below and fails for
            // want of a scheme and host.
            if (text.isEmpty() && definition.defaultText[0] == '\0') return QUrl();
            QUrl url(text, QUrl::StrictMode);
            if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") ||
                url.host().isEmpty()) {
                problem = QStringLiteral("is not an http or https address");
                return std::nullopt;
            }
            // Encoded, so that an escaped "/" in the path stays one.
            const QString path = url.path(QUrl::FullyEncoded);
            // Resolving a relative address replaces whatever follows the last "/": "songs" against
            // a path of "/v1" gives "/songs", against "/v1/" it gives "/v1/songs".
            if (definition.rule == Rule::Base && !path.endsWith(QLatin1Char('/')))
                url.setPath(path + QLatin1Char('/'), QUrl::StrictMode);
            return url;
        }
        case Type::StringList:
            return Items(text);
        case Type::Credentials: {
            QList<ClientCredential> credentials;
            const QStringList items = Items(text);
            for (qsizetype i = 0; i < items.size(); ++i) {
                // The first colon divides the pair, so a secret may hold colons itself: "id:a:b"
                // gives the id "id" and the secret "a:b".
                const qsizetype colon = items[i].indexOf(QLatin1Char(':'));
                ClientCredential credential{items[i].left(colon).trimmed(),
                                            items[i].mid(colon + 1).trimmed()};
                // Without a colon, left(-1) and mid(0) both return the whole item, so neither part
                // would be empty; the test of the colon is what refuses it. One bad entry refuses
                // the whole list.
                if (colon < 0 || credential.id.isEmpty() || credential.secret.isEmpty()) {
                    // Counts from 1 among the items that are not empty: in "a:b,,c" the bad entry
                    // is number 2.
                    problem = QStringLiteral("has an entry (number %1) that is not id:secret").arg(i + 1);
                    return std::nullopt;
                }
                credentials.append(std::move(credential));
            }
            return credentials;
        }
    }
    return std::nullopt;
}

// The result is used unchecked, so a default in the table has to pass its own entry's type, range
// and rule.
Settings::Value DefaultValue(const Definition& definition) {
    QString unused;
    return *Parse(definition, Latin1(definition.defaultText), unused);
}

QString DefaultForHelp(const Definition& definition) {
    if (definition.secret) return QStringLiteral("(secret, no default)");
    if (definition.defaultText[0] == '\0') return QStringLiteral("Default: empty");
    return QStringLiteral("Default: %1").arg(Latin1(definition.defaultText));
}

// One name=value line of the settings file.
struct FileEntry {
    QString text;
    int line = 0;
    // Why the line holds no value, e.g. "has an unclosed quote"; empty when it holds one.
    QString problem;
};

// A value as the file writes it: a ";" outside quotes starts a comment, a "," outside quotes separates
// list items (joined back with commas, as every list is read from one text), quotes keep both, and \"
// and \\ stand for a quote and a backslash. Spaces outside quotes around an item are dropped. The value
// ends with its line: a quote left open there makes it no value at all.
QString FileValue(QStringView raw, QString& problem) {
    // For a single value written as "a; b" ; note, the quoted semicolon stays, the space after the
    // closing quote is cut and the rest is a comment, which leaves a; b as the text.
    QStringList items;
    QString item;
    qsizetype kept = 0;  // the item up to its last character that is not an unquoted space
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QChar c = raw[i];
        // Works inside and outside quotes. A backslash before any other character stands for
        // itself, so C:\music needs no doubling.
        if (c == u'\\' && i + 1 < raw.size() && (raw[i + 1] == u'"' || raw[i + 1] == u'\\')) {
            c = raw[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            kept = item.size();
            continue;
        } else if (!quoted && c == u';') {
            break;
        } else if (!quoted && c == u',') {
            items.append(item.left(kept));
            item.clear();
            kept = 0;
            continue;
        } else if (!quoted && c.isSpace()) {
            // A space before the item's first character is dropped. A later one is added without
            // moving kept, so "a b" stays whole while spaces at the end are cut by left(kept).
            if (kept > 0) item.append(c);
            continue;
        }
        item.append(c);
        kept = item.size();
    }
    if (quoted) {
        problem = QStringLiteral("has an unclosed quote");
        return QString();
    }
    // The last item has no comma to close it. A line with nothing after the "=" ends here as one
    // empty item, that is, an empty text.
    items.append(item.left(kept));
    return items.join(QLatin1Char(','));
}

// The settings file's entries by name, read line by line so that no value can run on into the next line,
// which may hold a secret. Names in a [section] other than [General] are "section/name". Nothing when
// there is no file; a file that cannot be read at all is ignored with a warning.
QHash<QString, FileEntry> ReadFile(const QString& path) {
    QHash<QString, FileEntry> entries;
    if (path.isEmpty() || !QFile::exists(path)) return entries;
    // Also used halfway through the file, where it throws away the entries read so far.
    auto unreadable = [&] {
        engine::Log::Warning(QStringLiteral("Settings file %1 cannot be read; it is ignored").arg(path),
                             lcPlatform());
        return QHash<QString, FileEntry>();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return unreadable();
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in front would become part of the first name or hide a "[".
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // The pair goes first: replacing a lone "\r" before it would turn one line end into two and
    // upset the line numbers in the warnings.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');

    const QStringList lines = text.split(u'\n');
    QString section;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Blank lines and comments are counted too, so the number matches what an editor shows.
        const int number = static_cast<int>(i + 1);
        const QStringView line = QStringView(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            // Without the "]" the section of all names below is unknown, so the whole file is
            // dropped, whereas a line that is not name=value costs just itself.
            if (end < 0) return unreadable();
            // In "[Audio]" the bracket closes at index 6, so 5 characters from index 1 are taken.
            section = line.sliced(1, end - 1).trimmed().toString();
            if (section.compare(u"General", Qt::CaseInsensitive) == 0) section.clear();
            continue;
        }
        // The first "=" divides the line, so a value may hold more of them: a=b=c gives the name
        // "a" and the value "b=c".
        const qsizetype equals = line.indexOf(u'=');
        const QStringView name = equals < 0 ? QStringView() : line.left(equals).trimmed();
        if (name.isEmpty()) {
            engine::Log::Warning(QStringLiteral("Settings file %1 line %2 is not name=value; it is ignored")
                                     .arg(path)
                                     .arg(number),
                                 lcPlatform());
            continue;
        }
        FileEntry entry;
        entry.line = number;
        entry.text = FileValue(line.sliced(equals + 1), entry.problem);
        // A name given twice keeps its last line. In a section [Audio], probe_port becomes
        // "Audio/probe_port", which matches no setting and ends in Load's warning about unknown
        // names.
        entries.insert(section.isEmpty() ? name.toString() : section + u'/' + name.toString(), entry);
    }
    return entries;
}

}  // namespace

const QList<Settings::Info>& Settings::Keys() {
    // Built at the first call and kept, in table order, so references to its entries stay valid
    // while the app runs.
    static const QList<Info> keys = [] {
        QList<Info> list;
        for (const Definition& definition : DEFINITIONS) {
            list.append({definition.key, Latin1(definition.name), OptionName(definition),
                         EnvironmentVariable(definition), definition.type, Latin1(definition.defaultText),
                         Latin1(definition.help), definition.secret});
        }
        return list;
    }();
    return keys;
}

const Settings::Info& Settings::InfoOf(Key key) {
    return Keys()[static_cast<qsizetype>(key)];
}

// Gives each slot a value of its setting's type, which the getters rely on, as std::get throws on
// another type.
Settings::Settings() {
    for (const Definition& definition : DEFINITIONS)
        _values[static_cast<std::size_t>(definition.key)] = DefaultValue(definition);
}

QString Settings::DefaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/settings.ini");
}

// Has to run before the parser reads the command line, or it would take these options for unknown
// ones. The text for probe_port ends with "Environment: TUNEFOX_PROBE_PORT. Default: 53".
void Settings::AddOptions(QCommandLineParser& parser) {
    for (const Definition& definition : DEFINITIONS) {
        const QString description =
            QStringLiteral("%1 Environment: %2. %3")
                .arg(Latin1(definition.help), EnvironmentVariable(definition), DefaultForHelp(definition));
        parser.addOption(
            QCommandLineOption(OptionName(definition), description, Latin1(definition.valueName)));
    }
}

// A null parser means no command line. One that is given must have parsed its arguments already,
// since its option names are read here.
Settings Settings::Load(const QCommandLineParser* parser, const QProcessEnvironment& environment,
                        const QString& file) {
    Settings settings;
    const QHash<QString, FileEntry> fileEntries = ReadFile(file);
    // Only options given are asked about: the parser warns about any it was never told of.
    const QStringList given = parser ? parser->optionNames() : QStringList();

    QStringList known;
    for (const Definition& definition : DEFINITIONS) {
        const QString name = Latin1(definition.name);
        const QString option = OptionName(definition);
        const QString variable = EnvironmentVariable(definition);
        known.append(name);

        std::optional<Found> found;
        QString problem;
        // An option given with an empty value still counts as given, unlike an empty environment
        // variable: --probe-port= is refused with a warning, and the environment is not asked.
        if (given.contains(option)) {
            // A list may be given as one comma-separated value, as repeated options, or both.
            const QStringList values = parser->values(option);
            const bool isList = definition.type == Type::StringList || definition.type == Type::Credentials;
            // For a single value, the last of several repeated options counts.
            found = Found{isList ? values.join(QLatin1Char(',')) : parser->value(option),
                          QStringLiteral("the command line (--%1)").arg(option)};
        } else if (!environment.value(variable).isEmpty()) {
            // Set but empty counts as unset, as shells often leave variables that way.
            found = Found{environment.value(variable), QStringLiteral("the environment (%1)").arg(variable)};
        } else if (const auto entry = fileEntries.constFind(name); entry != fileEntries.cend()) {
            found = Found{entry->text,
                          QStringLiteral("the settings file (%1, line %2)").arg(file).arg(entry->line)};
            // A problem found while reading the line skips Parse and goes straight to the warning.
            problem = entry->problem;
        }
        if (!found) continue;

        if (problem.isEmpty()) {
            if (std::optional<Value> value = Parse(definition, found->text, problem)) {
                settings._values[static_cast<std::size_t>(definition.key)] = std::move(*value);
                continue;
            }
        }
        // The value itself is never shown: it may be a secret, or hold a line break and another setting's
        // line.
        const QString fallback =
            definition.defaultText[0] == '\0' ? QStringLiteral("empty") : Latin1(definition.defaultText);
        // With 70000 in the environment this reads: Setting probe_port from the environment
        // (TUNEFOX_PROBE_PORT) is above 65535; the default (53) is used instead. All four texts go
        // in with one arg call, so a "%1" inside a file path is not taken for a placeholder.
        engine::Log::Warning(QStringLiteral("Setting %1 from %2 %3; the default (%4) is used instead")
                                 .arg(name, found->source, problem, fallback),
                             lcPlatform());
    }

    // Catches misspelt names. The name and line are logged without the value, which may be a
    // secret under a wrong name.
    for (auto it = fileEntries.begin(); it != fileEntries.end(); ++it) {
        if (!known.contains(it.key()))
            engine::Log::Warning(
                QStringLiteral("Settings file %1 has an unknown setting %2 on line %3; it is ignored")
                    .arg(file, it.key())
                    .arg(it->line),
                lcPlatform());
    }
    return settings;
}

QList<ClientCredential> Settings::SpotifyClientCredentials() const {
    return std::get<QList<ClientCredential>>(
        _values[static_cast<std::size_t>(Key::SpotifyClientCredentials)]);
}

// The key has to be one of Type::String; std::get throws std::bad_variant_access for a key of
// another type, and Number and Url hold to the same rule with theirs.
QString Settings::Text(Key key) const {
    return std::get<QString>(_values[static_cast<std::size_t>(key)]);
}

qint64 Settings::Number(Key key) const {
    return std::get<qint64>(_values[static_cast<std::size_t>(key)]);
}

// May return an empty URL for the settings whose default is empty, so callers of those have to
// test for it.
QUrl Settings::Url(Key key) const {
    return std::get<QUrl>(_values[static_cast<std::size_t>(key)]);
}

// Writes one name=value line per setting in table order, with the value in force, whether it is
// the default or an override.
QString Settings::Describe() const {
    QString lines;
    for (const Definition& definition : DEFINITIONS) {
        const Value& value = _values[static_cast<std::size_t>(definition.key)];
        QString shown;
        if (const auto* text = std::get_if<QString>(&value)) {
            shown = *text;
        } else if (const auto* number = std::get_if<qint64>(&value)) {
            shown = QString::number(*number);
        } else if (const auto* url = std::get_if<QUrl>(&value)) {
            // A password written into an address is left out, even where the setting is not marked
            // secret.
            shown = url->toString(QUrl::RemovePassword);
        } else if (const auto* list = std::get_if<QStringList>(&value)) {
            shown = list->join(QLatin1Char(','));
        } else if (const auto* credentials = std::get_if<QList<ClientCredential>>(&value)) {
            // The ids say which apps are in use; the secrets stay out.
            QStringList ids;
            for (const ClientCredential& credential : *credentials)
                ids.append(credential.id + QStringLiteral(":***"));
            shown = ids.join(QLatin1Char(','));
        }
        // Any other secret only says whether it is there.
        if (definition.secret && definition.type != Type::Credentials && !shown.isEmpty())
            shown = QStringLiteral("(set)");
        lines += Latin1(definition.name) + QLatin1Char('=') + shown + QLatin1Char('\n');
    }
    return lines;
}

}  // namespace platform
