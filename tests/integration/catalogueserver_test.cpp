/*
 * Starts the catalogue server as a process and checks its answers over loopback HTTP: the
 * catalogue resources and refusals, the second service with its tokens, the faults it makes on
 * request, the artwork and previews it generates, and its handling of ports. One server is shared
 * by the suite, so a test that sets rules without a count has to clear them again. Requests mostly
 * go through the fixture's helpers, which end in Finish; it waits for the reply and copies it into
 * an Answer. The tests then pick values out of the JSON by pointer with At.
 */
#include "catalogueserverprocess.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

// The catalogue server as tests and scripts use it: started as a process, spoken to over loopback HTTP.
namespace {

using Json = nlohmann::json;

// Byte arrays, because they go into headers and Base64 as they stand; they are converted to
// QString just for the command line.
const QByteArray kDeveloperToken = "test-header.test-payload.test-signature";
const QByteArray kClientId = "0123456789abcdef0123456789abcdef";
const QByteArray kClientSecret = "fedcba9876543210fedcba9876543210";

// A copy of what the tests need from a reply, so that the reply itself can be deleted as soon as
// Finish returns. After a wait that timed out `finished` is false, and `status` is 0 if no status
// line had arrived.
struct Answer {
    bool finished = false;
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray retryAfter;
    // Finish replaces this with the length the headers declare, or with 0 if they declare none.
    // Compared with the size of `body`, it shows whether an answer was cut short.
    qint64 contentLength = -1;

    // Exceptions are switched off, so a body that is not JSON gives a discarded value, which the
    // malformed fault's check relies on. The body is parsed anew on each call.
    Json ParsedBody() const { return Json::parse(body.toStdString(), nullptr, false); }
};

// Gives null where the pointer leads nowhere, instead of failing. Null counts as empty and loops
// over nothing, but converting it to a string throws, so a required text that is absent still
// fails its test. The result is a copy and so may be taken from a temporary such as ParsedBody().
Json At(const Json& json, const std::string& pointer) {
    const Json::json_pointer at(pointer);
    return json.contains(at) ? json[at] : Json();
}

// Lets events through for a fixed time. It serves answers that are expected not to finish, where
// waiting for the finished signal would be pointless.
void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The server and its address are static and set once for the suite; the network manager is new for
// each test, so no connections are carried over. Request builds address and token, the verbs send
// it, and Finish waits and collects.
class CatalogueServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new testsupport::CatalogueServerProcess(
            QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH),
            {QStringLiteral("--developer-token"), QString::fromLatin1(kDeveloperToken),
             QStringLiteral("--client"), QString::fromLatin1(kClientId + ':' + kClientSecret),
             QStringLiteral("--client"), QStringLiteral("second-id:second-secret")});
        base_ = server_->Base();
    }

    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(base_.isEmpty()) << "the server did not print its address";
        // Keeps a proxy configured for the system or the application from being put between the
        // test and loopback.
        network_.setProxy(QNetworkProxy::NoProxy);
    }

    // An empty `bearer` leaves the Authorization header out altogether, which the refusal tests
    // need; an empty token in the header would be a different case. `path` is taken as already
    // percent-encoded.
    QNetworkRequest Request(const QString& path, const QByteArray& bearer = {}) const {
        QNetworkRequest request(QUrl(base_ + path));
        if (!bearer.isEmpty()) request.setRawHeader("Authorization", "Bearer " + bearer);
        return request;
    }

    Answer Get(const QString& path, const QByteArray& bearer = {}) {
        return Finish(network_.get(Request(path, bearer)));
    }
    Answer Catalogue(const QString& path) { return Get(path, kDeveloperToken); }
    // Sends an empty body: the control endpoint takes its parameters from the address.
    Answer Post(const QString& path) {
        QNetworkRequest request = Request(path);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        return Finish(network_.post(request, QByteArray()));
    }

    // `authorization` is the complete header value, scheme included, so that a test can send wrong
    // credentials too. Left empty, the header is not sent.
    Answer Token(const QByteArray& authorization, const QByteArray& form) {
        QNetworkRequest request = Request(QStringLiteral("/api/token"));
        if (!authorization.isEmpty()) request.setRawHeader("Authorization", authorization);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        return Finish(network_.post(request, form));
    }

    // Asks for a new token with the first pair on each call. A refusal carries no "access_token"
    // and so gives an empty result, which callers must check for.
    QByteArray AccessToken() {
        const Answer answer =
            Token("Basic " + (kClientId + ':' + kClientSecret).toBase64(), "grant_type=client_credentials");
        return QByteArray::fromStdString(answer.ParsedBody().value("access_token", std::string()));
    }

    // Takes ownership of the reply and deletes it on return, so everything needed is copied out
    // first. If the time limit ends the wait, `finished` stays false and deleting the reply drops
    // the request.
    static Answer Finish(QNetworkReply* reply) {
        std::unique_ptr<QNetworkReply> owned(reply);
        // A reply that is already finished has emitted its signal, and the loop would then sit
        // until the time limit.
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // Only so that a broken server fails the test instead of hanging it.
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        Answer answer;
        answer.finished = reply->isFinished();
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.error = reply->error();
        answer.body = reply->readAll();
        answer.retryAfter = reply->rawHeader("Retry-After");
        answer.contentLength = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        return answer;
    }

    static testsupport::CatalogueServerProcess* server_;
    static QString base_;
    QNetworkAccessManager network_;
};

