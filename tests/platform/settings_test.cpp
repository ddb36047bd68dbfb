#include "platform/settings.h"
#include "logcapture.h"

#include <QCommandLineParser>
#include <QFile>
#include <QMap>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace platform;
using testsupport::LogCapture;
using testsupport::LogLevel;

namespace {

enum class Source { File, Environment, CommandLine };
constexpr Source ALL_SOURCES[] = {Source::File, Source::Environment, Source::CommandLine};

const char* SourceName(Source source) {
    switch (source) {
        case Source::File:
            return "file";
        case Source::Environment:
            return "environment";
        case Source::CommandLine:
            return "command line";
    }
    return "";
}

// Where a setting's values come from in one test; unset ones are left out.
struct Sources {
    QString fileText;  // the settings file's text; empty: no file
    QMap<QString, QString> environment;
    QStringList arguments;  // after the program name
};

// Settings read from the given sources, through a parser as main would fill it.
Settings LoadFrom(const Sources& sources) {
    QTemporaryDir folder;
    QString path;
    if (!sources.fileText.isEmpty()) {
        path = folder.filePath("settings.ini");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sources.fileText.toUtf8());
    }
    QProcessEnvironment environment;
    for (auto it = sources.environment.begin(); it != sources.environment.end(); ++it)
        environment.insert(it.key(), it.value());
    QCommandLineParser parser;
    Settings::AddOptions(parser);
    EXPECT_TRUE(parser.parse(QStringList{"tunefox"} + sources.arguments)) << parser.errorText().toStdString();
    return Settings::Load(&parser, environment, path);
}

const Settings::Info& InfoNamed(const QString& name) {
    for (const Settings::Info& info : Settings::Keys()) {
        if (info.name == name) return info;
    }
    ADD_FAILURE() << "no setting " << name.toStdString();
    return Settings::Keys().front();
}

// One setting given in one place.
Settings LoadOne(Source source, const QString& name, const QString& text) {
    const Settings::Info& info = InfoNamed(name);
    switch (source) {
        case Source::File:
            return LoadFrom({.fileText = name + "=" + text + "\n"});
        case Source::Environment:
            return LoadFrom({.environment = {{info.environmentVariable, text}}});
        case Source::CommandLine:
            return LoadFrom({.arguments = {"--" + info.option + "=" + text}});
    }
    return Settings();
}

QMap<QString, QString> Described(const Settings& settings) {
    QMap<QString, QString> values;
    for (const QString& line : settings.Describe().split('\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf('=');
        values.insert(line.left(equals), line.mid(equals + 1));
    }
    return values;
}

QString AllText(const LogCapture& log) {
    QString text;
    for (const auto& line : log.Lines()) text += line.text + '\n';
    return text;
}

TEST(SettingsTest, DefaultsAreTheDocumentedOnes) {
    const LogCapture log;
    const Settings settings = Settings::Load(nullptr, QProcessEnvironment(), QString());
    EXPECT_EQ(settings.Describe(), Settings().Describe());
    EXPECT_TRUE(log.Lines().empty());

    const QMap<QString, QString> described = Described(settings);
    ASSERT_EQ(described.size(), Settings::KEY_COUNT);
    for (const Settings::Info& info : Settings::Keys()) {
        EXPECT_EQ(described.value(info.name), info.defaultText) << info.name.toStdString();
        EXPECT_EQ(info.environmentVariable, "TUNEFOX_" + info.name.toUpper());
        EXPECT_EQ(info.option, QString(info.name).replace('_', '-'));
        EXPECT_TRUE(!info.secret || info.defaultText.isEmpty()) << info.name.toStdString();
    }

    EXPECT_EQ(settings.CatalogueBaseUrl(), QUrl("https://api.music.apple.com/v1/catalog/"));
    EXPECT_TRUE(settings.CatalogueDeveloperToken().isEmpty());
    EXPECT_EQ(settings.CatalogueMaxIdsPerRequest(), 25);
    EXPECT_EQ(settings.CatalogueMaxSearchLimit(), 25);
    EXPECT_EQ(settings.SpotifyApiBaseUrl(), QUrl("https://api.spotify.com/"));
    EXPECT_EQ(settings.SpotifyTokenUrl(), QUrl("https://accounts.spotify.com/api/token"));
    EXPECT_TRUE(settings.SpotifyClientCredentials().isEmpty());
    EXPECT_TRUE(settings.PlaylistListUrl().isEmpty());
    EXPECT_EQ(settings.ProbeHost(), "1.1.1.1");
    EXPECT_EQ(settings.ProbePort(), 53);
    EXPECT_EQ(settings.ProbeTimeLimitMs(), 2000);
    EXPECT_EQ(settings.RequestTimeLimitMs(), 15000);
    EXPECT_EQ(settings.MaxResponseBodyBytes(), 32 * 1024 * 1024);
    EXPECT_EQ(settings.MaxSaveFileBytes(), 256 * 1024 * 1024);
    EXPECT_TRUE(settings.AnalyticsUrl().isEmpty());
    EXPECT_TRUE(Settings::DefaultFile().endsWith("/settings.ini"));
}

TEST(SettingsTest, CommandLineBeatsEnvironmentBeatsFile) {
    struct Case {
        const char* file;
        const char* environment;
        const char* commandLine;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "1.1.1.1"},
        {"file.example", nullptr, nullptr, "file.example"},
        {"file.example", "env.example", nullptr, "env.example"},
        {nullptr, "env.example", nullptr, "env.example"},
        {"file.example", "env.example", "cli.example", "cli.example"},
        {"file.example", nullptr, "cli.example", "cli.example"},
        {nullptr, nullptr, "cli.example", "cli.example"},
        // Set but empty counts as unset.
        {"file.example", "", nullptr, "file.example"},
    };
    for (const Case& c : cases) {
        Sources sources;
        if (c.file) sources.fileText = QStringLiteral("probe_host=%1\n").arg(c.file);
        if (c.environment) sources.environment.insert("TUNEFOX_PROBE_HOST", c.environment);
        if (c.commandLine) sources.arguments = QStringList{"--probe-host", c.commandLine};
        EXPECT_EQ(LoadFrom(sources).ProbeHost(), c.expected)
            << (c.file ? c.file : "-") << ' ' << (c.environment ? c.environment : "-") << ' '
            << (c.commandLine ? c.commandLine : "-");
    }
}

