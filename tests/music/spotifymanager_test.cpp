#include "music/spotify/spotifymanager.h"
#include "engine/element.h"
#include "engine/runtime.h"
#include "faketransport.h"
#include "logcapture.h"
#include "scopedclock.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <deque>

using mocks::FakeTransport;
using platform::ClientCredential;
using platform::WebRequest;
using Spotify::SearchResponse;
using Spotify::SpotifyManager;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString ID_A = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString ID_B = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
const QString ID_C = QStringLiteral("cccccccccccccccccccccccccccccccc");
const QString SECRET_A = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString SECRET_B = QStringLiteral("fedcba9876543210fedcba9876543210");
const QString SECRET_C = QStringLiteral("00112233445566778899aabbccddeeff");
const QUrl TOKEN_URL(QStringLiteral("https://accounts.test/api/token"));

QByteArray Header(const WebRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

class Host : public engine::Behaviour {};

}  // namespace

class SpotifyTest : public ::testing::Test {
protected:
    SpotifyTest() {
        // Tokens are numbered, so that a test can tell which request got which.
        transport.AnswerWith([this](const WebRequest& request) {
            if (request.url == TOKEN_URL) {
                ++tokensIssued;
                return FakeTransport::Ok(QStringLiteral(R"({"access_token":"tok-%1","token_type":"Bearer",)"
                                                        R"("expires_in":3600})")
                                             .arg(tokensIssued)
                                             .toUtf8());
            }
            if (request.url.path() == QStringLiteral("/v1/search")) return searchAnswer;
            return FakeTransport::HttpError(404);
        });
    }

    SpotifyManager* Make(QList<ClientCredential> clients) {
        return engine::Element::CreateRoot(QStringLiteral("spotify"), &screen)
            ->AddComponent<SpotifyManager>(
                SpotifyManager::Services{
                    &transport,
                    [this](const QString& title, const QString&, std::function<void()> action, bool,
                           const QString& confirm, int priority) {
                        EXPECT_EQ(title, QStringLiteral("Error!"));
                        EXPECT_EQ(confirm, QStringLiteral("Retry"));
                        EXPECT_EQ(priority, 99);
                        retry = std::move(action);
                    },
                    [this](int count) {
                        const int index = draws.empty() ? 0 : draws.front();
                        if (!draws.empty()) draws.pop_front();
                        EXPECT_LT(index, count);
                        return index;
                    }},
                SpotifyManager::Config{QUrl(QStringLiteral("https://api.test/")), TOKEN_URL,
                                       std::move(clients)});
    }

    void Search(SpotifyManager* spotify, const QString& text, std::vector<SearchResponse>& into) {
        host->StartRoutine(
            spotify->GetSearchResults(text, 10, [&into](SearchResponse r) { into.push_back(r); }));
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime.Loop().Step(1.0 / 60);
    }
    std::vector<WebRequest> TokenRequests() const {
        std::vector<WebRequest> tokens;
        for (const WebRequest& request : transport.sent)
            if (request.url == TOKEN_URL) tokens.push_back(request);
        return tokens;
    }

