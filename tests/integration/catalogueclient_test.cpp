#include "catalogueserverprocess.h"
#include "engine/element.h"
#include "engine/runtime.h"
#include "logcapture.h"
#include "music/applemusic/applemusicmanager.h"
#include "platform/networktransport.h"
#include "saves/playlistssave.h"
#include "scopedclock.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using AppleMusic::AppleMusicManager;
using MusicData::PlaylistPtr;

// The catalogue client over loopback against the local catalogue server: every request type, and every
// fault the server can make, each ending with the promised value, one error line and one dialog.
namespace {

const QString TOKEN = QStringLiteral("integration-token");
const QString PLAYLIST = QStringLiteral("pl.cafe-soleil");

class Host : public engine::Behaviour {};

}  // namespace

class CatalogueClient : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new testsupport::CatalogueServerProcess(QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH),
                                                         {QStringLiteral("--developer-token"), TOKEN});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override { ASSERT_FALSE(server->Base().isEmpty()); }

    // Makes the server's next answer under `path` fail as the query says.
    void Fault(const QString& path, const QString& query) {
        QNetworkAccessManager network;
        QNetworkRequest request(
            QUrl(server->Base() + QStringLiteral("/_control/faults?times=1&path=") + path + u'&' + query));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        QNetworkReply* reply = network.post(request, QByteArray());
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
        ASSERT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
        reply->deleteLater();
    }

    void Run(engine::Routine<> routine, const std::function<bool()>& done) {
        host->StartRoutine(std::move(routine));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                runtime.Loop().Step(1.0 / 60);
                return done();
            },
            10000));
    }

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
    QTemporaryDir dir;
    Saves::PlaylistsSave cache{Saves::SaveHelper(dir.path()), QStringLiteral(":/no-seed")};
    platform::NetworkTransport transport{
        {.timeoutMs = 700, .audioFolder = dir.filePath(QStringLiteral("audio"))}};
    QStringList dialogs;
    engine::Runtime runtime;
    engine::Scene screen{runtime, QStringLiteral("Core")};
    Host* host = engine::Element::CreateRoot(QStringLiteral("host"), &screen)->AddComponent<Host>();
    AppleMusicManager* music = Client(TOKEN);
};

TEST_F(CatalogueClient, EveryRequestType_GivesConvertedRecordsAndPlayableMedia) {
    std::optional<PlaylistPtr> playlist;
    Run(music->GetPlaylist(
            PLAYLIST, [&](const QString&, PlaylistPtr p) { playlist = p; }, false),
        [&] { return playlist.has_value(); });
    ASSERT_TRUE(*playlist);
    EXPECT_EQ((*playlist)->id, PLAYLIST);
    ASSERT_TRUE((*playlist)->tracks && !(*playlist)->tracks->isEmpty());
    EXPECT_TRUE((*playlist)->image.contains(QStringLiteral("300x300")));

    MusicManager::PlaylistList many;
    QStringList ids{PLAYLIST, QStringLiteral("pl.senor-groove"), QStringLiteral("pl.sunday-brunch")};
    Run(music->GetPlaylists(
            ids, [&](const MusicManager::PlaylistList& list) { many = list; }, true),
        [&] { return many != nullptr; });
    EXPECT_EQ(many->size(), 3);

    std::vector<qsizetype> searchTracks;
    Run(music->GetSearchResults(QStringLiteral("caf\u00e9"), 10,
                                [&](const MusicManager::PlaylistList& list) {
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
    Run(music->LoadTrack((*playlist)->tracks->first().preview_url, [&](QString c) { clip = c; }),
        [&] { return clip.has_value(); });
    EXPECT_TRUE(QFileInfo::exists(*clip)) << clip->toStdString();
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(CatalogueClient, EveryFault_EndsWithNull_OneErrorLine_AndOneDialog) {
    struct Case {
        const char* query;
        const char* outcome;
        bool reported;
    };
    const Case cases[] = {
        {"_status=500&_retry_after=30", "ProtocolError", true},
        {"_status=429", "ProtocolError", true},
        {"_fault=hang", "ConnectionError", true},
        {"_fault=stall", "ConnectionError", true},
        {"_fault=truncate", "ConnectionError", true},
        {"_fault=malformed", "DataProcessingError", true},
        // A successful answer without the playlist: nothing to report, and nothing to hand over.
        {"_fault=empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        Fault(QStringLiteral("/v1/catalog/us/playlists/") + PLAYLIST, QString::fromLatin1(c.query));
        dialogs.clear();
        testsupport::LogCapture capture;
        std::optional<PlaylistPtr> playlist;
        Run(music->GetPlaylist(
                PLAYLIST, [&](const QString&, PlaylistPtr p) { playlist = p; }, false),
            [&] { return playlist.has_value(); });
        EXPECT_EQ(*playlist, nullptr);
        EXPECT_EQ(capture.Count(testsupport::LogLevel::Error), c.reported ? 1 : 0);
        if (c.reported) {
            ASSERT_FALSE(capture.Lines().empty());
            const auto& line =
                std::find_if(capture.Lines().begin(), capture.Lines().end(),
                             [](const auto& l) { return l.level == testsupport::LogLevel::Error; });
            EXPECT_TRUE(line->text.startsWith(QString::fromLatin1(c.outcome) + QStringLiteral(" - ")))
                << line->text.toStdString();
        }
        EXPECT_EQ(dialogs, c.reported ? QStringList{"Error!"} : QStringList());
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
    EXPECT_TRUE(line->text.endsWith(QStringLiteral(" + 30"))) << line->text.toStdString();
}

TEST_F(CatalogueClient, AWrongToken_IsAnOrdinaryFailure_AndNoSecretIsLogged) {
    AppleMusicManager* wrong = Client(QStringLiteral("not-the-token"));
    testsupport::LogCapture capture;
    std::optional<PlaylistPtr> playlist;
    Run(wrong->GetPlaylist(
            PLAYLIST, [&](const QString&, PlaylistPtr p) { playlist = p; }, false),
        [&] { return playlist.has_value(); });
    EXPECT_EQ(*playlist, nullptr);
    EXPECT_EQ(dialogs, QStringList{"Error!"});
    for (const auto& line : capture.Lines()) {
        EXPECT_FALSE(line.text.contains(QStringLiteral("not-the-token"))) << line.text.toStdString();
        EXPECT_FALSE(line.text.contains(TOKEN)) << line.text.toStdString();
    }
}
