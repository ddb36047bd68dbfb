/*
 * Plays generated silent WAV files through the Qt audio player and compares what it reports with
 * the wall clock, once for the device output and once for the clock. The fixture owns the
 * temporary files, the log capture and the player, and after a test compares the number of
 * warnings with what that test announced. Tests load a track with Setup, start it with Resume,
 * halt it in different ways and read back position and playing state, while qWait and qWaitFor
 * keep the Qt event loop turning. The last test stands outside the fixture and collects raw Qt
 * messages through a handler of its own.
 */
#include "platform/audioplayer_qtmultimedia.h"
#include "audiodevice.h"
#include "logcapture.h"
#include "wavfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using platform::AudioOutputChoice;
using testsupport::LogCapture;
using testsupport::LogLevel;

// Both ways out of the desktop player on generated WAV files: through the media player's output and on
// the clock a machine without a sound card plays by.
namespace {

// An upper limit, not a delay: qWaitFor returns as soon as its condition holds, so the full ten
// seconds are spent only when a wait fails.
constexpr int WAIT_MS = 10000;

}  // namespace

class DesktopAudioPlayer : public ::testing::TestWithParam<AudioOutputChoice> {
protected:
    // A skip or a failed assertion here leaves `player` null. GoogleTest then leaves out the test
    // body but still runs TearDown, which must therefore not touch the player.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        if (GetParam() == AudioOutputChoice::Device) {
            const QString why = testsupport::WhyNoDeviceOutput();
            if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
        }
        player = platform::CreateQtAudioPlayer(GetParam());
    }
    // A warning would also mean the device fell back to the clock, which would hide its faults.
    void TearDown() override { EXPECT_EQ(log.Count(LogLevel::Warning), expectedWarnings); }

    // The counter gives each call a new file, preview-1.wav and then preview-2.wav, so replacing a
    // track also changes its path. EXPECT is used because ASSERT macros return without a value and
    // do not compile in a function that returns a string.
    QString Wav(double seconds) {
        QString path = dir.filePath(QStringLiteral("preview-%1.wav").arg(++files));
        EXPECT_TRUE(testsupport::WriteSilentWav(path, seconds));
        return path;
    }

    int Position() const { return player->GetCurrentPosition(); }
    bool Playing() const { return player->GetIsPlaying(); }

    // True can come back before any sound has started, since a Resume that still waits for its
    // media counts as playing. Tests that need real progress follow it with WaitForPosition.
    bool Play() {
        player->Resume();
        return QTest::qWaitFor([&] { return Playing(); }, WAIT_MS);
    }
    // The position may already be past `ms` on return, so callers read it again instead of
    // assuming the exact value.
    bool WaitForPosition(int ms) {
        return QTest::qWaitFor([&] { return Position() >= ms; }, WAIT_MS);
    }

    // Members are destroyed in reverse order: the player goes first, while its files and the log
    // capture still exist. Keep `player` last.
    LogCapture log;
    // Compared for equality in TearDown, so a test that provokes warnings must set the exact
    // number, and a missing warning fails it as well.
    int expectedWarnings = 0;
    QTemporaryDir dir;
    int files = 0;
    std::unique_ptr<platform::AudioPlayer> player;
};

// The printed parameter becomes part of the test name, so it must be unique and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Outputs, DesktopAudioPlayer,
                         ::testing::Values(AudioOutputChoice::Device, AudioOutputChoice::Clock),
                         ::testing::PrintToStringParamName());

TEST_P(DesktopAudioPlayer, Setup_WaitsAtTheStart_AndReplacesAPlayingTrack) {
    player->Setup(Wav(3));
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Position(), 0);
    // Loaded by now, and still not started.
    QTest::qWait(300);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Position(), 0);

    ASSERT_TRUE(Play());
    // The old track has to be clearly under way, or the zero expected after the second Setup would
    // prove nothing.
    ASSERT_TRUE(WaitForPosition(200));
    player->Setup(Wav(3));
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Position(), 0);
    // Gives late events of either track time to arrive; none may start playback or move the
    // position.
    QTest::qWait(300);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Position(), 0);
}

