/*
 * Checks how AppleMusicManager fetches, converts and caches playlists, searches, and downloads
 * previews, all without a network. The fixture places the manager in an engine scene with a
 * playlist save in a temporary directory, a transport answering from a table, a pinned date and a
 * list that collects error dialogs. A test fills the cache or the table, starts a manager routine
 * on the host and steps frames until it finishes. It then compares what the callback received with
 * the requests sent, the errors logged and the dialogs. Answers must be in place before the
 * routine starts, since starting it can already send.
 */
#include "music/applemusic/applemusicmanager.h"
#include "engine/element.h"
#include "engine/runtime.h"
#include "logcapture.h"
#include "saves/playlistssave.h"
#include "scopedclock.h"

#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using AppleMusic::AppleMusicManager;
using MusicData::PlaylistPtr;
using platform::RequestResult;
using platform::WebRequest;
using platform::WebResponse;

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the global namespace
// with QString and not in the anonymous one below. It makes a failed comparison print readable
// text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Answers at once from canned responses by path (and query), recording what was asked; a held answer waits
// until released.
class CannedTransport : public platform::WebTransport {
public:
    // Unless `hold` is set, `done` runs before Send returns, so the caller must cope with an
    // answer arriving before it has the abort function.
    std::function<void()> Send(const WebRequest& request, std::function<void(WebResponse)> done) override {
        sent.push_back(request);
        const QString key =
            request.url.path(QUrl::FullyEncoded) +
            (request.url.hasQuery() ? QLatin1Char('?') + request.url.query(QUrl::FullyEncoded) : QString());
        // There is one slot: a second held request would replace the first one's callback. The
        // table is not consulted here, and an abort is only counted.
        if (hold) {
            held = std::move(done);
            return [this] { ++aborts; };
        }
        const auto it = answers.find(key);
        // A request missing from the table gets a 404, which is how the tests below provoke a
        // failure: they just leave the answer out.
        done(it != answers.end() ? it->second : Status(404, "HTTP 404 Not Found"));
        return [] {};
    }

    static WebResponse Ok(const QByteArray& body) {
        WebResponse response;
        response.result = RequestResult::Success;
        response.statusCode = 200;
        response.body = body;
        return response;
    }
    // Status 0 stands for a connection that never got an HTTP answer; any other number becomes a
    // ProtocolError. The Retry-After header is added only when a value is given, so its absence
    // can be tested too.
    static WebResponse Status(int status, const char* error, QByteArray retryAfter = {}) {
        WebResponse response;
        response.result = status == 0 ? RequestResult::ConnectionError : RequestResult::ProtocolError;
        response.statusCode = status;
        response.error = QString::fromLatin1(error);
        if (!retryAfter.isEmpty()) response.headers.append({"Retry-After", retryAfter});
        return response;
    }

    // Keyed as Send() builds it: encoded path, then "?" and the encoded query if there is one.
    std::map<QString, WebResponse> answers;
    std::vector<WebRequest> sent;
    bool hold = false;
    std::function<void(WebResponse)> held;
    int aborts = 0;
};