TEST(SettingsTest, ReadsEveryTypeFromEverySource) {
    struct Case {
        const char* name;
        const char* text;
        const char* described;
    };
    const Case cases[] = {
        // A base address gains its final "/", so that relative paths resolve below it.
        {"catalogue_base_url", "http://localhost:8080/v1/catalog", "http://localhost:8080/v1/catalog/"},
        {"spotify_api_base_url", "https://api.example.org/a%2Fb", "https://api.example.org/a%2Fb/"},
        {"spotify_token_url", "http://127.0.0.1:9000/token", "http://127.0.0.1:9000/token"},
        {"playlist_list_url", "", ""},
        {"analytics_url", "https://collector.example/events", "https://collector.example/events"},
        {"store_page_url", "https://store.example/tunefox", "https://store.example/tunefox"},
        {"music_provider_url", "https://provider.example/", "https://provider.example/"},
        {"support_mail_address", " help@example.org ", "help@example.org"},
        {"catalogue_max_search_limit", " 10 ", "10"},
        {"probe_port", "65535", "65535"},
        {"max_response_body_bytes", "4294967296", "4294967296"},
        {"probe_host", "dns.example.org", "dns.example.org"},
        {"probe_host", "::1", "::1"},
        {"spotify_client_credentials", "app1:s1, app2:s:2", "app1:***,app2:***"},
    };
    for (const Case& c : cases) {
        for (Source source : ALL_SOURCES) {
            const LogCapture log;
            EXPECT_EQ(Described(LoadOne(source, c.name, c.text)).value(c.name), c.described)
                << c.name << " from the " << SourceName(source);
            EXPECT_TRUE(log.Lines().empty()) << AllText(log).toStdString();
        }
    }
}

TEST(SettingsTest, ClientCredentialsMayBeRepeatedOnTheCommandLine) {
    const Settings settings = LoadFrom(
        {.arguments = {"--spotify-client-credentials", "a:1", "--spotify-client-credentials", "b:2,c:3:4"}});
    const QList<ClientCredential> expected = {{"a", "1"}, {"b", "2"}, {"c", "3:4"}};
    EXPECT_EQ(settings.SpotifyClientCredentials(), expected);
}