TEST_P(DesktopAudioPlayer, Resume_MovesThePositionForwardAtRealTime) {
    player->Setup(Wav(5));
    ASSERT_TRUE(Play());
    QElapsedTimer real;
    real.start();
    const int start = Position();
    int last = start;
    bool forward = true;
    while (real.elapsed() < 500) {
        QTest::qWait(20);
        const int now = Position();
        forward = forward && now >= last;
        last = now;
    }
    const qint64 elapsed = real.elapsed();

    EXPECT_TRUE(forward);
    EXPECT_TRUE(Playing());
    // Loose: a backend reports its position in steps.
    EXPECT_GT(last - start, elapsed / 3);
    // With 510 ms elapsed, the position must have moved by more than 170 ms and less than 810 ms.
    EXPECT_LT(last - start, elapsed + 300);
}

TEST_P(DesktopAudioPlayer, PauseAndStop_HaltAndKeepThePosition_ResumeGoesOnFromIt) {
    player->Setup(Wav(5));
    ASSERT_TRUE(Play());
    ASSERT_TRUE(WaitForPosition(300));

    player->Pause();
    const int paused = Position();
    EXPECT_FALSE(Playing());
    QTest::qWait(300);
    // Exact equality: the value read straight after Pause must already be final, with no later
    // correction from the backend.
    EXPECT_EQ(Position(), paused);

    ASSERT_TRUE(Play());
    EXPECT_GE(Position(), paused);
    ASSERT_TRUE(WaitForPosition(paused + 200));

    player->Stop();
    const int stopped = Position();
    EXPECT_FALSE(Playing());
    QTest::qWait(300);
    EXPECT_EQ(Position(), stopped);
}

TEST_P(DesktopAudioPlayer, ResetToStart_HaltsAtZero_AndTheNextResumePlaysFromTheStart) {
    player->Setup(Wav(5));
    ASSERT_TRUE(Play());
    // Playing beyond 1000 ms first is what lets the check below 1000 after the next Resume tell a
    // restart from a continuation.
    ASSERT_TRUE(WaitForPosition(1000));

    player->ResetToStart();
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Position(), 0);
    QTest::qWait(300);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Position(), 0);

    ASSERT_TRUE(Play());
    EXPECT_LT(Position(), 1000);
    EXPECT_TRUE(WaitForPosition(200));
}

TEST_P(DesktopAudioPlayer, ResumeBeforeTheMediaIsReady_StartsOnceItIs_UnlessHaltedFirst) {
    player->Setup(Wav(5));
    player->Resume();
    // Waiting for the media already counts as playing: the game reads "not playing" as the end.
    EXPECT_TRUE(Playing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Playing() && Position() >= 300; }, WAIT_MS));

    // The event loop does not turn between these three calls, so Pause has to cancel a start that
    // is still pending. The wait then gives the media time to load without playing.
    player->Setup(Wav(5));
    player->Resume();
    player->Pause();
    QTest::qWait(500);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Position(), 0);
}

TEST_P(DesktopAudioPlayer, TheEnd_StopsPlayingAtTheDuration_AndResumePlaysAgainFromTheStart) {
    player->Setup(Wav(1));
    ASSERT_TRUE(Play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Playing(); }, WAIT_MS));
    EXPECT_GE(Position(), 900);
    // A one-second file may end up to 100 ms short in the reported position, but never beyond its
    // duration.
    EXPECT_LE(Position(), 1000);

    ASSERT_TRUE(Play());
    // The end position was at least 900, so a smaller value shows that Resume went back to the
    // start.
    EXPECT_LT(Position(), 900);
}