// Builds one playlist as the service would send it, with tracks numbered from 0: id "pl.a" with 2
// tracks holds "pl.a-t0" and "pl.a-t1". With 0 tracks the list is an empty array, not a missing
// field. The short description is deliberately empty while the standard one has text.
QByteArray PlaylistJson(const QString& id, const QString& name, int tracks, const char* type = "editorial") {
    QByteArray list;
    for (int t = 0; t < tracks; ++t) {
        if (t > 0) list += ',';
        // Chained arg() calls fill %1 first and then scan the result again for %2, so an id
        // containing "%2" would be altered. The {w} and {h} parts are not arg() markers and stay
        // in the text.
        list +=
            QStringLiteral(
                R"({"id":"%1-t%2","type":"songs","attributes":{"name":"Song %2","artistName":"Ana & Ben",)"
                R"("url":"https://music/%2","artwork":{"url":"https://art/%2/{w}x{h}bb.jpg"},)"
                R"("previews":[{"url":"https://preview/%2.m4a"}]}})")
                .arg(id)
                .arg(t)
                .toUtf8();
    }
    // The four values go into a single arg() call, which replaces them in one pass. Any percent
    // sign within the track list is therefore not taken for a marker.
    return QStringLiteral(
               R"({"id":"%1","type":"playlists","attributes":{"name":"%2","playlistType":"%3",)"
               R"("description":{"standard":"Standard","short":""},"artwork":{"url":"https://art/{w}x{h}bb.jpg"}},)"
               R"("relationships":{"tracks":{"data":[%4]}}})")
        .arg(id, name, QString::fromLatin1(type), QString::fromUtf8(list))
        .toUtf8();
}

// Wraps playlists in the "data" array of an answer, keeping their order, which the batch test
// relies on.
QByteArray Data(const QList<QByteArray>& playlists) {
    return "{\"data\":[" + playlists.join(',') + "]}";
}

// The "cached " prefix lets a test tell a copy from the save apart from one the transport
// answered. The track list is set but empty, not left unset.
PlaylistPtr Cached(const QString& id) {
    auto playlist = std::make_shared<MusicData::Playlist>();
    playlist->id = id;
    playlist->name = QStringLiteral("cached ") + id;
    playlist->tracks = QList<MusicData::Track>{};
    return playlist;
}

// Hosts the test's requests.
class Host : public engine::Behaviour {};

}  // namespace

// Members are destroyed in reverse order of declaration, so the scene and runtime go before the
// transport, the cache and the dialog list that the manager was given pointers or references to.
// Keep those declared above `runtime`.
class AppleMusicTest : public ::testing::Test {
protected:
    // The day the tests start on, counted from 1 January 1970: day 100 is 11 April 1970.
    static constexpr int DAY = 100;

    // The body runs after the members are built, so the date is pinned for the test itself but not
    // yet while the manager is constructed.
    AppleMusicTest() { SetDay(DAY); }

    // Drops the old clock before creating the new one, so two scoped clocks never overlap. May be
    // called repeatedly within a test to let days pass.
    void SetDay(int day) {
        clock.reset();
        clock.emplace(QDate(1970, 1, 1).addDays(day));
    }

    // The parts of a dialog request the tests compare; the confirm callback and the flag are
    // dropped.
    struct Dialog {
        QString title;
        QString body;
        QString confirm;
        int priority;
    };

    std::optional<testsupport::ScopedClock> clock;
    QTemporaryDir dir;
    // Every test gets a new fixture and so a new temporary directory, which keeps saved playlists
    // from leaking into the next test. `dir` must be declared before it, as its path is read here.
    Saves::PlaylistsSave cache{Saves::SaveHelper(dir.path()), QStringLiteral(":/no-seed")};
    CannedTransport transport;
    std::vector<Dialog> dialogs;
    engine::Runtime runtime;
    engine::Scene screen{runtime, QStringLiteral("Core")};
    Host* host = engine::Element::CreateRoot(QStringLiteral("host"), &screen)->AddComponent<Host>();
    // The tests depend on the two 25s in the configuration: 30 ids are expected to go out as 25
    // and 5, and a search for 40 results to ask for limit=25.
    AppleMusicManager* music =
        engine::Element::CreateRoot(QStringLiteral("music"), &screen)
            ->AddComponent<AppleMusicManager>(
                MusicManager::Services{
                    &cache, &transport,
                    [this](const QString& title, const QString& body, std::function<void()>, bool,
                           const QString& confirm, int priority) {
                        dialogs.push_back({title, body, confirm, priority});
                    }},
                AppleMusicManager::Config{QUrl(QStringLiteral("https://catalogue/v1/catalog/")),
                                          QStringLiteral("token-123"), 25, 25});

    // Advances the running routines by whole frames of a sixtieth of a second. StartRoutine
    // already runs a routine's first step, so this covers only what comes after it.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.Loop().Step(1.0 / 60);
    }
    // Gives the sent addresses in the same form as the keys of `answers`, for example
    // "/v1/catalog/us/playlists?ids=pl.a,pl.c".
    QStringList SentPaths() const {
        QStringList paths;
        for (const WebRequest& request : transport.sent)
            paths << QString::fromUtf8(request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
        return paths;
    }
};