TEST(SettingsTest, MalformedValuesFallBackToTheDefaultWithOneWarning) {
    struct Case {
        const char* name;
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"probe_port", "fast", "is not a whole number"},
        {"probe_port", "70000", "is above 65535"},
        {"request_time_limit_ms", "0", "is below 1"},
        {"request_time_limit_ms", "0x10", "is not a whole number"},
        {"max_save_file_bytes", "-1", "is below 1"},
        {"catalogue_base_url", "ftp://example.org/", "is not an http or https address"},
        {"catalogue_base_url", "  ", "is not an http or https address"},
        {"spotify_token_url", "https://", "is not an http or https address"},
        {"analytics_url", "collector", "is not an http or https address"},
        // No part of an address is shown: its query, fragment or user info may hold a key.
        {"analytics_url", "htps://HIDDEN:HIDDEN@collector.example/events?key=HIDDEN#HIDDEN",
         "is not an http or https address"},
        {"probe_host", "bad host", "is not a host name or address"},
        // Nothing that would add a header or a second address to the "mailto:" link.
        {"support_mail_address", "HIDDEN", "is not a mail address"},
        {"support_mail_address", "HIDDEN@example.org?bcc=HIDDEN@example.org", "is not a mail address"},
        {"support_mail_address", "HIDDEN,HIDDEN@example.org", "is not a mail address"},
        {"support_mail_address", "HID DEN@example.org", "is not a mail address"},
        {"support_mail_address", "@example.org", "is not a mail address"},
        {"support_mail_address", "HIDDEN@HIDDEN@example.org", "is not a mail address"},
        {"support_mail_address", "HIDDEN@bad HIDDEN", "is not a mail address"},
        {"spotify_client_credentials", "app1:sec-HIDDEN,HIDDEN-junk",
         "entry (number 2) that is not id:secret"},
        {"spotify_client_credentials", "HIDDEN-app:", "entry (number 1) that is not id:secret"},
    };
    const QMap<QString, QString> defaults = Described(Settings());
    for (const Case& c : cases) {
        const Settings::Info& info = InfoNamed(c.name);
        for (Source source : ALL_SOURCES) {
            SCOPED_TRACE(std::string(c.name) + " = \"" + c.text + "\" from the " + SourceName(source));
            const LogCapture log;
            EXPECT_EQ(Described(LoadOne(source, c.name, c.text)), defaults);
            ASSERT_EQ(log.Lines().size(), 1u) << AllText(log).toStdString();
            const auto& line = log.Lines().front();
            EXPECT_EQ(line.level, LogLevel::Warning);
            EXPECT_EQ(line.category, "tunefox.platform");
            EXPECT_TRUE(line.text.contains("Setting " + info.name + " from ")) << line.text.toStdString();
            const QString where = source == Source::File ? QString("the settings file (")
                                  : source == Source::Environment
                                      ? "the environment (" + info.environmentVariable
                                      : "the command line (--" + info.option;
            EXPECT_TRUE(line.text.contains(where)) << line.text.toStdString();
            EXPECT_TRUE(line.text.contains(c.problem)) << line.text.toStdString();
            // Only the secrets' rows hold it.
            EXPECT_FALSE(line.text.contains("HIDDEN")) << line.text.toStdString();
        }
    }
}

TEST(SettingsTest, SecretsStayOutOfDescribeAndTheLog) {
    for (Source source : ALL_SOURCES) {
        SCOPED_TRACE(SourceName(source));
        const LogCapture log;
        const Settings token = LoadOne(source, "catalogue_developer_token", "tok-HIDDEN");
        const Settings pairs = LoadOne(source, "spotify_client_credentials", "app1:sec-HIDDEN");
        EXPECT_EQ(token.CatalogueDeveloperToken(), "tok-HIDDEN");
        EXPECT_EQ(pairs.SpotifyClientCredentials(), (QList<ClientCredential>{{"app1", "sec-HIDDEN"}}));
        EXPECT_EQ(Described(token).value("catalogue_developer_token"), "(set)");
        EXPECT_EQ(Described(pairs).value("spotify_client_credentials"), "app1:***");
        EXPECT_FALSE(token.Describe().contains("HIDDEN"));
        EXPECT_FALSE(pairs.Describe().contains("HIDDEN"));
        EXPECT_TRUE(log.Lines().empty()) << AllText(log).toStdString();
    }
}