    testsupport::ScopedClock clock{QDateTime(QDate(2026, 12, 24), QTime(9, 0))};
    FakeTransport transport;
    platform::WebResponse searchAnswer = FakeTransport::Ok(
        R"({"playlists":{"items":[{"id":"p1","name":"Mix","description":"d","owner":{"id":"o"},)"
        R"("images":[{"url":"https://img/1"}],"tracks":{"total":12},"extra":1}],"total":1}})");
    int tokensIssued = 0;
    std::deque<int> draws;
    std::function<void()> retry;
    engine::Runtime runtime;
    engine::Scene screen{runtime, QStringLiteral("Core")};
    Host* host = engine::Element::CreateRoot(QStringLiteral("host"), &screen)->AddComponent<Host>();
};

TEST_F(SpotifyTest, SearchesOfOneFrame_ShareOneTokenRequest) {
    SpotifyManager* spotify = Make({{ID_A, SECRET_A}, {ID_B, SECRET_B}});
    testsupport::LogCapture capture;
    transport.holding = true;
    std::vector<SearchResponse> got;
    Search(spotify, QStringLiteral("one"), got);
    Search(spotify, QStringLiteral("two"), got);
    ASSERT_EQ(transport.sent.size(), 1u);  // only the token request, once
    const WebRequest& token = transport.sent.front();
    EXPECT_EQ(token.method, WebRequest::Method::Post);
    EXPECT_EQ(Header(token, "Authorization"), "Basic " + (ID_A + u':' + SECRET_A).toUtf8().toBase64());
    EXPECT_EQ(Header(token, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(token.body, "grant_type=client_credentials");

    EXPECT_EQ(transport.Release(), 1);
    Frames(2);
    ASSERT_EQ(transport.sent.size(), 3u);
    for (std::size_t i : {1u, 2u}) EXPECT_EQ(Header(transport.sent[i], "Authorization"), "Bearer tok-1");
    transport.Release();
    Frames(2);
    ASSERT_EQ(got.size(), 2u);
    ASSERT_TRUE(got[0].playlists.has_value());
    ASSERT_EQ(got[0].playlists->items.size(), 1);
    EXPECT_EQ(got[0].playlists->items[0].tracks.total, 12);
    EXPECT_EQ(got[0].playlists->items[0].images[0].url, QStringLiteral("https://img/1"));

    // The client id may be named; no secret or token ever is.
    EXPECT_TRUE(
        capture.Contains(testsupport::LogLevel::Info, QStringLiteral("Requesting AuthToken with ") + ID_A));
    for (const auto& line : capture.Lines()) {
        EXPECT_FALSE(line.text.contains(SECRET_A) || line.text.contains(SECRET_B)) << line.text.toStdString();
        EXPECT_FALSE(line.text.contains(QStringLiteral("tok-1"))) << line.text.toStdString();
    }
}

TEST_F(SpotifyTest, TokenIsReusedForAnHour_ThenANewOneComesFromAFreshlyDrawnPair) {
    SpotifyManager* spotify = Make({{ID_A, SECRET_A}, {ID_B, SECRET_B}, {ID_C, SECRET_C}});
    draws = {0, 2};
    std::vector<SearchResponse> got;
    Search(spotify, QStringLiteral("a"), got);
    engine::Clock::Advance(3599 * 1000);
    Search(spotify, QStringLiteral("b"), got);
    Frames(1);
    EXPECT_EQ(TokenRequests().size(), 1u);
    engine::Clock::Advance(2 * 1000);
    Search(spotify, QStringLiteral("c"), got);
    Frames(1);
    const auto tokens = TokenRequests();
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(Header(tokens[1], "Authorization"), "Basic " + (ID_C + u':' + SECRET_C).toUtf8().toBase64());
    EXPECT_EQ(Header(transport.sent.back(), "Authorization"), "Bearer tok-2");
    EXPECT_EQ(got.size(), 3u);  // answered at once: no frame was needed
}

TEST_F(SpotifyTest, RetryAfterThrottling_RetiresThePairInUse_ButNeverTheLast) {
    SpotifyManager* spotify = Make({{ID_A, SECRET_A}, {ID_B, SECRET_B}, {ID_C, SECRET_C}});
    searchAnswer = FakeTransport::HttpError(429, {{"Retry-After", "30"}});
    testsupport::LogCapture capture;
    draws = {1};
    std::vector<SearchResponse> got;
    Search(spotify, QStringLiteral("x"), got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].playlists.has_value());
    EXPECT_TRUE(
        capture.Contains(testsupport::LogLevel::Error, QStringLiteral("ProtocolError - HTTP 429 + 30")));
    ASSERT_TRUE(retry);
    retry();
    ASSERT_EQ(spotify->ClientData().size(), 2);
    EXPECT_EQ(spotify->ClientData()[0].id, ID_A);
    EXPECT_EQ(spotify->ClientData()[1].id, ID_C);
    EXPECT_FALSE(spotify->CurrentToken().has_value());

    // The next request asks for a token again, then one more throttle leaves one pair for good.
    draws = {0};
    Search(spotify, QStringLiteral("y"), got);
    EXPECT_EQ(TokenRequests().size(), 2u);
    retry();
    ASSERT_EQ(spotify->ClientData().size(), 1);
    EXPECT_EQ(spotify->ClientData()[0].id, ID_C);
    Search(spotify, QStringLiteral("z"), got);
    retry();
    EXPECT_EQ(spotify->ClientData().size(), 1);
    EXPECT_TRUE(spotify->CurrentToken().has_value());

    // Retry after another failure changes nothing.
    Spotify::SpotifyManager* other = Make({{ID_A, SECRET_A}, {ID_B, SECRET_B}});
    searchAnswer = FakeTransport::HttpError(500);
    Search(other, QStringLiteral("w"), got);
    retry();
    EXPECT_EQ(other->ClientData().size(), 2);
    EXPECT_TRUE(other->CurrentToken().has_value());
}

TEST_F(SpotifyTest, SearchTextStaysOneQueryValue) {
    SpotifyManager* spotify = Make({{ID_A, SECRET_A}});
    std::vector<SearchResponse> got;
    const QString text = QStringLiteral("rock & roll?limit=1#x/é");
    Search(spotify, text, got);
    const QUrl url = transport.sent.back().url;
    EXPECT_EQ(url.host(), QStringLiteral("api.test"));
    EXPECT_EQ(url.path(), QStringLiteral("/v1/search"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), text);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("type")), QStringLiteral("playlist"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("limit")), QStringLiteral("10"));
    EXPECT_FALSE(url.hasFragment());
}