// Converts hand-built service data without any request. The same playlist goes through the
// Playlist, List and Search sources, because the source decides whether tracks and the official
// mark are kept.
TEST_F(AppleMusicTest, Conversion_FollowsTheServicesFields) {
    AppleMusic::PlaylistData playlist;
    playlist.id = QStringLiteral("pl.answer");
    playlist.attributes.name = QStringLiteral("Mix");
    playlist.attributes.artwork.url = QStringLiteral("https://art/{w}x{h}bb.jpg");
    playlist.attributes.playlistType = QStringLiteral("Editorial");
    AppleMusic::TrackData track;
    track.id = QStringLiteral("t1");
    track.attributes.artistName = QStringLiteral("Ana & Ben");
    playlist.relationships.tracks.data = {track};

    struct Case {
        const char* shortText;
        const char* standard;
        const char* description;
    };
    // The short text wins, the standard text replaces an empty one, and with neither the
    // description is empty. The nullptr case yields null strings, as fields missing from an answer
    // might.
    for (const Case& c : {Case{"Short", "Standard", "Short"}, Case{"", "Standard", "Standard"},
                          Case{"", "", ""}, Case{nullptr, nullptr, ""}}) {
        playlist.attributes.description = {QString::fromLatin1(c.standard), QString::fromLatin1(c.shortText)};
        const auto converted = AppleMusicManager::ConvertPlaylist(playlist, QStringLiteral("pl.asked"),
                                                                  AppleMusicManager::Source::Playlist);
        EXPECT_EQ(converted->description, QString::fromLatin1(c.description));
        // Needed besides the comparison above, since QString treats null and empty as equal.
        EXPECT_FALSE(converted->description.isNull());
        // The id is the one asked for, not the "pl.answer" inside the data.
        EXPECT_EQ(converted->id, QStringLiteral("pl.asked"));
    }
    const auto listed =
        AppleMusicManager::ConvertPlaylist(playlist, playlist.id, AppleMusicManager::Source::List);
    // The {w} and {h} in the artwork address are both filled with 300.
    EXPECT_EQ(listed->image, QStringLiteral("https://art/300x300bb.jpg"));
    EXPECT_FALSE(listed->official);  // "Editorial" is not "editorial"
    ASSERT_EQ(listed->tracks->size(), 1);
    EXPECT_TRUE(listed->tracks->first().preview_url.isNull());  // kept without a preview
    EXPECT_EQ(listed->tracks->first().artists, QStringList{QStringLiteral("Ana & Ben")});
    playlist.attributes.playlistType = QStringLiteral("editorial");
    EXPECT_TRUE(AppleMusicManager::ConvertPlaylist(playlist, playlist.id, AppleMusicManager::Source::Search)
                    ->official);
    // The type is now "editorial", yet a playlist fetched by its own id is still not marked
    // official; the Search source just above is.
    EXPECT_FALSE(
        AppleMusicManager::ConvertPlaylist(playlist, playlist.id, AppleMusicManager::Source::Playlist)
            ->official);
    // The data holds one track, but the Search source leaves the list empty; a search fills the
    // tracks in with a later request.
    EXPECT_TRUE(AppleMusicManager::ConvertPlaylist(playlist, playlist.id, AppleMusicManager::Source::Search)
                    ->tracks->isEmpty());
}

