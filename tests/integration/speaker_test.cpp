#include "appplugins.h"
#include "game/gameconfig.h"
#include "gamewindow.h"
#include "soundserver.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QStyleHints>

#include <cstring>

#include <gtest/gtest.h>

// Games played through the app's window with its real player, on a sound server of the test's own, judged by
// what reaches the speaker: the null sink's monitor, recorded as it plays, against the preview's own samples.
namespace {

using testsupport::SpeakerRecording;

// Within this of what was asked for, in seconds.
constexpr double TOLERANCE = 0.1;

// The preview's samples, as the catalogue serves it: 16-bit mono at the recording's rate.
std::vector<int16_t> PreviewSamples(const QString& url) {
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 15000)) return {};
    const QByteArray wav = reply->readAll();
    const qsizetype data = wav.indexOf("data");
    if (data < 0) return {};
    std::vector<int16_t> samples(static_cast<size_t>((wav.size() - data - 8) / 2));
    std::memcpy(samples.data(), wav.constData() + data + 8, samples.size() * sizeof(int16_t));
    return samples;
}

qint64 Samples(double seconds) {
    return static_cast<qint64>(seconds * SpeakerRecording::RATE);
}

}  // namespace

class Speaker : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sound = new testsupport::SoundServer;
        // Before anything in this process speaks to a sound server.
        qputenv("PULSE_SERVER", sound->Address().toUtf8());
        server = new testsupport::CatalogueServerProcess(
            QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH),
            {QStringLiteral("--developer-token"), testsupport::GameWindowRun::TOKEN});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
        delete sound;
        sound = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(sound->Running());
        ASSERT_FALSE(server->Base().isEmpty());
        recording = std::make_unique<SpeakerRecording>(sound->Address());
        ASSERT_TRUE(recording->Recording());
    }

    // The app, on the game of `playlist`, with its preview's samples at hand.
    void OpenGame(const QString& playlist) {
        run = std::make_unique<testsupport::GameWindowRun>(dir.path(), server->Base());
        ASSERT_NE(run->window, nullptr);
        ASSERT_TRUE(run->WaitForHome(playlist));
        if (shell::ShellWindow* howTo = run->context.GetDialogs().Window(shell::windows::HOW_TO_PLAY);
            howTo->GetElement()->IsActiveSelf())
            howTo->CloseButton()->click();
        run->Card(playlist)->property("mainButton").value<engine::ui::Button*>()->click();
        ASSERT_TRUE(run->WaitForGame());
        preview = PreviewSamples(run->Game()->streamer->SelectedTrack()->preview_url);
        ASSERT_GT(preview.size(), static_cast<size_t>(Samples(29)));
        QTest::qWait(200);
    }

    bool Playing() const { return run->Game()->streamer->GetAudioStatus().IsPlaying; }
    // Ctrl+P, the snippet's key from anywhere.
    double PressPlay() {
        const double now = SpeakerRecording::Now();
        QTest::keyClick(run->window, Qt::Key_P, Qt::ControlModifier);
        return now;
    }
    // Apart from the last click by more than a double click's time, which would take it for one.
    void Skip() {
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        testsupport::ClickItem(run->window, run->ByText(QStringLiteral("Skip")));
        QTest::qWait(100);
    }
    // Until the snippet has stopped and its last sound has reached the speaker.
    bool WaitForTheEnd(double seconds) {
        const bool ended =
            QTest::qWaitFor([&] { return !Playing(); }, static_cast<int>(seconds * 1000) + 5000);
        QTest::qWait(250);
        return ended;
    }
    // Where the burst's sound comes from in the preview, in seconds, searched up to `latest`.
    double PreviewOffset(const SpeakerRecording::Burst& burst, double latest) {
        // Past the first note's onset, which the threshold may cut; long enough to hold more than one note,
        // as the tunes repeat theirs.
        const qint64 from = burst.first + Samples(0.05);
        const qint64 window = std::min(Samples(0.8), burst.last - from);
        double agreement = 0;
        const qint64 offset = testsupport::OffsetInPreview(preview, recording->Samples(), from, window, 0,
                                                           Samples(latest), &agreement);
        EXPECT_GT(agreement, 0.9) << "the heard sound is not the preview's";
        return static_cast<double>(offset) / SpeakerRecording::RATE - 0.05;
    }

    static inline testsupport::SoundServer* sound = nullptr;
    static inline testsupport::CatalogueServerProcess* server = nullptr;
    const bool quietMedia = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.multimedia.*=false"));
        return true;
    }();
    QTemporaryDir dir;
    std::unique_ptr<SpeakerRecording> recording;
    std::unique_ptr<testsupport::GameWindowRun> run;
    std::vector<int16_t> preview;
};

