/*
 * Runs two music clients against catalogue server processes over loopback and checks what reaches
 * their callbacks, the dialogs and the log. One server is started for the whole suite, while the
 * folder, cache, transport, engine scene and clients are built anew for each test. A test may
 * first arm a one-time fault on the server; it then hands a client's routine to Run, which steps
 * the engine and the Qt event loop in turn until the callback has stored its result. The clients'
 * dialog callbacks append to one shared list, so a test that counts dialogs for several requests
 * clears it in between.
 */
#include "catalogueserverprocess.h"
#include "engine/element.h"
#include "engine/runtime.h"
#include "logcapture.h"
#include "music/applemusic/applemusicmanager.h"
#include "music/spotify/spotifymanager.h"
#include "platform/networktransport.h"
#include "saves/playlistssave.h"
#include "scopedclock.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>

using AppleMusic::AppleMusicManager;
using MusicData::PlaylistPtr;

// The catalogue client over loopback against the local catalogue server: every request type, and every
// fault the server can make, each ending with the promised value, one error line and one dialog.
namespace {

// Given both to the server as its developer token and to the default client, so the two agree
// unless a test passes another token on purpose.
const QString TOKEN = QStringLiteral("integration-token");
const QString PLAYLIST = QStringLiteral("pl.cafe-soleil");
// Two id and secret pairs, so that one can be retired after throttling and the service can still
// be reached with the other.
const QString CLIENT_A = QStringLiteral("0000000000000000000000000000000a");
const QString CLIENT_B = QStringLiteral("0000000000000000000000000000000b");
const QString SECRET_A = QStringLiteral("a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1");
const QString SECRET_B = QStringLiteral("b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2");

// Adds nothing to Behaviour; the tests need an instance just to have something to call
// StartRoutine on.
class Host : public engine::Behaviour {};

}  // namespace