// The copy's age counts from the Update on day 100, and reading it does not renew it. Days 100 to
// 105 are served from the save with nothing sent; day 106 sends one request and gets "Fresh".
TEST_F(AppleMusicTest, GetPlaylist_UsesAFreshCopyForFiveDays_ThenAsksTheService) {
    cache.Update(QStringLiteral("pl.a"), Cached(QStringLiteral("pl.a")));
    transport.answers[QStringLiteral("/v1/catalog/us/playlists/pl.a")] =
        CannedTransport::Ok(Data({PlaylistJson(QStringLiteral("pl.a"), QStringLiteral("Fresh"), 2)}));
    for (int day = DAY; day <= DAY + 6; ++day) {
        SetDay(day);
        transport.sent.clear();
        PlaylistPtr got;
        int calls = 0;
        host->StartRoutine(music->GetPlaylist(
            QStringLiteral("pl.a"), [&](const QString&, PlaylistPtr playlist) { got = playlist, ++calls; },
            false));
        Frames(2);
        EXPECT_EQ(calls, 1) << day;
        EXPECT_EQ(got->name, day <= DAY + 5 ? QStringLiteral("cached pl.a") : QStringLiteral("Fresh")) << day;
        EXPECT_EQ(transport.sent.size(), day <= DAY + 5 ? 0u : 1u) << day;
    }
    // The list is cleared at the start of each round, so the front is the request of day 106.
    const WebRequest& request = transport.sent.front();
    EXPECT_EQ(request.headers, (QList<QPair<QByteArray, QByteArray>>{{"Authorization", "Bearer token-123"}}));
}

// Neither id has a canned answer, so both requests get a 404. The first is forced, as its fresh
// copy would otherwise be used without asking; the second has no copy to fall back on and hands
// over null.
TEST_F(AppleMusicTest, GetPlaylist_Failing_GivesTheCachedCopyOrNull_WithOneErrorLineAndDialog) {
    cache.Update(QStringLiteral("pl.a"), Cached(QStringLiteral("pl.a")));
    testsupport::LogCapture capture;
    std::vector<PlaylistPtr> got;
    auto keep = [&](const QString&, PlaylistPtr playlist) { got.push_back(playlist); };
    host->StartRoutine(music->GetPlaylist(QStringLiteral("pl.a"), keep, true));  // forced: the service fails
    host->StartRoutine(music->GetPlaylist(QStringLiteral("pl.none"), keep, false));
    Frames(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->name, QStringLiteral("cached pl.a"));
    EXPECT_EQ(got[1], nullptr);
    EXPECT_EQ(capture.Count(testsupport::LogLevel::Error), 2);
    // The text after "+ " is the Retry-After value, empty here. The dialog body below leaves that
    // part out.
    EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Error,
                                 QStringLiteral("ProtocolError - HTTP 404 Not Found + ")));
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Error!"));
    EXPECT_EQ(dialogs[0].body, QStringLiteral("Oh no! An error appears to have occured, please try again.\n\n"
                                              "ProtocolError - HTTP 404 Not Found"));
    EXPECT_EQ(dialogs[0].confirm, QStringLiteral("Retry"));
    EXPECT_EQ(dialogs[0].priority, 99);
}

// Each body is valid JSON with status 200 but holds no playlist: an empty array, no "data" at all,
// and an object where the array belongs. All three must end like a failed request, with one log
// line and one dialog.
TEST_F(AppleMusicTest, GetPlaylist_AnsweredWithoutAPlaylist_FailsLikeAnyRequest) {
    cache.Update(QStringLiteral("pl.a"), Cached(QStringLiteral("pl.a")));
    for (const char* body : {R"({"data":[]})", R"({})", R"({"data":{}})"}) {
        SCOPED_TRACE(body);
        for (const QString& id : {QStringLiteral("pl.a"), QStringLiteral("pl.none")}) {
            transport.answers[QStringLiteral("/v1/catalog/us/playlists/") + id] = CannedTransport::Ok(body);
            // Created anew for each case so that the count below starts from zero.
            testsupport::LogCapture capture;
            dialogs.clear();
            std::vector<PlaylistPtr> got;
            // Forced: the cached copy is what a failure hands over.
            host->StartRoutine(music->GetPlaylist(
                id, [&](const QString&, PlaylistPtr playlist) { got.push_back(playlist); }, true));
            Frames(2);
            ASSERT_EQ(got.size(), 1u);
            if (id == QStringLiteral("pl.a")) {
                ASSERT_NE(got[0], nullptr);
                EXPECT_EQ(got[0]->name, QStringLiteral("cached pl.a"));
            } else {
                EXPECT_EQ(got[0], nullptr);
            }
            EXPECT_EQ(capture.Count(testsupport::LogLevel::Error), 1);
            EXPECT_TRUE(
                capture.Contains(testsupport::LogLevel::Error,
                                 QStringLiteral("DataProcessingError - The answer holds no playlist + ")));
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_EQ(dialogs[0].title, QStringLiteral("Error!"));
            EXPECT_EQ(dialogs[0].body,
                      QStringLiteral("Oh no! An error appears to have occured, please try again.\n\n"
                                     "DataProcessingError - The answer holds no playlist"));
            EXPECT_EQ(dialogs[0].priority, 99);
        }
    }
}