TEST(SettingsTest, HelpListsEveryOptionWithItsVariableAndDefault) {
    QCommandLineParser parser;
    Settings::AddOptions(parser);
    // Wrapped lines are joined back, so that a default split over two lines still reads whole.
    const QString help = parser.helpText().simplified();
    for (const Settings::Info& info : Settings::Keys()) {
        SCOPED_TRACE(info.name.toStdString());
        EXPECT_TRUE(help.contains("--" + info.option + " <"));
        EXPECT_TRUE(help.contains(info.help));
        EXPECT_TRUE(help.contains("Environment: " + info.environmentVariable + "."));
        const QString shownDefault = info.secret                  ? QString("(secret, no default)")
                                     : info.defaultText.isEmpty() ? QString("Default: empty")
                                                                  : "Default: " + info.defaultText;
        // A long default may be broken inside a word.
        EXPECT_TRUE(QString(help).remove(' ').contains(QString(shownDefault).remove(' ')))
            << help.toStdString();
    }
}

TEST(SettingsTest, UnknownFileEntriesAreNamedInAWarning) {
    const LogCapture log;
    const Settings settings = LoadFrom({.fileText = "probe_prot=54\nprobe_port=54\n"});
    EXPECT_EQ(settings.ProbePort(), 54);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1) << AllText(log).toStdString();
    EXPECT_TRUE(log.Lines().front().text.contains("unknown setting probe_prot"));
}

