#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <variant>

class QCommandLineParser;
class QProcessEnvironment;

namespace platform {

// One client id and its secret at the Spotify Web API.
struct ClientCredential {
    QString id;
    QString secret;

    bool operator==(const ClientCredential&) const = default;
};

// Everything configurable, read once at start. Each setting comes from the first place that has it:
// the command line (--probe-port), the environment (TUNEFOX_PROBE_PORT), the settings file (probe_port,
// INI format), else its default. A value that cannot be read gives way to the default, with one
// warning that names the setting and where the value came from (never the value, which may be a secret).
class Settings {
public:
    enum class Key {
        CatalogueBaseUrl,
        CatalogueDeveloperToken,
        CatalogueMaxIdsPerRequest,
        CatalogueMaxSearchLimit,
        SpotifyApiBaseUrl,
        SpotifyTokenUrl,
        SpotifyClientCredentials,
        PlaylistListUrl,
        ProbeHost,
        ProbePort,
        ProbeTimeLimitMs,
        RequestTimeLimitMs,
        MaxResponseBodyBytes,
        MaxSaveFileBytes,
        AnalyticsUrl,
        StorePageUrl,
        PrivacyPolicyUrl,
        MusicProviderUrl,
        SupportMailAddress,
    };
    static constexpr int KEY_COUNT = static_cast<int>(Key::SupportMailAddress) + 1;

    enum class Type {
        String,
        Int,
        Url,          // http or https; empty only where the default is empty
        StringList,   // comma-separated
        Credentials,  // comma-separated id:secret pairs
    };

    // How a setting is named and documented.
    struct Info {
        Key key;
        QString name;                 // in the settings file
        QString option;               // on the command line, without the leading "--"
        QString environmentVariable;  // TUNEFOX_ and the name in capitals
        Type type;
        QString defaultText;  // as it would be written in the file; empty when there is none
        QString help;
        bool secret;
    };
    // In the order of Key.
    static const QList<Info>& Keys();
    static const Info& InfoOf(Key key);

    // Every setting at its default.
    Settings();

    // The platform's config folder's settings.ini, e.g. ~/.config/Tunefox/Tunefox/settings.ini.
    static QString DefaultFile();

    // Adds one option per setting, each listing its environment variable and default in --help. Needs
    // no application object, so it can run before the GUI starts.
    static void AddOptions(QCommandLineParser& parser);

    // Reads every setting. `parser` is one that AddOptions filled and that has parsed the arguments, or
    // null for none; an empty `file` reads no settings file, and a missing one counts as empty.
    static Settings Load(const QCommandLineParser* parser, const QProcessEnvironment& environment,
                         const QString& file = DefaultFile());

    // The catalogue base always ends in "/", so that relative paths resolve below it.
    QUrl CatalogueBaseUrl() const { return Url(Key::CatalogueBaseUrl); }
    QString CatalogueDeveloperToken() const { return Text(Key::CatalogueDeveloperToken); }
    int CatalogueMaxIdsPerRequest() const { return Int(Key::CatalogueMaxIdsPerRequest); }
    int CatalogueMaxSearchLimit() const { return Int(Key::CatalogueMaxSearchLimit); }
    // Ends in "/", like the catalogue base.
    QUrl SpotifyApiBaseUrl() const { return Url(Key::SpotifyApiBaseUrl); }
    QUrl SpotifyTokenUrl() const { return Url(Key::SpotifyTokenUrl); }
    QList<ClientCredential> SpotifyClientCredentials() const;
    // Empty: the built-in playlist list.
    QUrl PlaylistListUrl() const { return Url(Key::PlaylistListUrl); }
    QString ProbeHost() const { return Text(Key::ProbeHost); }
    int ProbePort() const { return Int(Key::ProbePort); }
    int ProbeTimeLimitMs() const { return Int(Key::ProbeTimeLimitMs); }
    int RequestTimeLimitMs() const { return Int(Key::RequestTimeLimitMs); }
    qint64 MaxResponseBodyBytes() const { return Number(Key::MaxResponseBodyBytes); }
    qint64 MaxSaveFileBytes() const { return Number(Key::MaxSaveFileBytes); }
    // Empty: events stay in the data folder.
    QUrl AnalyticsUrl() const { return Url(Key::AnalyticsUrl); }
    QUrl StorePageUrl() const { return Url(Key::StorePageUrl); }
    QUrl PrivacyPolicyUrl() const { return Url(Key::PrivacyPolicyUrl); }
    // The music provider's web page, linked from the credits.
    QUrl MusicProviderUrl() const { return Url(Key::MusicProviderUrl); }
    // Where players write to: the review prompt's and the settings' "mailto:" links.
    QString SupportMailAddress() const { return Text(Key::SupportMailAddress); }

    // One "name=value" line per setting, for diagnostics: secrets show as "(set)" or, for client
    // credentials, as "id:***".
    QString Describe() const;

    using Value = std::variant<QString, qint64, QUrl, QStringList, QList<ClientCredential>>;

private:
    QString Text(Key key) const;
    qint64 Number(Key key) const;
    int Int(Key key) const { return static_cast<int>(Number(key)); }
    QUrl Url(Key key) const;

    std::array<Value, KEY_COUNT> _values;
};

}  // namespace platform