// Calls LogResult directly with ready-made responses, so neither the cache nor a routine is
// involved.
TEST_F(AppleMusicTest, LogResult_NamesTheOutcomeAndTheRetryAfterHeader) {
    struct Case {
        WebResponse response;
        const char* line = nullptr;
    };
    const Case cases[] = {
        {CannedTransport::Status(429, "HTTP 429 Too Many Requests", "30"),
         "ProtocolError - HTTP 429 Too Many Requests + 30"},
        {CannedTransport::Status(0, "Connection refused"), "ConnectionError - Connection refused + "},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture capture;
        dialogs.clear();
        // The lambda accepts whatever arguments the dialog is called with, since only the number
        // of calls matters here.
        MusicManager::LogResult(c.response, [&](auto&&...) { dialogs.push_back({}); });
        EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Error, QString::fromLatin1(c.line))) << c.line;
        EXPECT_EQ(dialogs.size(), 1u);
    }
    testsupport::LogCapture quiet;
    dialogs.clear();
    // A success must neither log nor open a dialog.
    MusicManager::LogResult(CannedTransport::Ok("{}"), [&](auto&&...) { dialogs.push_back({}); });
    EXPECT_TRUE(quiet.Lines().empty());
    EXPECT_TRUE(dialogs.empty());
}

// Of the four ids, "pl.b" is fresh in the save and the null one is dropped, which leaves "pl.a"
// and "pl.c" for a single request.
TEST_F(AppleMusicTest, GetPlaylists_ServesFreshOnesFirst_AsksForTheRestInBatches_AndShortensTheList) {
    cache.Update(QStringLiteral("pl.b"), Cached(QStringLiteral("pl.b")));
    // The answer lists C before A, the reverse of the request, to show which order the result
    // follows.
    transport.answers[QStringLiteral("/v1/catalog/us/playlists?ids=pl.a,pl.c")] =
        CannedTransport::Ok(Data({PlaylistJson(QStringLiteral("pl.c"), QStringLiteral("C"), 1),
                                  PlaylistJson(QStringLiteral("pl.a"), QStringLiteral("A"), 1)}));
    QStringList ids{QStringLiteral("pl.a"), QStringLiteral("pl.b"), QString(), QStringLiteral("pl.c")};
    QStringList names;
    int calls = 0;
    host->StartRoutine(music->GetPlaylists(
        ids,
        [&](const MusicManager::PlaylistList& list) {
            ++calls;
            for (const auto& playlist : *list) names << playlist->name;
        },
        false));
    // The caller's own list is shortened, and this has happened before any frame is stepped.
    EXPECT_EQ(ids, (QStringList{"pl.a", "pl.c"}));
    Frames(2);
    EXPECT_EQ(calls, 1);
    // Cached playlists come first, then the others in the order the service answered, not the
    // order asked.
    EXPECT_EQ(names, (QStringList{"cached pl.b", "C", "A"}));
    EXPECT_EQ(SentPaths(), QStringList{"/v1/catalog/us/playlists?ids=pl.a,pl.c"});

    // Everything cached: called back in the first step, nothing sent; more ids than one request takes go
    // in consecutive requests, one call back.
    transport.sent.clear();
    QStringList cachedOnly{QStringLiteral("pl.b")};
    calls = 0;
    host->StartRoutine(music->GetPlaylists(
        cachedOnly, [&](const MusicManager::PlaylistList&) { ++calls; }, false));
    EXPECT_EQ(calls, 1);
    QStringList many;
    for (int i = 0; i < 30; ++i) many << QStringLiteral("pl.n%1").arg(i);
    // None of these ids has an answer, so both batches fail, and still the callback comes just
    // once: `calls` goes from 1 to 2.
    host->StartRoutine(music->GetPlaylists(
        many, [&](const MusicManager::PlaylistList&) { ++calls; }, true));
    Frames(3);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(transport.sent.size(), 2u);
    EXPECT_EQ(QUrlQuery(transport.sent[0].url).queryItemValue(QStringLiteral("ids")).split(u',').size(), 25);
    EXPECT_EQ(QUrlQuery(transport.sent[1].url).queryItemValue(QStringLiteral("ids")).split(u',').size(), 5);
}