testsupport::CatalogueServerProcess* CatalogueServer::server_ = nullptr;
QString CatalogueServer::base_;

// JSON pointers relative to one playlist resource. The tests check that each is present, not what
// it holds, so a null value would pass.
const char* const kPlaylistFields[] = {"/id",
                                       "/type",
                                       "/href",
                                       "/attributes/curatorName",
                                       "/attributes/lastModifiedDate",
                                       "/attributes/isChart",
                                       "/attributes/name",
                                       "/attributes/playlistType",
                                       "/attributes/description/standard",
                                       "/attributes/description/short",
                                       "/attributes/artwork/width",
                                       "/attributes/artwork/height",
                                       "/attributes/artwork/url",
                                       "/attributes/artwork/bgColor",
                                       "/attributes/artwork/textColor1",
                                       "/attributes/artwork/textColor2",
                                       "/attributes/artwork/textColor3",
                                       "/attributes/artwork/textColor4",
                                       "/attributes/url",
                                       "/attributes/playParams/id",
                                       "/attributes/playParams/kind",
                                       "/attributes/playParams/versionHash"};
// Present when a playlist is fetched by id, absent from search results. The pointer to "data/0"
// also demands at least one track.
const char* const kRelationshipFields[] = {"/relationships/tracks/href", "/relationships/tracks/data/0",
                                           "/relationships/curator/href", "/relationships/curator/data"};
// Pointers relative to a track. "previews" is named without an index, because some tracks have an
// empty list there.
const char* const kTrackFields[] = {"/id",
                                    "/type",
                                    "/href",
                                    "/attributes/albumName",
                                    "/attributes/genreNames/0",
                                    "/attributes/trackNumber",
                                    "/attributes/releaseDate",
                                    "/attributes/durationInMillis",
                                    "/attributes/isrc",
                                    "/attributes/artwork/url",
                                    "/attributes/artwork/bgColor",
                                    "/attributes/artwork/textColor4",
                                    "/attributes/composerName",
                                    "/attributes/url",
                                    "/attributes/playParams/id",
                                    "/attributes/discNumber",
                                    "/attributes/isAppleDigitalMaster",
                                    "/attributes/hasLyrics",
                                    "/attributes/name",
                                    "/attributes/previews",
                                    "/attributes/artistName",
                                    "/attributes/contentRating"};