TEST_P(DesktopAudioPlayer, AFileThatCannotBeLoaded_NeverPlays_AndIsLoggedOnce) {
    expectedWarnings = 1;
    const QString path = dir.filePath(QStringLiteral("broken.wav"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a sound file at all, just words");
    file.close();

    player->Setup(path);
    player->Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Count(LogLevel::Warning) > 0; }, WAIT_MS));
    // Backends report a failure more than once.
    QTest::qWait(300);
    // Fatal on purpose: the search below dereferences its result, which needs a warning to be
    // there.
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    const auto warning = std::find_if(log.Lines().begin(), log.Lines().end(),
                                      [](const auto& line) { return line.level == LogLevel::Warning; });
    EXPECT_TRUE(warning->text.contains(QStringLiteral("broken.wav"))) << warning->text.toStdString();
    EXPECT_FALSE(Playing());
    EXPECT_EQ(Position(), 0);
}

TEST_P(DesktopAudioPlayer, ARemoteAddress_IsRefused_AndLeavesNoTrack) {
    // One warning for each of the two addresses.
    expectedWarnings = 2;
    player->Setup(Wav(3));
    ASSERT_TRUE(Play());
    for (const char* url : {"http://127.0.0.1:1/previews/t1.wav", "https://example.com/p.m4a?key=secret"}) {
        player->Setup(QString::fromLatin1(url));
        EXPECT_FALSE(Playing()) << url;
        player->Resume();
        // A local file that is still loading would count as playing here. False right after Resume
        // shows that no track is left, not even the one that was playing before.
        EXPECT_FALSE(Playing()) << url;
        EXPECT_EQ(Position(), 0) << url;
    }
    for (const auto& line : log.Lines()) EXPECT_FALSE(line.text.contains(QStringLiteral("secret")));
}

// A first play long after the setup, as when the player listens to the question before pressing play: the
// media player's pipeline gave a moment of sound, then stood still.
TEST_P(DesktopAudioPlayer, AFirstPlayLongAfterTheSetup_PlaysOnAtRealTime) {
    player->Setup(Wav(8));
    QTest::qWait(3000);
    ASSERT_TRUE(Play());
    QElapsedTimer real;
    real.start();
    QTest::qWait(1500);
    EXPECT_TRUE(Playing());
    // After 1500 ms the position must lie between 1200 and 1600, which a short burst of sound
    // followed by a standstill cannot reach.
    EXPECT_GT(Position(), real.elapsed() - 300);
    EXPECT_LT(Position(), real.elapsed() + 100);
}

TEST_P(DesktopAudioPlayer, IsSilent_OnlyOnTheClock) {
    player->Setup(Wav(2));
    ASSERT_TRUE(Play());
    EXPECT_EQ(player->GetIsSilent(), GetParam() == AudioOutputChoice::Clock);
}

namespace {

// Qt takes a plain function as message handler, which cannot capture anything, so the list and the
// previous handler reach Keep through these two pointers.
std::vector<std::pair<QString, QString>>* seen = nullptr;
QtMessageHandler passOn = nullptr;

void Keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (seen && type >= QtWarningMsg)
        seen->emplace_back(QString::fromLatin1(context.category ? context.category : ""), text);
    if (passOn) passOn(type, context, text);
}

}  // namespace

// On a machine without a sound server a refusal would read like a network fault: the clock asks no server.
TEST(DesktopAudioPlayerLog, OnTheClock_NothingWarns) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preview.wav"));
    ASSERT_TRUE(testsupport::WriteSilentWav(path, 1));
    std::vector<std::pair<QString, QString>> lines;
    // Set before the handler is installed and cleared after it is removed, so Keep never writes to
    // a list that is gone.
    seen = &lines;
    passOn = qInstallMessageHandler(Keep);
    {
        // The inner block destroys the player while the handler is still installed, so messages
        // from its teardown are collected too.
        const auto player = platform::CreateQtAudioPlayer(AudioOutputChoice::Clock);
        player->Setup(path);
        player->Resume();
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->GetIsPlaying(); }, WAIT_MS));
        EXPECT_TRUE(player->GetIsSilent());
    }
    qInstallMessageHandler(passOn);
    seen = nullptr;
    for (const auto& [category, text] : lines)
        ADD_FAILURE() << category.toStdString() << ": " << text.toStdString();
}