TEST_F(Speaker, EverySnippetIsHeardForItsLength_FromTheStart_AndTheEndPlaysTheWholePreview) {
    ASSERT_NO_FATAL_FAILURE(OpenGame(QStringLiteral("pl.cafe-soleil")));
    const QList<double> durations = game::GameConfig::Bundled().durations;
    ASSERT_EQ(durations, (QList<double>{1, 2, 4, 7, 11, 16}));
    qint64 from = 0;
    for (const double seconds : durations) {
        SCOPED_TRACE(seconds);
        from = recording->Size();
        PressPlay();
        ASSERT_TRUE(WaitForTheEnd(seconds));
        const auto bursts = recording->Bursts(from);
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_NEAR(bursts[0].Seconds(), seconds, TOLERANCE);
        EXPECT_NEAR(PreviewOffset(bursts[0], 0.5), 0, TOLERANCE);
        // A skip moves on to the next, longer snippet; the sixth ends the game, which plays the whole
        // preview at once.
        from = recording->Size();
        Skip();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Playing(); }, 3000));
    ASSERT_TRUE(WaitForTheEnd(31));
    const auto bursts = recording->Bursts(from);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(PreviewOffset(bursts[0], 0.5), 0, TOLERANCE);
    EXPECT_NEAR(bursts[0].Seconds(), static_cast<double>(preview.size()) / SpeakerRecording::RATE, TOLERANCE);
}

TEST_F(Speaker, PlayStopsAtOnce_FocusPausesAndGoesOnFromThere_AndAReplayStartsAtTheStart) {
    ASSERT_NO_FATAL_FAILURE(OpenGame(QStringLiteral("pl.forro-fado-friends")));

    // Ctrl+P while the first second plays.
    qint64 from = recording->Size();
    const double pressed = PressPlay();
    QTest::qWait(500);
    const double stopped = PressPlay();
    ASSERT_TRUE(WaitForTheEnd(0));
    auto bursts = recording->Bursts(from);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_LT(recording->TimeOf(bursts[0].first) - pressed, 300) << "ms from the key to the sound";
    EXPECT_LT(recording->TimeOf(bursts[0].last) - stopped, TOLERANCE * 1000) << "ms from the key to silence";

    // The third snippet, 4 s, with the window's focus lost halfway and given back.
    Skip();
    Skip();
    QTest::qWait(100);
    from = recording->Size();
    PressPlay();
    QTest::qWait(1500);
    run->runtime.SetApplicationFocus(false);
    const double lost = SpeakerRecording::Now();
    QTest::qWait(800);
    bursts = recording->Bursts(from);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_LT(recording->TimeOf(bursts[0].last) - lost, TOLERANCE * 1000)
        << "ms from the focus loss to silence";
    const double heardBefore = bursts[0].Seconds();
    EXPECT_TRUE(Playing()) << "guess " << run->Game()->controller->CurrentGuess() << ", snippet "
                           << run->Game()->streamer->CurrentDuration() << " s, heard " << heardBefore;
    run->runtime.SetApplicationFocus(true);
    ASSERT_TRUE(WaitForTheEnd(4));
    bursts = recording->Bursts(from);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_NEAR(PreviewOffset(bursts[1], 3), heardBefore, TOLERANCE) << "goes on where it paused";
    EXPECT_NEAR(bursts[0].Seconds() + bursts[1].Seconds(), 4, TOLERANCE);

    // Played again, it starts from the start.
    from = recording->Size();
    PressPlay();
    ASSERT_TRUE(WaitForTheEnd(4));
    bursts = recording->Bursts(from);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(PreviewOffset(bursts[0], 2), 0, TOLERANCE);
    EXPECT_NEAR(bursts[0].Seconds(), 4, TOLERANCE);
}

TEST_F(Speaker, TheSoundServerGoneMidSnippet_TheSnippetGoesOnSilently_AndThePlayerIsTold_TillItComesBack) {
    ASSERT_NO_FATAL_FAILURE(OpenGame(QStringLiteral("pl.heavy-rotation_1")));
    const QString notice = QStringLiteral("No sound: the snippet plays silently");
    Skip();
    Skip();
    QTest::qWait(100);
    const double pressed = PressPlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recording->Size() > 0 && !recording->Bursts().empty(); }, 2000));
    EXPECT_EQ(run->ByText(notice), nullptr);
    QTest::qWait(500);
    sound->Kill();

    EXPECT_TRUE(QTest::qWaitFor([&] { return run->ByText(notice) != nullptr; }, 3000));
    EXPECT_TRUE(Playing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Playing(); }, 8000));
    EXPECT_NEAR((SpeakerRecording::Now() - pressed) / 1000, 4, 0.3) << "the snippet keeps its length";
    // The game goes on, silently while there is no server.
    Skip();
    EXPECT_EQ(run->Game()->controller->CurrentGuess(), 3);
    PressPlay();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Playing(); }, 2000));
    PressPlay();

    // A server that comes back is used for the next track.
    ASSERT_TRUE(sound->Start());
    recording = std::make_unique<SpeakerRecording>(sound->Address());
    ASSERT_TRUE(recording->Recording());
    run->Game()->controller->property("backButton").value<engine::ui::Button*>()->click();
    const QString next = QStringLiteral("pl.cafe-soleil");
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->Game() == nullptr && run->Card(next) != nullptr; }, 10000));
    QTest::qWait(300);
    run->Card(next)->property("mainButton").value<engine::ui::Button*>()->click();
    ASSERT_TRUE(run->WaitForGame());
    QTest::qWait(200);
    PressPlay();
    ASSERT_TRUE(WaitForTheEnd(1));
    const auto bursts = recording->Bursts();
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(bursts[0].Seconds(), 1, TOLERANCE);
}