TEST_F(CatalogueServer, CatalogueAnswers_CarryEveryFieldOfTheirResources) {
    // Covers the three ways to a playlist: a single id, a list of ids and a search. The list case
    // looks at "/data/1", the second of its two playlists, so an answer filled in for the first
    // alone would fail.
    const struct {
        const char* path;
        const char* playlist;  // where the first playlist resource stands
        bool withTracks;
    } cases[] = {
        {"/v1/catalog/us/playlists/pl.senor-groove", "/data/0", true},
        {"/v1/catalog/us/playlists?ids=pl.cafe-soleil,pl.90s-throwback", "/data/1", true},
        {"/v1/catalog/us/search?term=Groove&types=playlists&limit=5", "/results/playlists/data/0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Answer answer = Catalogue(QString::fromLatin1(c.path));
        ASSERT_EQ(answer.status, 200);
        const Json playlist = At(answer.ParsedBody(), c.playlist);
        ASSERT_TRUE(playlist.is_object()) << answer.body.toStdString();
        for (const char* field : kPlaylistFields)
            EXPECT_TRUE(playlist.contains(Json::json_pointer(field))) << field;
        const std::string artwork = At(playlist, "/attributes/artwork/url");
        // rfind with a start position of 0 can match at the beginning only, so a result of 0 means
        // "starts with". The address has to lead back to this server at the port it got for this
        // run.
        EXPECT_EQ(artwork.rfind(base_.toStdString() + "/artwork/", 0), 0u) << artwork;
        EXPECT_NE(artwork.find("{w}x{h}bb.jpg"), std::string::npos) << artwork;
        // Compares presence with expectation both ways: a search result that did carry
        // relationships would fail as well.
        EXPECT_EQ(playlist.contains(Json::json_pointer("/relationships")), c.withTracks);
        if (!c.withTracks) continue;
        for (const char* field : kRelationshipFields)
            EXPECT_TRUE(playlist.contains(Json::json_pointer(field))) << field;
        const Json track = At(playlist, "/relationships/tracks/data/0");
        for (const char* field : kTrackFields)
            EXPECT_TRUE(track.contains(Json::json_pointer(field))) << field;
        const std::string preview = At(track, "/attributes/previews/0/url");
        // The preview's address is derived from the track's id: id 123 would give base +
        // "/previews/123.wav".
        EXPECT_EQ(preview, base_.toStdString() + "/previews/" + track["id"].get<std::string>() + ".wav");
    }
}

// Pairs each limit with the value just inside it: 26 ids or a search limit of 26 are refused with
// 400, while 25 of either are accepted.
TEST_F(CatalogueServer, CatalogueRefusals_HaveTheServicesErrorShape) {
    QStringList tooMany;
    // Makes "pl.id0" to "pl.id25", one more than allowed. None of them is meant to exist, and the
    // 25 kept in `enough` still expect 200: unknown ids in a list are no error, whereas a single
    // unknown id gets 404.
    for (int i = 0; i < 26; ++i) tooMany.append(QStringLiteral("pl.id%1").arg(i));
    const QString enough = QStringList(tooMany.mid(0, 25)).join(QLatin1Char(','));
    const struct {
        QString path;
        QByteArray token;
        int status;
    } cases[] = {
        {QStringLiteral("/v1/catalog/us/playlists/pl.cafe-soleil"), {}, 401},
        {QStringLiteral("/v1/catalog/us/playlists/pl.cafe-soleil"), "not-the-token", 401},
        {QStringLiteral("/v1/catalog/us/search?term=a&types=playlists&limit=5"), {}, 401},
        {QStringLiteral("/v1/catalog/us/playlists?ids=") + tooMany.join(QLatin1Char(',')), kDeveloperToken,
         400},
        {QStringLiteral("/v1/catalog/us/playlists?ids=") + enough, kDeveloperToken, 200},
        {QStringLiteral("/v1/catalog/us/search?term=a&types=playlists&limit=26"), kDeveloperToken, 400},
        {QStringLiteral("/v1/catalog/us/search?term=a&types=playlists&limit=25"), kDeveloperToken, 200},
        {QStringLiteral("/v1/catalog/us/playlists/pl.no-such-playlist"), kDeveloperToken, 404},
        {QStringLiteral("/v1/catalog/us/search?term=&types=playlists&limit=5"), kDeveloperToken, 400},
        {QStringLiteral("/v1/catalog/us/search?types=playlists&limit=5"), kDeveloperToken, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Answer answer = Get(c.path, c.token);
        ASSERT_EQ(answer.status, c.status) << answer.body.toStdString();
        // The accepted rows just mark the limits and have no error body to look at.
        if (c.status == 200) continue;
        const Json error = At(answer.ParsedBody(), "/errors/0");
        for (const char* field : {"/id", "/title", "/detail", "/code"}) {
            EXPECT_TRUE(error.contains(Json::json_pointer(field))) << field;
        }
        // The body repeats the status as text, so "404" is compared and not the number 404.
        EXPECT_EQ(error.value("status", std::string()), std::to_string(c.status));
    }
}

TEST_F(CatalogueServer, Search_MatchesNamesIgnoringCaseAndAccents) {
    // The terms go into the address as they stand. "%C3%BCber" is "über" in UTF-8, and "+" means a
    // blank, so "uber+alles" has to match in the middle of a name with both case and accent
    // ignored.
    const struct {
        const char* term;  // percent-encoded
        const char* expected;
    } cases[] = {
        {"ROCK", "Rock 'n' Roll Über Alles!"},
        {"%C3%BCber", "Rock 'n' Roll Über Alles!"},
        {"uber+alles", "Rock 'n' Roll Über Alles!"},
        {"cafe", "Café Soleil: Morning Brews"},
        {"no%20such%20thing", nullptr},
        // Blanks are a term like any other, matching nothing.
        {"%20%20%20", nullptr},
        {"+", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        const Answer answer =
            Catalogue(QStringLiteral("/v1/catalog/us/search?term=%1&types=playlists&limit=25")
                          .arg(QLatin1String(c.term)));
        ASSERT_EQ(answer.status, 200);
        std::vector<std::string> names;
        // At returns a copy, which the loop keeps alive; a reference into the temporary
        // ParsedBody() would dangle. If the result has no playlists at all, At gives null and the
        // loop does not run.
        for (const Json& playlist : At(answer.ParsedBody(), "/results/playlists/data")) {
            names.push_back(At(playlist, "/attributes/name"));
        }
        // A term may match other playlists too, so the expected name need just be among them.
        // Without an expected name the result must be empty.
        if (c.expected) {
            EXPECT_NE(std::find(names.begin(), names.end(), c.expected), names.end());
        } else {
            EXPECT_TRUE(names.empty());
        }
    }
}

// Collects the ids of the three lists and fetches them in one request. That also requires the
// lists to name at most 25 different playlists between them, as the server refuses more.
TEST_F(CatalogueServer, DemoLists_NameFetchablePlaylistsOfTheStatedSizes) {
    QStringList ids;
    for (const char* document : {"/curated.json", "/leaving-soon.json", "/featured.json"}) {
        const Answer answer = Get(QString::fromLatin1(document));
        ASSERT_EQ(answer.status, 200) << document;
        const Json list = At(answer.ParsedBody(), "/PlaylistIds");
        ASSERT_TRUE(list.is_array() && !list.empty()) << document;
        for (const Json& id : list) ids.append(QString::fromStdString(id.get<std::string>()));
    }
    // The lists may share a playlist. Counted twice, it would upset the comparison of sizes below.
    ids.removeDuplicates();
    const Answer answer =
        Catalogue(QStringLiteral("/v1/catalog/us/playlists?ids=") + ids.join(QLatin1Char(',')));
    ASSERT_EQ(answer.status, 200);
    const Json data = At(answer.ParsedBody(), "/data");
    // Unknown ids do not make the request fail, so equal sizes are what shows that each listed id
    // has a playlist.
    ASSERT_EQ(data.size(), static_cast<std::size_t>(ids.size()));

    const QRegularExpression idForm(QStringLiteral("^pl\\.[A-Za-z0-9_-]+$"));
    // These three gather over all playlists what the demo data has to offer at least once: a list
    // of 20 tracks or fewer, a track without a preview and a name with characters beyond ASCII.
    bool small = false;
    bool withoutPreview = false;
    bool accented = false;
    for (const Json& playlist : data) {
        const std::string id = playlist["id"];
        EXPECT_TRUE(idForm.match(QString::fromStdString(id)).hasMatch()) << id;
        const Json tracks = At(playlist, "/relationships/tracks/data");
        EXPECT_GE(tracks.size(), 15u) << id;
        EXPECT_LE(tracks.size(), 100u) << id;
        small = small || tracks.size() <= 20;
        for (const Json& track : tracks)
            withoutPreview = withoutPreview || At(track, "/attributes/previews").empty();
        const std::string name = At(playlist, "/attributes/name");
        // For plain ASCII the Latin-1 and UTF-8 bytes are the same. "Café" takes four bytes in one
        // and five in the other, and a character outside Latin-1 is replaced in the first, so it
        // differs too.
        accented = accented || QString::fromStdString(name).toLatin1() != QByteArray::fromStdString(name);
    }
    EXPECT_TRUE(small);
    EXPECT_TRUE(withoutPreview);
    EXPECT_TRUE(accented);
}

TEST_F(CatalogueServer, TokenEndpoint_IssuesTokensForKnownClientsOnly) {
    // HTTP Basic credentials: the id, a colon and the secret, encoded together as Base64.
    const QByteArray good = "Basic " + (kClientId + ':' + kClientSecret).toBase64();
    const QByteArray grant = "grant_type=client_credentials";
    const struct {
        const char* name;
        QByteArray authorization;
        QByteArray form;
        int status;
        // Null marks the rows that must get a token. In the others a bad pair and a bad grant are
        // told apart by this text, since both have status 400.
        const char* error;
    } cases[] = {
        {"good pair", good, grant, 200, nullptr},
        {"second pair", "Basic " + QByteArray("second-id:second-secret").toBase64(), grant, 200, nullptr},
        {"wrong secret", "Basic " + (kClientId + ":wrong").toBase64(), grant, 400, "invalid_client"},
        {"unknown id", "Basic " + (QByteArray("nobody:") + kClientSecret).toBase64(), grant, 400,
         "invalid_client"},
        {"no credentials", {}, grant, 400, "invalid_client"},
        {"other grant", good, "grant_type=password", 400, "unsupported_grant_type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = Token(c.authorization, c.form);
        ASSERT_EQ(answer.status, c.status) << answer.body.toStdString();
        const Json body = answer.ParsedBody();
        if (c.error) {
            EXPECT_EQ(body.value("error", std::string()), c.error);
            continue;
        }
        EXPECT_FALSE(body.value("access_token", std::string()).empty());
        EXPECT_EQ(body.value("token_type", std::string()), "Bearer");
        // Both defaults are chosen to fail: an answer without "expires_in" gives 0, and one
        // without "scope" gives "-", while an empty scope that is present passes.
        EXPECT_EQ(body.value("expires_in", 0), 3600);
        EXPECT_EQ(body.value("scope", std::string("-")), "");
    }
}

// Follows the path a client takes: a token, a search, the found playlist's track list, then one
// track from it. Each step takes its id from the answer before.
TEST_F(CatalogueServer, SecondService_AnswersWithAnIssuedTokenOnly) {
    const QByteArray token = AccessToken();
    ASSERT_FALSE(token.isEmpty());
    // The term is "señor groove", with the accent as UTF-8 percent codes.
    const QString search = QStringLiteral("/v1/search?q=se%C3%B1or%20groove&type=playlist&limit=5");
    EXPECT_EQ(Get(search).status, 401);
    // The two services keep separate credentials: the catalogue's developer token is refused here.
    EXPECT_EQ(Get(search, kDeveloperToken).status, 401);

    const Answer found = Get(search, token);
    ASSERT_EQ(found.status, 200);
    const Json playlist = At(found.ParsedBody(), "/playlists/items/0");
    for (const char* field :
         {"/id", "/name", "/description", "/images/0/url", "/owner/id", "/tracks/total"}) {
        EXPECT_TRUE(playlist.contains(Json::json_pointer(field))) << field;
    }

    const Answer tracks = Get(
        QStringLiteral("/v1/playlists/%1/tracks?limit=2").arg(QString::fromStdString(playlist["id"])), token);
    ASSERT_EQ(tracks.status, 200);
    const std::string trackId = At(tracks.ParsedBody(), "/items/0/track/id");
    const Answer track = Get(QStringLiteral("/v1/tracks/") + QString::fromStdString(trackId), token);
    ASSERT_EQ(track.status, 200);
    const Json body = track.ParsedBody();
    for (const char* field : {"/id", "/name", "/preview_url", "/artists/0/name", "/album/images/0/url",
                              "/external_urls/spotify"}) {
        EXPECT_TRUE(body.contains(Json::json_pointer(field))) << field;
    }
    // The track fetched alone must be the one the playlist listed, which ties the two addresses to
    // the same data.
    EXPECT_EQ(At(body, "/id"), trackId);
}

TEST_F(CatalogueServer, Faults_BehaveAsAsked) {
    // Chooses the checks for a row, because each fault shows itself in another part of the answer.
    enum class Expect { ErrorStatus, Truncated, Malformed, EmptyData, Delayed };
    // Here the fault stands in the query of the request itself, so it affects that request alone
    // and leaves no rule behind on the shared server.
    const struct {
        const char* path;
        Expect expect;
    } cases[] = {
        {"/v1/catalog/us/playlists/pl.cafe-soleil?_status=429&_retry_after=30", Expect::ErrorStatus},
        {"/v1/catalog/us/playlists/pl.cafe-soleil?_fault=truncate", Expect::Truncated},
        {"/v1/catalog/us/playlists/pl.cafe-soleil?_fault=malformed", Expect::Malformed},
        {"/v1/catalog/us/playlists?ids=pl.cafe-soleil&_fault=empty", Expect::EmptyData},
        {"/curated.json?_delay=150", Expect::Delayed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QElapsedTimer clock;
        // Started before the request is sent, so the measured time cannot be shorter than the
        // server's delay.
        clock.start();
        const Answer answer = Catalogue(QString::fromLatin1(c.path));
        // Even a broken answer has to end by itself; false would mean that Finish gave up after
        // its time limit.
        ASSERT_TRUE(answer.finished);
        switch (c.expect) {
            case Expect::ErrorStatus:
                EXPECT_EQ(answer.status, 429);
                EXPECT_EQ(answer.retryAfter, "30");
                EXPECT_EQ(At(answer.ParsedBody(), "/errors/0/status"), "429");
                break;
            case Expect::Truncated:
                EXPECT_NE(answer.error, QNetworkReply::NoError);
                // The headers promise more bytes than arrived, which is how the network layer can
                // tell that the answer was cut.
                EXPECT_LT(answer.body.size(), answer.contentLength);
                break;
            case Expect::Malformed:
                EXPECT_EQ(answer.status, 200);
                // The status is a plain 200, so the fault can be noticed only by parsing the body.
                EXPECT_TRUE(answer.ParsedBody().is_discarded());
                break;
            case Expect::EmptyData:
                EXPECT_EQ(answer.status, 200);
                // The list must be there and be empty. If "data" were absent, At would give null,
                // which is not equal to an empty array.
                EXPECT_EQ(At(answer.ParsedBody(), "/data"), Json::array());
                break;
            case Expect::Delayed:
                EXPECT_EQ(answer.status, 200);
                // The server cannot answer before the delay is up, however slow the machine.
                EXPECT_GE(clock.elapsed(), 150);
                break;
        }
    }
}

TEST_F(CatalogueServer, StalledAnswers_NeverFinish) {
    const struct {
        const char* fault;
        // "stall" sends the headers and then no end of the body, "hang" sends nothing at all. A
        // status attribute is valid only once headers have arrived, which tells the two apart.
        bool headersArrive;
    } cases[] = {{"stall", true}, {"hang", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // Not passed to Finish, which would sit out its whole time limit on each of these.
        std::unique_ptr<QNetworkReply> reply(
            network_.get(Request(QStringLiteral("/curated.json?_fault=") + QLatin1String(c.fault))));
        Spin(300);
        EXPECT_FALSE(reply->isFinished());
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(), c.headersArrive);
        // Ends the open request explicitly before the reply is deleted.
        reply->abort();
    }
}

TEST_F(CatalogueServer, ControlEndpoint_FaultsMatchingRequestsAsManyTimesAsAsked) {
    // `path` and `times` describe the rule and the remaining parameters the fault. "/curated" is
    // enough to match "/curated.json".
    ASSERT_EQ(Post(QStringLiteral("/_control/faults?path=/curated&_status=503&times=2")).status, 200);
    // A request that does not match gets a normal answer and does not use up the count: two 503
    // answers still follow.
    EXPECT_EQ(Get(QStringLiteral("/featured.json")).status, 200);
    EXPECT_EQ(Get(QStringLiteral("/curated.json")).status, 503);
    EXPECT_EQ(Get(QStringLiteral("/curated.json")).status, 503);
    EXPECT_EQ(Get(QStringLiteral("/curated.json")).status, 200);

    // Without a count a rule holds until the rules are cleared.
    ASSERT_EQ(Post(QStringLiteral("/_control/faults?path=/&_fault=empty")).status, 200);
    EXPECT_EQ(At(Get(QStringLiteral("/curated.json")).ParsedBody(), "/PlaylistIds"), Json::array());
    EXPECT_EQ(At(Get(QStringLiteral("/curated.json")).ParsedBody(), "/PlaylistIds"), Json::array());
    // Needed for the tests that come after as well: the rule covers every path beginning with "/"
    // and the server is shared. The control address itself still answers while the rule holds.
    ASSERT_EQ(Finish(network_.deleteResource(Request(QStringLiteral("/_control/faults")))).status, 200);
    EXPECT_FALSE(At(Get(QStringLiteral("/curated.json")).ParsedBody(), "/PlaylistIds").empty());
}

TEST_F(CatalogueServer, RedirectFault_AnswersWithTheLocation_AndTheRequestLogShowsWhatArrived) {
    // Just a target to be echoed in the Location header; nothing connects to it, as the request
    // below does not follow redirects.
    const QString elsewhere = QStringLiteral("http://127.0.0.1:1/v1/catalog/us/playlists/pl.cafe-soleil");
    const struct {
        QString query;
        int status;
    } cases[] = {
        {QStringLiteral("_redirect=") + QString::fromLatin1(QUrl::toPercentEncoding(elsewhere)), 302},
        {QStringLiteral("_status=307&_redirect=/featured.json"), 307},
        {QStringLiteral("_status=301&_redirect=/featured.json"), 301},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        QNetworkRequest request = Request(QStringLiteral("/curated.json?") + c.query);
        // Otherwise Qt could follow the redirect itself, and the test would see the target's
        // answer in place of the status and the Location header.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Waits by hand instead of using Finish, because an Answer has no place for the Location
        // header.
        std::unique_ptr<QNetworkReply> reply(network_.get(request));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) loop.exec();
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.status);
        // The server must send back the decoded address, whole, just as it was before encoding.
        EXPECT_EQ(QUrlQuery(c.query).queryItemValue(QStringLiteral("_redirect"), QUrl::FullyDecoded),
                  QString::fromUtf8(reply->rawHeader("Location")));
    }
    // A redirect with a status that is not a redirect's contradicts itself and is refused.
    EXPECT_EQ(Get(QStringLiteral("/curated.json?_status=200&_redirect=/x")).status, 400);

    // What arrived, without a header's value: a bearer GET, a form POST and an unknown address.
    ASSERT_EQ(Finish(network_.deleteResource(Request(QStringLiteral("/_control/requests")))).status, 200);
    Catalogue(QStringLiteral("/v1/catalog/us/playlists/pl.cafe-soleil"));
    Token("Basic " + (kClientId + ':' + kClientSecret).toBase64(), "grant_type=client_credentials");
    Get(QStringLiteral("/nowhere?token=x"));
    const Answer log = Get(QStringLiteral("/_control/requests"));
    ASSERT_EQ(log.status, 200);
    // Compared as a whole, so order, count and the absence of further fields are checked too. The
    // 29 bytes are the length of "grant_type=client_credentials", and "/nowhere" is logged without
    // its query.
    EXPECT_EQ(log.ParsedBody(), Json::parse(R"({"requests":[
                  {"method":"GET","path":"/v1/catalog/us/playlists/pl.cafe-soleil","authorization":true,"bodyBytes":0},
                  {"method":"POST","path":"/api/token","authorization":true,"bodyBytes":29},
                  {"method":"GET","path":"/nowhere","authorization":false,"bodyBytes":0}]})"));
    EXPECT_FALSE(log.body.contains(kDeveloperToken));
}

TEST_F(CatalogueServer, Artwork_HasTheAskedSizeClampedAndSeveralColours) {
    const struct {
        const char* path = nullptr;
        // The size expected, which is not the one asked for when that is out of range: 5000x4
        // becomes 1200x16, the width lowered to the maximum and the height raised to the minimum.
        QSize size;
    } cases[] = {
        {"/artwork/pl.cafe-soleil/64x48bb.jpg", {64, 48}},
        {"/artwork/pl.cafe-soleil/5000x4bb.jpg", {1200, 16}},
        {"/artwork/1234567890/300x300bb.png", {300, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Answer answer = Get(QString::fromLatin1(c.path));
        ASSERT_EQ(answer.status, 200);
        const QImage image = QImage::fromData(answer.body);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
        // Counts distinguishable colours in every fourth pixel of every fourth row. The mask keeps
        // the top three bits of each channel, so 0x41 and 0x5a both become 0x40 and slight JPEG
        // noise does not count as a new colour.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y) & 0xffe0e0e0);
        }
        EXPECT_GE(colours.size(), 3);
    }
    // Artwork depends on the id: two playlists at the same size must not get the same picture.
    EXPECT_NE(Get(QStringLiteral("/artwork/pl.cafe-soleil/32x32bb.png")).body,
              Get(QStringLiteral("/artwork/pl.90s-throwback/32x32bb.png")).body);
}

TEST_F(CatalogueServer, Previews_AreThirtySecondsOfMonoPcmWav) {
    // WAV numbers are little-endian. The casts to quint8 keep bytes above 127 from turning
    // negative before they are combined; the bytes 0x22 0x56 give 0x5622, which is 22050.
    auto u16 = [](const QByteArray& b, int at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); };
    auto u32 = [&](const QByteArray& b, int at) {
        return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
    };
    const Answer first = Get(QStringLiteral("/previews/1234567890.wav"));
    ASSERT_EQ(first.status, 200);
    const QByteArray& wav = first.body;
    // The checks below read at fixed offsets within the 44 header bytes, so a shorter body has to
    // stop the test here.
    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.mid(0, 4), "RIFF");
    // The RIFF size leaves out the first eight bytes, its own field and the tag: 1323044 bytes in
    // all give 1323036.
    EXPECT_EQ(u32(wav, 4), quint32(wav.size() - 8));
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(wav, 20), 1);  // PCM
    EXPECT_EQ(u16(wav, 22), 1);  // mono
    EXPECT_EQ(u32(wav, 24), 22050u);
    EXPECT_EQ(u16(wav, 34), 16);
    // Finding "data" at 36 shows that no further chunk lies between the format and the samples, on
    // which the next offset depends.
    EXPECT_EQ(wav.mid(36, 4), "data");
    // Thirty seconds of 22050 samples at two bytes each, 1323000 bytes; with the header the file
    // is 44 bytes longer.
    EXPECT_EQ(u32(wav, 40), 30u * 22050u * 2u);
    EXPECT_EQ(wav.size(), 44 + 30 * 22050 * 2);
    // A neighbouring id must give another sound, so the audio depends on the track.
    EXPECT_NE(Get(QStringLiteral("/previews/1234567891.wav")).body, wav);
}