// The first call gives the found playlists without tracks, so they can be shown early. A second
// request by id then fills the tracks into the same list.
TEST_F(AppleMusicTest, GetSearchResults_CallsBackTwiceWithOneList_TheSecondTimeWithTracks) {
    // The key holds the term as it must be sent: é as %C3%A9, the space as %20 and & as %26. The
    // 40 results asked for are cut to 25.
    transport
        .answers[QStringLiteral("/v1/catalog/us/search?term=caf%C3%A9%20%26%20co&types=playlists&limit=25")] =
        CannedTransport::Ok("{\"results\":{\"playlists\":{\"data\":[" +
                            PlaylistJson(QStringLiteral("pl.x"), QStringLiteral("X"), 0) + "]}}}");
    transport.answers[QStringLiteral("/v1/catalog/us/playlists?ids=pl.x")] =
        CannedTransport::Ok(Data({PlaylistJson(QStringLiteral("pl.x"), QStringLiteral("X"), 3)}));
    std::vector<MusicManager::PlaylistList> calls;
    std::vector<qsizetype> trackCounts;
    host->StartRoutine(music->GetSearchResults(
        QStringLiteral("caf\u00e9 & co"), 40, [&](const MusicManager::PlaylistList& list) {
            calls.push_back(list);
            // Counted inside the callback because both calls share one list: looked at afterwards,
            // the first would show 3 tracks as well. An empty list counts as -1, to differ from a
            // playlist with no tracks.
            trackCounts.push_back(list->isEmpty() ? -1 : list->first()->tracks->size());
        }));
    Frames(3);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], calls[1]);
    EXPECT_EQ(trackCounts, (std::vector<qsizetype>{0, 3}));
    EXPECT_TRUE(calls[1]->first()->official);

    // Nothing found: still two calls; a failed search: one, empty.
    calls.clear();
    transport.answers[QStringLiteral("/v1/catalog/us/search?term=none&types=playlists&limit=5")] =
        CannedTransport::Ok(R"({"results":{}})");
    host->StartRoutine(music->GetSearchResults(
        QStringLiteral("none"), 5, [&](const MusicManager::PlaylistList& list) { calls.push_back(list); }));
    host->StartRoutine(music->GetSearchResults(
        QStringLiteral("fails"), 5, [&](const MusicManager::PlaylistList& list) { calls.push_back(list); }));
    Frames(3);
    // Two calls from the search that found nothing and one from the search that got a 404.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[0]->isEmpty() && calls[1]->isEmpty() && calls[2]->isEmpty());
}

TEST_F(AppleMusicTest, AMalformedAnswer_IsADataError_AndAStoppedRequestCallsNothing) {
    transport.answers[QStringLiteral("/v1/catalog/us/playlists/pl.bad")] = CannedTransport::Ok("{\"data\":[");
    testsupport::LogCapture capture;
    int calls = 0;
    // Adds 1 for a null playlist and 10 for a real one, so a total of 1 proves a single call that
    // carried null.
    host->StartRoutine(music->GetPlaylist(
        QStringLiteral("pl.bad"), [&](const QString&, PlaylistPtr p) { calls += p ? 10 : 1; }, false));
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Error,
                                 QStringLiteral("DataProcessingError - The answer is not JSON + ")));

    transport.hold = true;
    calls = 0;
    // The start runs as far as Send, so the request is already in flight when the routine is
    // stopped on the next line, without a frame between.
    auto request = host->StartRoutine(music->GetPlaylist(
        QStringLiteral("pl.slow"), [&](const QString&, PlaylistPtr) { ++calls; }, false));
    host->StopRoutine(request);
    EXPECT_EQ(transport.aborts, 1);
    // Frames are stepped after the stop to catch a callback that would come late.
    Frames(2);
    EXPECT_EQ(calls, 0);
}