// The server is static and outlives each test, so a fault left armed or a request logged by one
// test would be seen by the next. The other members belong to one test. They are built by their
// initialisers in the order of declaration, before SetUp runs, and the clients already read the
// server's address at that point.
class CatalogueClient : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new testsupport::CatalogueServerProcess(QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH),
                                                         ServerArguments());
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // An empty address means that the server did not come up. The check stands here so that each
    // test fails at once with that cause, not later with a failed request.
    void SetUp() override { ASSERT_FALSE(server->Base().isEmpty()); }

    // Kept apart from SetUpTestSuite so that the redirect test can start a second server accepting
    // the very same token and pairs.
    static QStringList ServerArguments() {
        return {QStringLiteral("--developer-token"), TOKEN,
                QStringLiteral("--client"),          CLIENT_A + u':' + SECRET_A,
                QStringLiteral("--client"),          CLIENT_B + u':' + SECRET_B};
    }

    // Makes the server's next answer under `path` fail as the query says.
    void Fault(const QString& path, const QString& query,
               const testsupport::CatalogueServerProcess* at = nullptr) {
        // With `times=1` the fault is used up by the first matching request, so a retry or a
        // followed redirect gets a normal answer. `path` need not be complete: "/artwork/" also
        // catches "/artwork/here/300x300bb.jpg". `query` is appended as it stands, so a value
        // holding "&" or "?" must be percent-encoded by the caller.
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl((at ? at : server)->Base() +
                                     QStringLiteral("/_control/faults?times=1&path=") + path + u'&' + query));
        // Qt falls back to a form type, with a warning, for a POST that names no content type.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        QNetworkReply* reply = network.post(request, QByteArray());
        // qWaitFor processes events while it waits, which the reply needs in order to make
        // progress. A failed ASSERT here leaves this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
        ASSERT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
        reply->deleteLater();
    }

    // What reached `at` since the last call: method, path, whether it carried Authorization, body size.
    static nlohmann::json TakeRequests(const testsupport::CatalogueServerProcess& at) {
        QNetworkAccessManager network;
        // The DELETE both returns the log and empties it, which is what makes a second call report
        // just the requests made since the first.
        QNetworkReply* reply =
            network.deleteResource(QNetworkRequest(QUrl(at.Base() + QStringLiteral("/_control/requests"))));
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so
        // cannot stand in a function that returns one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
        const nlohmann::json log = nlohmann::json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        return log.value("requests", nlohmann::json::array());
    }

    // Builds the second service's client on the same scene and transport as the first. Where
    // `retry` is given, the action of the latest dialog is moved into it, so the test can press
    // the dialog's button when it likes. The pointer is kept in the client's callback and must
    // stay valid as long as that client can show a dialog.
    Spotify::SpotifyManager* SecondService(std::function<void()>* retry = nullptr) {
        return engine::Element::CreateRoot(QStringLiteral("spotify"), &screen)
            ->AddComponent<Spotify::SpotifyManager>(
                Spotify::SpotifyManager::Services{
                    &transport,
                    [this, retry](const QString& title, const QString&, std::function<void()> action, bool,
                                  const QString&, int) {
                        dialogs << title;
                        if (retry) *retry = std::move(action);
                    },
                    {}},
                Spotify::SpotifyManager::Config{QUrl(server->Base() + u'/'),
                                                QUrl(server->Base() + QStringLiteral("/api/token")),
                                                {{CLIENT_A, SECRET_A}, {CLIENT_B, SECRET_B}}});
    }

    // The routine advances with the engine's steps and the network with Qt's events, so both have
    // to be driven: qWaitFor calls the lambda, which makes one step of a sixtieth of a second,
    // then lets events through, for up to ten seconds. The wait ends right after the step in which
    // `done` turns true. Checks on dialogs and log lines after Run therefore need the client to
    // have produced them by that step.
    void Run(engine::Routine<> routine, const std::function<bool()>& done) {
        host->StartRoutine(std::move(routine));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                runtime.Loop().Step(1.0 / 60);
                return done();
            },
            10000));
    }

    // Takes the token as a parameter so that a test can make a client the server refuses. Each
    // client made here shares the fixture's cache, transport and dialog list; the dialog callback
    // keeps the title alone and drops the action.
    AppleMusicManager* Client(const QString& token) {
        return engine::Element::CreateRoot(QStringLiteral("music"), &screen)
            ->AddComponent<AppleMusicManager>(
                MusicManager::Services{&cache, &transport,
                                       [this](const QString& title, const QString&, std::function<void()>,
                                              bool, const QString&, int) { dialogs << title; }},
                AppleMusicManager::Config{QUrl(server->Base() + QStringLiteral("/v1/catalog/")), token, 25,
                                          25});
    }

    static inline testsupport::CatalogueServerProcess* server = nullptr;
    testsupport::ScopedClock clock{QDate(2025, 3, 7)};
    // Declared before the cache and the transport, which are given paths inside it, so it is
    // destroyed, and the folder removed, after them.
    QTemporaryDir dir;
    Saves::PlaylistsSave cache{Saves::SaveHelper(dir.path()), QStringLiteral(":/no-seed")};
    // A "hang" or "stall" fault would keep a request open without end, so this timeout is what
    // finishes it. It is short to keep those cases quick and has to stay well below the ten
    // seconds Run allows.
    platform::NetworkTransport transport{
        {.timeoutMs = 700, .audioFolder = dir.filePath(QStringLiteral("audio"))}};
    QStringList dialogs;
    engine::Runtime runtime;
    engine::Scene screen{runtime, QStringLiteral("Core")};
    Host* host = engine::Element::CreateRoot(QStringLiteral("host"), &screen)->AddComponent<Host>();
    // Has to be the last of these members: Client() runs while the fixture is still being
    // constructed and uses the screen, the cache and the transport declared above.
    AppleMusicManager* music = Client(TOKEN);
};