// A port that nothing listens on now (the OS's pick, let go at once).
quint16 FreePort() {
    QTcpServer probe;
    // Listening without a port number lets the system choose one. The number is read before
    // `probe` is destroyed and closes the port; 0 reports that listening failed.
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// The demo is served on one port run after run, and the playlist cache keeps the links of the last run.
TEST_F(CatalogueServer, OnAGivenPort_LinksOfOneRunStillWorkInTheNextRightAfterIt) {
    const quint16 port = FreePort();
    ASSERT_NE(port, 0);
    const QStringList arguments = {QStringLiteral("--port"), QString::number(port),
                                   QStringLiteral("--developer-token"), QString::fromLatin1(kDeveloperToken)};
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // Stands outside the inner block, so the links outlast the server that gave them out.
    QStringList links;
    {
        // The block ends this server before the second one asks for the same port.
        testsupport::CatalogueServerProcess first(QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH), arguments);
        ASSERT_EQ(first.Base(), base);
        // Built by hand, since Request() would address the suite's shared server.
        QNetworkRequest request(QUrl(base + QStringLiteral("/v1/catalog/us/playlists/pl.cafe-soleil")));
        request.setRawHeader("Authorization", "Bearer " + kDeveloperToken);
        const Json playlist = At(Finish(network_.get(request)).ParsedBody(), "/data/0");
        // The artwork address is a template and has to be given a size before it can be fetched;
        // the preview address is complete as it is.
        links << QString::fromStdString(At(playlist, "/attributes/artwork/url").get<std::string>())
                     .replace(QStringLiteral("{w}x{h}"), QStringLiteral("32x32"))
              << QString::fromStdString(At(playlist, "/relationships/tracks/data/0/attributes/previews/0/url")
                                            .get<std::string>());
        for (const QString& link : links) {
            // A link to another port could work in the second run for the wrong reason, so each
            // has to begin with this server's address.
            ASSERT_TRUE(link.startsWith(base + QLatin1Char('/'))) << link.toStdString();
            EXPECT_EQ(Finish(network_.get(QNetworkRequest(QUrl(link)))).status, 200) << link.toStdString();
        }
    }
    // Started again at once, while the first one's closed connections still linger on the port.
    network_.clearConnectionCache();
    // Given the same arguments and no knowledge of the first run, it has to answer links built
    // from nothing but the port and the ids.
    testsupport::CatalogueServerProcess second(QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH), arguments);
    ASSERT_EQ(second.Base(), base);
    for (const QString& link : links) {
        const Answer answer = Finish(network_.get(QNetworkRequest(QUrl(link))));
        EXPECT_EQ(answer.status, 200) << link.toStdString();
        EXPECT_FALSE(answer.body.isEmpty());
    }
}