// Unescaped, the first id would climb out of the playlists path and add a query and a fragment,
// and the second would add a limit of its own. No answers are set up, as only the addresses sent
// are examined.
TEST_F(AppleMusicTest, IdsAndSearchText_ArePercentEncoded_SoTheyCannotChangeThePathOrQuery) {
    host->StartRoutine(music->GetPlaylist(QStringLiteral("pl.a/../../me?x=1#y"), {}, false));
    QStringList ids{QStringLiteral("pl.b&limit=100")};
    host->StartRoutine(music->GetPlaylists(ids, {}, false));
    // "/" escapes to "%2F", which must not be taken for a placeholder of the limit.
    host->StartRoutine(music->GetSearchResults(QStringLiteral("AC/DC & co"), 5, {}));
    Frames(2);
    ASSERT_EQ(transport.sent.size(), 3u);
    EXPECT_EQ(QUrlQuery(transport.sent[2].url).queryItemValue(QStringLiteral("term"), QUrl::FullyDecoded),
              QStringLiteral("AC/DC & co"));
    EXPECT_EQ(QUrlQuery(transport.sent[2].url).queryItemValue(QStringLiteral("limit")), QStringLiteral("5"));
    EXPECT_EQ(transport.sent[0].url.path(QUrl::FullyEncoded),
              QStringLiteral("/v1/catalog/us/playlists/pl.a%2F..%2F..%2Fme%3Fx%3D1%23y"));
    EXPECT_FALSE(transport.sent[0].url.hasQuery());
    // A single query item shows that "&limit=100" stayed part of the id.
    EXPECT_EQ(QUrlQuery(transport.sent[1].url).queryItems().size(), 1);
}

// The transport writes no file: the canned response merely names the path, and the clip handed
// back is that path. The second address has no answer, so its 404 must give a null clip, one
// dialog and one error line.
TEST_F(AppleMusicTest, LoadTrack_AsksForTheFileItIsGiven_AndCallsBackWithItOrNull) {
    const QString file = dir.filePath(QStringLiteral("preview.m4a"));
    WebResponse written = CannedTransport::Ok("audio");
    written.filePath = file;
    transport.answers[QStringLiteral("/p/1.m4a")] = written;
    struct Case {
        const char* url;
        QString clip;
        bool reported;
    };
    for (const Case& c :
         {Case{"https://preview/p/1.m4a", file, false}, Case{"https://preview/p/2.m4a", {}, true}}) {
        SCOPED_TRACE(c.url);
        transport.sent.clear();
        dialogs.clear();
        testsupport::LogCapture capture;
        // Optional, to tell a callback that never came from one that came with a null string.
        std::optional<QString> clip;
        host->StartRoutine(
            music->LoadTrack(QString::fromLatin1(c.url), file, [&](QString got) { clip = got; }));
        Frames(1);
        ASSERT_EQ(transport.sent.size(), 1u);
        EXPECT_EQ(transport.sent[0].url, QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(transport.sent[0].download, WebRequest::Download::AudioFile);
        EXPECT_EQ(transport.sent[0].filePath, file);
        ASSERT_TRUE(clip.has_value());
        EXPECT_EQ(*clip, c.clip);
        // Checked apart from the value, because an empty but non-null string would pass the
        // comparison above.
        EXPECT_EQ(clip->isNull(), c.reported);
        EXPECT_EQ(dialogs.size(), c.reported ? 1u : 0u);
        EXPECT_EQ(capture.Count(testsupport::LogLevel::Error), c.reported ? 1 : 0);
    }
}