// The steps build on each other: the playlist fetched first supplies the image address and the
// preview address for the two loads at the end.
TEST_F(CatalogueClient, EveryRequestType_GivesConvertedRecordsAndPlayableMedia) {
    // The optional tells "not called yet" from "called with null". A plain pointer would make a
    // failed request look like one still under way, and Run would wait for its full ten seconds.
    std::optional<PlaylistPtr> playlist;
    Run(music->GetPlaylist(
            PLAYLIST, [&](const QString&, PlaylistPtr p) { playlist = p; }, false),
        [&] { return playlist.has_value(); });
    ASSERT_TRUE(*playlist);
    EXPECT_EQ((*playlist)->id, PLAYLIST);
    ASSERT_TRUE((*playlist)->tracks && !(*playlist)->tracks->isEmpty());
    // The server sends artwork addresses with a "{w}x{h}" template, so finding "300x300" shows
    // that the client has filled it in.
    EXPECT_TRUE((*playlist)->image.contains(QStringLiteral("300x300")));

    MusicManager::PlaylistList many;
    QStringList ids{PLAYLIST, QStringLiteral("pl.senor-groove"), QStringLiteral("pl.sunday-brunch")};
    Run(music->GetPlaylists(
            ids, [&](const MusicManager::PlaylistList& list) { many = list; }, true),
        [&] { return many != nullptr; });
    EXPECT_EQ(many->size(), 3);

    // One entry for each callback. A search reports twice: first the playlists as found, with no
    // tracks yet, then the same search with tracks. The expected entries are thus 0 and a number
    // above 0.
    std::vector<qsizetype> searchTracks;
    Run(music->GetSearchResults(QStringLiteral("caf\u00e9"), 10,
                                [&](const MusicManager::PlaylistList& list) {
                                    // An empty list is recorded as -1, so that finding no playlist
                                    // cannot pass for finding one without tracks, which counts 0.
                                    searchTracks.push_back(list->isEmpty() ? -1
                                                                           : list->first()->tracks->size());
                                }),
        [&] { return searchTracks.size() == 2; });
    EXPECT_EQ(searchTracks[0], 0);
    EXPECT_GT(searchTracks[1], 0);

    std::optional<engine::ui::Sprite> image;
    Run(music->LoadImage((*playlist)->image, [&](engine::ui::Sprite i) { image = i; }),
        [&] { return image.has_value(); });
    EXPECT_EQ(image->Image().size(), QSize(300, 300));
    EXPECT_TRUE(image->Source().startsWith(QStringLiteral("image://sprites/")));

    std::optional<QString> clip;
    // Nothing in the test creates the "game" folder, so loading the track has to, or the file
    // could not be opened below.
    const QString previewFile = dir.filePath(QStringLiteral("game/preview.wav"));
    // Some of the server's tracks have no preview, so this step relies on the first track of this
    // playlist having one.
    Run(music->LoadTrack((*playlist)->tracks->first().preview_url, previewFile, [&](QString c) { clip = c; }),
        [&] { return clip.has_value(); });
    EXPECT_EQ(*clip, previewFile);
    QFile preview(previewFile);
    ASSERT_TRUE(preview.open(QIODevice::ReadOnly));
    // A WAV file begins with "RIFF", so this shows that the audio itself was written and not, say,
    // an error body.
    EXPECT_TRUE(preview.read(12).startsWith("RIFF"));
    EXPECT_TRUE(dialogs.isEmpty());
}