// scripts/run stops on this status and the line, rather than starting the app against nothing.
TEST_F(CatalogueServer, OnATakenPort_SaysAddressInUse_AndExitsWithItsOwnStatus) {
    // Holds a port on all addresses, not on loopback specifically. The server must treat that as
    // taken too, although its own address is the narrower 127.0.0.1.
    QTcpServer everywhere;
    ASSERT_TRUE(everywhere.listen(QHostAddress::Any));
    const struct {
        const char* holder;
        quint16 port;
    } cases[] = {
        {"another catalogue server on loopback", server_->Port()},
        {"a program listening on every address", everywhere.serverPort()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        ASSERT_NE(c.port, 0);
        QProcess late;
        late.start(QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH),
                   {QStringLiteral("--port"), QString::number(c.port)});
        // A server that did get the port would go on running, so the wait itself fails if the
        // clash goes unnoticed.
        ASSERT_TRUE(late.waitForFinished(30000));
        // Checked along with the code, because the exit code means nothing after a crash.
        EXPECT_EQ(late.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(late.exitCode(), 3);
        const QString errors = QString::fromLocal8Bit(late.readAllStandardError());
        EXPECT_TRUE(errors.contains(QStringLiteral("127.0.0.1:%1: address in use").arg(c.port)))
            << errors.toStdString();
        // Standard output stays empty, so whoever reads it is not given an address that this
        // process does not serve.
        EXPECT_EQ(late.readAllStandardOutput(), QByteArray());
    }
    // The one already there goes on answering.
    EXPECT_EQ(Get(QStringLiteral("/curated.json")).status, 200);
}

}  // namespace
