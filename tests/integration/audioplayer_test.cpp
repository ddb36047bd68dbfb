#include "audiodevice.h"
#include "catalogueserverprocess.h"
#include "logcapture.h"
#include "platform/audioplayer_qtmultimedia.h"
#include "platform/networktransport.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The platform's player on a preview the local catalogue server serves over loopback HTTP, found the way
// the game finds it (in a playlist's tracks) and fetched the way the game fetches it: once, through the web
// requests, into a local file.
namespace {

const QString TOKEN = QStringLiteral("audio-token");
constexpr int WAIT_MS = 15000;

// The first preview address of the playlist's tracks; empty when there is none.
QString FirstPreview(const QString& base, const QString& playlist) {
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(base + QStringLiteral("/v1/catalog/us/playlists/") + playlist));
    request.setRawHeader("Authorization", "Bearer " + TOKEN.toUtf8());
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, WAIT_MS)) return {};
    const auto json = nlohmann::json::parse(reply->readAll().toStdString(), nullptr, false);
    const nlohmann::json::json_pointer tracks("/data/0/relationships/tracks/data");
    if (!json.contains(tracks)) return {};
    const nlohmann::json::json_pointer preview("/attributes/previews/0/url");
    for (const auto& track : json[tracks]) {
        if (track.contains(preview)) return QString::fromStdString(track[preview].get<std::string>());
    }
    return {};
}

// The preview written into `path` through the app's transport; the file's path, or empty on failure.
QString Download(const QString& url, const QString& path) {
    platform::NetworkTransport transport({.timeoutMs = WAIT_MS});
    platform::WebRequest request;
    request.url = QUrl(url);
    request.download = platform::WebRequest::Download::File;
    request.filePath = path;
    std::optional<platform::WebResponse> response;
    transport.Send(request, [&](platform::WebResponse answer) { response = std::move(answer); });
    if (!QTest::qWaitFor([&] { return response.has_value(); }, WAIT_MS) || !response->Succeeded()) return {};
    return response->filePath;
}

}  // namespace

class AudioPlayerOverHttp : public ::testing::TestWithParam<platform::AudioOutputChoice> {
protected:
    static void SetUpTestSuite() {
        server = new testsupport::CatalogueServerProcess(QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH),
                                                         {QStringLiteral("--developer-token"), TOKEN});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(server->Base().isEmpty());
        if (GetParam() == platform::AudioOutputChoice::Device) {
            const QString why = testsupport::WhyNoDeviceOutput();
            if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
        }
    }

    static inline testsupport::CatalogueServerProcess* server = nullptr;
};

// Auto is what the app gets: on a machine without a sound card, the clock.
INSTANTIATE_TEST_SUITE_P(Outputs, AudioPlayerOverHttp,
                         ::testing::Values(platform::AudioOutputChoice::Auto,
                                           platform::AudioOutputChoice::Device),
                         ::testing::PrintToStringParamName());

TEST_P(AudioPlayerOverHttp, APreviewFromThePlaylistPlays_AndRewindsToTheStart) {
    testsupport::LogCapture log;
    const QString preview = FirstPreview(server->Base(), QStringLiteral("pl.cafe-soleil"));
    ASSERT_TRUE(preview.startsWith(server->Base() + QStringLiteral("/previews/"))) << preview.toStdString();

    const std::unique_ptr<platform::AudioPlayer> player = GetParam() == platform::AudioOutputChoice::Auto
                                                              ? platform::CreateAudioPlayer()
                                                              : platform::CreateQtAudioPlayer(GetParam());
    QTemporaryDir dir;
    const QString file = Download(preview, dir.filePath(QStringLiteral("preview.wav")));
    ASSERT_FALSE(file.isEmpty());

    player->Setup(file);
    player->Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->GetCurrentPosition() >= 1000; }, WAIT_MS));
    EXPECT_TRUE(player->GetIsPlaying());
    // A 30-second preview is nowhere near its end.
    EXPECT_LT(player->GetCurrentPosition(), 5000);

    player->ResetToStart();
    EXPECT_EQ(player->GetCurrentPosition(), 0);
    EXPECT_FALSE(player->GetIsPlaying());

    player->Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->GetIsPlaying(); }, WAIT_MS));
    EXPECT_LT(player->GetCurrentPosition(), 1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->GetCurrentPosition() >= 300; }, WAIT_MS));
    player->Stop();
    EXPECT_FALSE(player->GetIsPlaying());
    // Nothing failed on the way.
    EXPECT_EQ(log.Count(testsupport::LogLevel::Warning), 0);
}