// Sends the same request through the same client for each fault, which also shows that a failure
// does not keep the next request from being answered.
TEST_F(CatalogueClient, EveryFault_EndsWithNull_OneErrorLine_AndOneDialog) {
    struct Case {
        // The fault as Fault() takes it, and the word that the error line must begin with, before
        // " - ".
        const char* query;
        const char* outcome;
    };
    // The outcomes fall into three groups. An HTTP error status gives ProtocolError; an answer
    // that does not arrive whole, whether by timeout or by a cut connection, gives
    // ConnectionError; an answer that arrives with status 200 but holds no usable playlist gives
    // DataProcessingError.
    const Case cases[] = {
        {"_status=500&_retry_after=30", "ProtocolError"},
        {"_status=429", "ProtocolError"},
        {"_fault=hang", "ConnectionError"},
        {"_fault=stall", "ConnectionError"},
        {"_fault=truncate", "ConnectionError"},
        {"_fault=malformed", "DataProcessingError"},
        // A successful answer without the playlist fails like the others.
        {"_fault=empty", "DataProcessingError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        Fault(QStringLiteral("/v1/catalog/us/playlists/") + PLAYLIST, QString::fromLatin1(c.query));
        // The dialog list lives as long as the test, so it is emptied for each case. The log
        // capture is new in each pass and starts after the fault is armed, so it covers the
        // client's request alone.
        dialogs.clear();
        testsupport::LogCapture capture;
        std::optional<PlaylistPtr> playlist;
        Run(music->GetPlaylist(
                PLAYLIST, [&](const QString&, PlaylistPtr p) { playlist = p; }, false),
            [&] { return playlist.has_value(); });
        EXPECT_EQ(*playlist, nullptr);
        EXPECT_EQ(capture.Count(testsupport::LogLevel::Error), 1);
        // The iterators come from separate Lines() calls and are compared with each other, which
        // requires Lines() to return a reference to one container. Returning a copy would make
        // them unrelated.
        const auto line = std::find_if(capture.Lines().begin(), capture.Lines().end(),
                                       [](const auto& l) { return l.level == testsupport::LogLevel::Error; });
        ASSERT_NE(line, capture.Lines().end());
        EXPECT_TRUE(line->text.startsWith(QString::fromLatin1(c.outcome) + QStringLiteral(" - ")))
            << line->text.toStdString();
        EXPECT_EQ(dialogs, QStringList{"Error!"});
    }
    // The Retry-After value reaches the error line.
    Fault(QStringLiteral("/v1/catalog/us/playlists/") + PLAYLIST,
          QStringLiteral("_status=503&_retry_after=30"));
    testsupport::LogCapture capture;
    bool called = false;
    Run(music->GetPlaylist(
            PLAYLIST, [&](const QString&, PlaylistPtr) { called = true; }, false),
        [&] { return called; });
    const auto line = std::find_if(capture.Lines().begin(), capture.Lines().end(),
                                   [](const auto& l) { return l.level == testsupport::LogLevel::Error; });
    ASSERT_NE(line, capture.Lines().end());
    // The error line ends with " + " and the header's value. Without a Retry-After the same " + "
    // stands there with nothing behind it, as the redirect test expects.
    EXPECT_TRUE(line->text.endsWith(QStringLiteral(" + 30"))) << line->text.toStdString();
}

// The searches the search screen sends, as the client sends them: names with accents and punctuation, an id
// searched as text (the fallback for an empty playlist), a pasted link with no id in it, blanks, and every
// limit the screen asks for (the client keeps to the catalogue's most).
TEST_F(CatalogueClient, TheSearchScreensSearches_AreAnsweredWithoutAnError) {
    // The limit of 50 matters: the server answers a limit of 26 with status 400, so that row
    // passes just because the client lowers the number before sending. The rows with an id or a
    // link find nothing, as the search goes by playlist name.
    const struct {
        const char* input = nullptr;
        int limit = 0;
        const char* found = nullptr;  // null: nothing matches
    } cases[] = {
        {"caf", 20, "Caf\u00e9 Soleil: Morning Brews"},
        {"CAF\u00c9 soleil", 25, "Caf\u00e9 Soleil: Morning Brews"},
        {"rock 'n' roll", 20, "Rock 'n' Roll \u00dcber Alles!"},
        {"Forr\u00f3, Fado & Friends", 20, "Forr\u00f3, Fado & Friends"},
        {"heavy rotation #1", 20, "Heavy Rotation #1"},
        {"90s+throwback?!", 20, nullptr},
        {"100% sure", 20, nullptr},
        {"pl.cafe-soleil", 50, nullptr},
        {"https://music.apple.com/us/album/x/123?i=4", 20, nullptr},
        {"   ", 20, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        dialogs.clear();
        std::vector<MusicManager::PlaylistList> calls;
        Run(music->GetSearchResults(QString::fromUtf8(c.input), c.limit,
                                    [&](const MusicManager::PlaylistList& list) { calls.push_back(list); }),
            [&] { return calls.size() == 2; });
        EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(u',').toStdString();
        QStringList names;
        for (const PlaylistPtr& playlist : *calls.back()) names << playlist->name;
        // A term may match several playlists, so a hit need just be among the names. A row without
        // an expected name demands an empty list.
        if (c.found) {
            EXPECT_TRUE(names.contains(QString::fromUtf8(c.found))) << names.join(u',').toStdString();
        } else {
            EXPECT_TRUE(names.isEmpty()) << names.join(u',').toStdString();
        }
    }
}

TEST_F(CatalogueClient, AWrongToken_IsAnOrdinaryFailure_AndNoSecretIsLogged) {
    // A second client beside the fixture's own one, which stays idle in this test, so the dialog
    // counted below comes from this client.
    AppleMusicManager* wrong = Client(QStringLiteral("not-the-token"));
    testsupport::LogCapture capture;
    std::optional<PlaylistPtr> playlist;
    Run(wrong->GetPlaylist(
            PLAYLIST, [&](const QString&, PlaylistPtr p) { playlist = p; }, false),
        [&] { return playlist.has_value(); });
    EXPECT_EQ(*playlist, nullptr);
    EXPECT_EQ(dialogs, QStringList{"Error!"});
    // Goes through lines of every level, not just errors, and looks for the token that was sent as
    // well as the one the server would have taken.
    for (const auto& line : capture.Lines()) {
        EXPECT_FALSE(line.text.contains(QStringLiteral("not-the-token"))) << line.text.toStdString();
        EXPECT_FALSE(line.text.contains(TOKEN)) << line.text.toStdString();
    }
}

// The second service's client: token, track lookup, search and a throttled request over loopback.
TEST_F(CatalogueClient, SecondService_TokenTrackAndSearch_AndThrottlingRetiresAPair) {
    // Declared before the client, whose dialog callback writes into it. It stays empty until a
    // dialog has been shown.
    std::function<void()> retry;
    Spotify::SpotifyManager* spotify = SecondService(&retry);
    // Lives to the end of the test, so the last loop sees the lines of the token requests, the
    // searches, the failure and the retry together.
    testsupport::LogCapture capture;
    std::optional<Spotify::SearchResponse> found;
    Run(spotify->GetSearchResults(QStringLiteral("caf\u00e9"), 5,
                                  [&](Spotify::SearchResponse r) { found = r; }),
        [&] { return found.has_value(); });
    ASSERT_TRUE(found->playlists.has_value());
    ASSERT_FALSE(found->playlists->items.isEmpty());
    // A reference into `found`, so it must not be used after the found.reset() below.
    const Spotify::PlaylistResponse& playlist = found->playlists->items.first();
    EXPECT_GT(playlist.tracks.total, 0);
    EXPECT_FALSE(playlist.images.isEmpty());

    // A track id from the playlist's own track list, read with the client's token.
    QNetworkAccessManager network;
    QNetworkRequest tracksRequest(QUrl(server->Base() + QStringLiteral("/v1/playlists/") + playlist.id +
                                       QStringLiteral("/tracks?limit=1")));
    // The search above has made the client fetch a token, so the optional holds one here.
    tracksRequest.setRawHeader("Authorization", "Bearer " + spotify->CurrentToken()->access_token.toUtf8());
    QNetworkReply* reply = network.get(tracksRequest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    const QByteArray page = reply->readAll();
    reply->deleteLater();
    Spotify::PlaylistTracksResponse tracks;
    from_json(nlohmann::json::parse(page.toStdString()), tracks);
    ASSERT_FALSE(tracks.items.isEmpty());
    const Spotify::Track& first = tracks.items.first().track;

    std::optional<MusicData::Track> track;
    // The client returns the shared MusicData::Track, while `first` is the service's own form read
    // straight from the server. Comparing the two checks the conversion.
    Run(spotify->GetTrack(first.id, [&](MusicData::Track t) { track = t; }),
        [&] { return track.has_value(); });
    EXPECT_EQ(track->id, first.id);
    EXPECT_EQ(track->name, first.name);
    EXPECT_EQ(track->preview_url, first.preview_url);
    EXPECT_TRUE(dialogs.isEmpty());

    // The fault hits the search address and not the token address, so the failure belongs to the
    // search and to the pair whose token it used.
    Fault(QStringLiteral("/v1/search"), QStringLiteral("_status=429&_retry_after=7"));
    found.reset();
    Run(spotify->GetSearchResults(QStringLiteral("mix"), 5, [&](Spotify::SearchResponse r) { found = r; }),
        [&] { return found.has_value(); });
    EXPECT_FALSE(found->playlists.has_value());
    EXPECT_EQ(dialogs, QStringList{"Error!"});
    EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Error,
                                 QStringLiteral("ProtocolError - HTTP 429 Too Many Requests + 7")))
        << capture.Lines().back().text.toStdString();
    // Read before retry() runs, since the retry drops this pair from the client's data.
    const QString throttled = spotify->CurrentCredentials().id;
    ASSERT_TRUE(retry);
    // Runs the action the dialog was given. It takes effect at once, without an engine step: of
    // the two pairs one is left, and it is not the throttled one.
    retry();
    ASSERT_EQ(spotify->ClientData().size(), 1);
    EXPECT_NE(spotify->ClientData().first().id, throttled);

    // A new token from the other pair, and the service answers again.
    found.reset();
    Run(spotify->GetSearchResults(QStringLiteral("mix"), 5, [&](Spotify::SearchResponse r) { found = r; }),
        [&] { return found.has_value(); });
    EXPECT_TRUE(found->playlists.has_value());
    EXPECT_NE(spotify->CurrentCredentials().id, throttled);
    for (const auto& line : capture.Lines()) {
        EXPECT_FALSE(line.text.contains(SECRET_A) || line.text.contains(SECRET_B)) << line.text.toStdString();
        EXPECT_FALSE(line.text.contains(spotify->CurrentToken()->access_token)) << line.text.toStdString();
    }
}

// A request with credentials redirected to another origin ends there, as a failure reported like any
// other; the other origin (a second server that would accept them) hears nothing of it. Within the origin
// the redirect is followed, and requests without credentials follow redirects anywhere.
TEST_F(CatalogueClient, RedirectsOfRequestsWithCredentials_StayWithinTheOrigin) {
    testsupport::CatalogueServerProcess elsewhere(QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH),
                                                  ServerArguments());
    ASSERT_FALSE(elsewhere.Base().isEmpty());
    const QString playlistPath = QStringLiteral("/v1/catalog/us/playlists/") + PLAYLIST;
    // Encodes the whole target so that it stays one value in the control query.
    // "?q=mix&type=playlist" becomes "%3Fq%3Dmix%26type%3Dplaylist"; left as it is, "&type" would
    // start a parameter of its own.
    auto to = [](const QString& address) { return QString::fromLatin1(QUrl::toPercentEncoding(address)); };
    // Gives the first error line, or an empty string when there is none, which then fails the
    // comparison with the expected text.
    auto errorLine = [](const testsupport::LogCapture& capture) {
        for (const auto& line : capture.Lines()) {
            if (line.level == testsupport::LogLevel::Error) return line.text;
        }
        return QString();
    };
    // Called for its side effect: it empties the log, so the check further down starts from
    // nothing.
    TakeRequests(elsewhere);

    // The catalogue's developer token.
    for (const char* status : {"301", "302", "307"}) {
        SCOPED_TRACE(status);
        // The encoded address is joined on after arg() has run, because percent codes resemble its
        // place markers: "%2F" contains "%2".
        Fault(playlistPath, QStringLiteral("_status=%1&_redirect=").arg(QLatin1String(status)) +
                                to(elsewhere.Base() + playlistPath + QStringLiteral("?sig=x")));
        dialogs.clear();
        testsupport::LogCapture capture;
        std::optional<PlaylistPtr> playlist;
        Run(music->GetPlaylist(
                PLAYLIST, [&](const QString&, PlaylistPtr p) { playlist = p; }, true),
            [&] { return playlist.has_value(); });
        EXPECT_EQ(*playlist, nullptr);
        EXPECT_EQ(dialogs, QStringList{"Error!"});
        EXPECT_EQ(capture.Count(testsupport::LogLevel::Error), 1);
        // The message names the host and path of the target but neither its port nor its query, so
        // "?sig=x" must not appear. For the first case %1 is "301" and %2 the playlist path. The
        // closing " + " has nothing after it, as no Retry-After was sent.
        EXPECT_EQ(errorLine(capture),
                  QStringLiteral("ProtocolError - HTTP %1: the redirect to 127.0.0.1%2 was not "
                                 "followed, as it leads to another origin and the request "
                                 "carries credentials + ")
                      .arg(QLatin1String(status), playlistPath));
    }

    // The second service's client credentials (a 307 would repeat the POST with its body), then its
    // access token.
    Spotify::SpotifyManager* spotify = SecondService();
    testsupport::LogCapture capture;
    Fault(QStringLiteral("/api/token"),
          QStringLiteral("_status=307&_redirect=") + to(elsewhere.Base() + QStringLiteral("/api/token")));
    std::optional<Spotify::SearchResponse> found;
    Run(spotify->GetSearchResults(QStringLiteral("mix"), 5, [&](Spotify::SearchResponse r) { found = r; }),
        [&] { return found.has_value(); });
    EXPECT_FALSE(found->playlists.has_value());
    // The redirected token request yielded nothing, so no token is held and the next search has to
    // ask for one again.
    EXPECT_FALSE(spotify->CurrentToken().has_value());
    // The token fault was used up by the search before, so this time the client gets its token and
    // the failure moves on to the search itself. That is why a token is expected below although
    // the playlists are absent.
    Fault(QStringLiteral("/v1/search"),
          QStringLiteral("_redirect=") +
              to(elsewhere.Base() + QStringLiteral("/v1/search?q=mix&type=playlist")));
    found.reset();
    Run(spotify->GetSearchResults(QStringLiteral("mix"), 5, [&](Spotify::SearchResponse r) { found = r; }),
        [&] { return found.has_value(); });
    EXPECT_FALSE(found->playlists.has_value());
    EXPECT_TRUE(spotify->CurrentToken().has_value());
    EXPECT_TRUE(
        capture.Contains(testsupport::LogLevel::Error,
                         QStringLiteral("ProtocolError - HTTP 307: the redirect to 127.0.0.1/api/token was "
                                        "not followed, as it leads to another origin and the request "
                                        "carries credentials + ")));
    for (const auto& line : capture.Lines()) {
        EXPECT_FALSE(line.text.contains(SECRET_A) || line.text.contains(SECRET_B) ||
                     line.text.contains(TOKEN))
            << line.text.toStdString();
        EXPECT_FALSE(line.text.contains(spotify->CurrentToken()->access_token)) << line.text.toStdString();
    }

    // Covers the five refused redirects together: three with the developer token, one with client
    // credentials and one with an access token. Taking the log also empties it for the artwork
    // check.
    EXPECT_EQ(TakeRequests(elsewhere), nlohmann::json::array()) << "the other origin heard of a request";

    // Within the origin the token goes along.
    Fault(playlistPath, QStringLiteral("_status=307&_redirect=") + to(server->Base() + playlistPath));
    // The address redirects to itself, which does not loop because the fault holds for one
    // request. The second request needs the token too, since the server answers 401 without it.
    std::optional<PlaylistPtr> playlist;
    Run(music->GetPlaylist(
            PLAYLIST, [&](const QString&, PlaylistPtr p) { playlist = p; }, true),
        [&] { return playlist.has_value(); });
    ASSERT_NE(*playlist, nullptr);
    EXPECT_EQ((*playlist)->id, PLAYLIST);

    // Artwork carries no credentials: it follows a redirect to another origin.
    const QString artwork = QStringLiteral("/artwork/elsewhere/300x300bb.jpg");
    Fault(QStringLiteral("/artwork/"), QStringLiteral("_redirect=") + to(elsewhere.Base() + artwork));
    std::optional<engine::ui::Sprite> image;
    Run(music->LoadImage(server->Base() + QStringLiteral("/artwork/here/{w}x{h}bb.jpg"),
                         [&](engine::ui::Sprite i) { image = i; }),
        [&] { return image.has_value(); });
    EXPECT_EQ(image->Image().size(), QSize(300, 300));
    const nlohmann::json arrived = TakeRequests(elsewhere);
    // An ASSERT, because indexing a constant JSON array past its end is undefined.
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].value("path", std::string()), artwork.toStdString());
    // The default is true, so an entry lacking the field fails the check instead of passing it.
    EXPECT_EQ(arrived[0].value("authorization", true), false);
}