TEST(SettingsTest, AFileThatCannotBeReadIsIgnoredWithAWarning) {
    const QTemporaryDir folder;
    const QString broken = folder.filePath("broken.ini");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[unclosed\nprobe_port=54\n");
    file.close();
    for (const QString& path : {folder.path(), broken}) {
        const LogCapture log;
        EXPECT_EQ(Settings::Load(nullptr, QProcessEnvironment(), path).ProbePort(), 53);
        ASSERT_EQ(log.Lines().size(), 1u) << AllText(log).toStdString();
        EXPECT_EQ(log.Lines().front().text, "Settings file " + path + " cannot be read; it is ignored");
    }
}

// QSettings let a quoted value run on over the next lines, so the token below was lost and the warning
// about the host showed it.
TEST(SettingsTest, AnUnclosedQuoteIsABadValueForItsLineAlone_AndTheTokenOnTheNextLineIsReadUnlogged) {
    const LogCapture log;
    const Settings settings = LoadFrom(
        {.fileText = "probe_host=\"bad host\ncatalogue_developer_token=tok-HIDDEN\nprobe_port=54\n"});
    EXPECT_EQ(settings.CatalogueDeveloperToken(), "tok-HIDDEN");
    EXPECT_EQ(settings.ProbePort(), 54);
    EXPECT_EQ(settings.ProbeHost(), "1.1.1.1");
    ASSERT_EQ(log.Lines().size(), 1u) << AllText(log).toStdString();
    const QString& line = log.Lines().front().text;
    EXPECT_TRUE(line.startsWith("Setting probe_host from the settings file (")) << line.toStdString();
    EXPECT_TRUE(line.contains("settings.ini, line 1) has an unclosed quote")) << line.toStdString();
    EXPECT_FALSE(AllText(log).contains("HIDDEN"));
}

// A value from the environment or the command line may hold line breaks, and so another setting's line.
TEST(SettingsTest, AValueThatCannotBeRead_IsNotShown_EvenWhenItIsNoSecret) {
    for (Source source : {Source::Environment, Source::CommandLine}) {
        SCOPED_TRACE(SourceName(source));
        const LogCapture log;
        LoadOne(source, "probe_host", "bad host\ncatalogue_developer_token=tok-HIDDEN");
        ASSERT_EQ(log.Lines().size(), 1u) << AllText(log).toStdString();
        const QString& line = log.Lines().front().text;
        EXPECT_TRUE(line.contains("Setting probe_host from ")) << line.toStdString();
        EXPECT_FALSE(line.contains("HIDDEN") || line.contains("bad host")) << line.toStdString();
    }
}

TEST(SettingsTest, DamagedFileLinesSpoilOnlyThemselves_WithWarningsThatNameTheLineAndShowNoValue) {
    struct Case {
        const char* name;
        QString lines;  // before the token's line and a time limit's
        // One entry per warning: the parts its line holds.
        QList<QStringList> warnings;
        QString tokenLine = "catalogue_developer_token=tok-HIDDEN\n";
        QString token = "tok-HIDDEN";
    };
    const QString unclosed = ") has an unclosed quote; the default";
    const Case cases[] = {
        {"an unclosed quote",
         "probe_host=\"bad host\n",
         {{"Setting probe_host from the settings file (", ", line 1" + unclosed}}},
        {"a quote closed and another opened",
         "probe_host=\"dns.example\" \"more\n",
         {{"Setting probe_host ", ", line 1" + unclosed}}},
        {"an unclosed quote in a number",
         "probe_port=\"54\n",
         {{"Setting probe_port ", ", line 1" + unclosed}}},
        {"an unclosed quote in a secret",
         "spotify_client_credentials=\"app1:sec-HIDDEN\n",
         {{"Setting spotify_client_credentials ", ", line 1" + unclosed}}},
        {"the rest of a secret wrapped onto the next line",
         "spotify_client_credentials=\"app1:sec-HIDDEN\n-HIDDEN-wrapped\"\n",
         {{"Setting spotify_client_credentials ", ", line 1" + unclosed},
          {"settings.ini line 2 is not name=value; it is ignored"}}},
        {"a quote in a comment, then an unclosed one",
         "; \"a comment\nprobe_host=\"dns.example\n",
         {{"Setting probe_host ", ", line 2" + unclosed}}},
        {"a backslash at the end, which continues no line",
         "probe_host=dns.example\\\n",
         {{"Setting probe_host ", ", line 1) is not a host name or address"}}},
        {"no name", "=HIDDEN\n", {{"settings.ini line 1 is not name=value; it is ignored"}}},
        {"Windows line ends", "probe_host=\"bad host\r\n", {{"Setting probe_host ", ", line 1" + unclosed}}},
        {"old Mac line ends", "probe_host=\"bad host\r", {{"Setting probe_host ", ", line 1" + unclosed}}},
        {"a setting in another section",
         "[other]\nprobe_port=54\n[General]\n",
         {{"has an unknown setting other/probe_port on line 2; it is ignored"}}},
        {"an unclosed quote in the token's own line",
         "",
         {{"Setting catalogue_developer_token ", ", line 1" + unclosed}},
         "catalogue_developer_token=\"tok-HIDDEN\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogCapture log;
        const Settings settings =
            LoadFrom({.fileText = c.lines + c.tokenLine + "request_time_limit_ms=99\n"});
        EXPECT_EQ(settings.CatalogueDeveloperToken(), c.token);
        EXPECT_EQ(settings.RequestTimeLimitMs(), 99);
        const QString all = AllText(log);
        EXPECT_FALSE(all.contains("HIDDEN")) << all.toStdString();
        EXPECT_EQ(log.Lines().size(), static_cast<std::size_t>(c.warnings.size())) << all.toStdString();
        for (const QStringList& parts : c.warnings) {
            const bool found = std::any_of(log.Lines().begin(), log.Lines().end(), [&](const auto& line) {
                return line.level == LogLevel::Warning &&
                       std::all_of(parts.begin(), parts.end(),
                                   [&](const QString& part) { return line.text.contains(part); });
            });
            EXPECT_TRUE(found) << parts.join(" ... ").toStdString() << "\nin:\n" << all.toStdString();
        }
    }
}

// The file's rules as the README gives them.
TEST(SettingsTest, FileLinesAreReadByTheDocumentedRules) {
    struct Case {
        QString fileText;
        const char* name;
        const char* described;
    };
    const Case cases[] = {
        {"probe_host = dns.example ; the resolver\n", "probe_host", "dns.example"},
        {"probe_host=\"dns.example\"\n", "probe_host", "dns.example"},
        {"store_page_url=\"https://store.example/a;b,c\"\n", "store_page_url", "https://store.example/a;b,c"},
        {"spotify_client_credentials= a:1 , \"b:2\",c:3\n", "spotify_client_credentials",
         "a:***,b:***,c:***"},
        {"; probe_port=54\n", "probe_port", "53"},
        {"  probe_port=54\n", "probe_port", "54"},
        {"[General]\nprobe_port=54\n", "probe_port", "54"},
        {"[general]\nprobe_port=54\n", "probe_port", "54"},
        {"probe_port=53\nprobe_port=54\n", "probe_port", "54"},
        {"\xEF\xBB\xBFprobe_port=54\n", "probe_port", "54"},
        {"probe_port=54", "probe_port", "54"},
        {"probe_port=54\r\n", "probe_port", "54"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileText.toStdString());
        const LogCapture log;
        EXPECT_EQ(Described(LoadFrom({.fileText = c.fileText})).value(c.name), c.described);
        EXPECT_TRUE(log.Lines().empty()) << AllText(log).toStdString();
    }
    const Settings escaped = LoadFrom({.fileText = R"(catalogue_developer_token="a\"b\\c;d" ; e)"
                                                   "\n"});
    EXPECT_EQ(escaped.CatalogueDeveloperToken(), R"(a"b\c;d)");
}

}  // namespace