TEST_F(SpotifyTest, FailedTokenRequest_SendsNothingAndCallsBackEmpty) {
    SpotifyManager* spotify = Make({{ID_A, SECRET_A}});
    transport.Answer(TOKEN_URL, FakeTransport::HttpError(401));
    std::vector<SearchResponse> got;
    Search(spotify, QStringLiteral("x"), got);
    int tracks = 0;
    host->StartRoutine(spotify->GetTrack(QStringLiteral("t1"), [&](MusicData::Track track) {
        EXPECT_EQ(track, MusicData::Track{});
        ++tracks;
    }));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].playlists.has_value());
    EXPECT_EQ(tracks, 1);
    EXPECT_EQ(transport.sent.size(), 2u);  // two token requests, nothing else
    EXPECT_EQ(TokenRequests().size(), 2u);
}

TEST_F(SpotifyTest, TokenAnswerWithoutAnAccessToken_IsAFailedTokenRequest) {
    for (const char* body : {R"({"token_type":"Bearer","expires_in":3600})",
                             R"({"access_token":"","token_type":"Bearer","expires_in":3600})",
                             R"({"access_token":7,"expires_in":3600})", R"([])"}) {
        SCOPED_TRACE(body);
        transport.sent.clear();
        SpotifyManager* spotify = Make({{ID_A, SECRET_A}});
        transport.Answer(TOKEN_URL, FakeTransport::Ok(body));
        testsupport::LogCapture capture;
        retry = nullptr;
        std::vector<SearchResponse> got;
        Search(spotify, QStringLiteral("x"), got);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_FALSE(got[0].playlists.has_value());
        EXPECT_FALSE(spotify->CurrentToken().has_value());
        EXPECT_EQ(transport.sent.size(), 1u);  // the token request only: the search is not sent
        EXPECT_EQ(capture.Count(testsupport::LogLevel::Error), 1);
        EXPECT_TRUE(capture.Contains(
            testsupport::LogLevel::Error,
            QStringLiteral("DataProcessingError - The token answer holds no access_token + ")));
        EXPECT_FALSE(capture.Contains(testsupport::LogLevel::Info, QStringLiteral("AuthToken received")));
        EXPECT_TRUE(retry) << "no error dialog";

        // The next request asks for a token again.
        Search(spotify, QStringLiteral("y"), got);
        EXPECT_EQ(TokenRequests().size(), 2u);
    }
}

TEST_F(SpotifyTest, GetTrack_ReadsOnlyTheKeysThatMatchTheAppsTrack) {
    SpotifyManager* spotify = Make({{ID_A, SECRET_A}});
    transport.Answer(
        QUrl(QStringLiteral("https://api.test/v1/tracks/t%2F1")),
        FakeTransport::Ok(R"({"id":"t/1","name":"Song","preview_url":"https://p/1.mp3",)"
                          R"("artists":[{"name":"Ana"}],"external_urls":{"spotify":"https://s/1"},)"
                          R"("album":{"images":[{"url":"https://img"}]}})"));
    std::optional<MusicData::Track> got;
    host->StartRoutine(
        spotify->GetTrack(QStringLiteral("t/1"), [&](MusicData::Track track) { got = track; }));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->id, QStringLiteral("t/1"));
    EXPECT_EQ(got->name, QStringLiteral("Song"));
    EXPECT_EQ(got->preview_url, QStringLiteral("https://p/1.mp3"));
    EXPECT_TRUE(got->image.isEmpty());
    EXPECT_TRUE(got->external_url.isEmpty());
    EXPECT_EQ(got->artists, QStringList{});
    EXPECT_EQ(Header(transport.sent.back(), "Authorization"), "Bearer tok-1");
}

TEST_F(SpotifyTest, StoppedTokenStep_LetsTheWaitingRequestsFail_AndTheNextOneAsksAgain) {
    SpotifyManager* spotify = Make({{ID_A, SECRET_A}});
    transport.holding = true;
    std::vector<SearchResponse> got;
    Search(spotify, QStringLiteral("x"), got);
    spotify->StopAllRoutines();  // the token step goes; its request is aborted
    EXPECT_EQ(transport.aborts, 1);
    Frames(2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].playlists.has_value());
    transport.holding = false;
    Search(spotify, QStringLiteral("y"), got);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[1].playlists.has_value());
}

TEST(SpotifyRecords, TrackTexts) {
    Spotify::Track track;
    track.name = QStringLiteral("Song");
    track.artists = {{QStringLiteral("Ana")}, {QStringLiteral("Ben")}};
    EXPECT_EQ(track.Artists(), QStringLiteral("Ana, Ben"));
    EXPECT_EQ(track.Song(), QStringLiteral("Song"));
    EXPECT_EQ(track.ToString(), QStringLiteral("Song - Ana, Ben"));
}
