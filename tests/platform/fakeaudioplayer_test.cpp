/*
 * Checks that the fake player moves only through Advance while playing, stops at its duration, and
 * records its commands and addresses.
 */
#include "fakeaudioplayer.h"

#include <gtest/gtest.h>

using mocks::FakeAudioPlayer;

TEST(FakeAudioPlayerTest, RecordsTheCommands_AndMovesOnlyWhenAdvancedWhilePlaying) {
    FakeAudioPlayer fake;
    fake.duration = 1000;
    fake.Setup(QStringLiteral("http://127.0.0.1/previews/1.wav"));
    fake.Advance(300);
    EXPECT_EQ(fake.GetCurrentPosition(), 0);

    fake.Resume();
    fake.Advance(300);
    EXPECT_TRUE(fake.GetIsPlaying());
    EXPECT_EQ(fake.GetCurrentPosition(), 300);
    fake.Pause();
    fake.Advance(300);
    EXPECT_EQ(fake.GetCurrentPosition(), 300);

    // From 300, advancing by 5000 would give 5300; the position is held at the duration of 1000
    // and playing ends.
    fake.Resume();
    fake.Advance(5000);
    EXPECT_FALSE(fake.GetIsPlaying());
    EXPECT_EQ(fake.GetCurrentPosition(), 1000);
    fake.ResetToStart();
    fake.Stop();
    EXPECT_EQ(fake.GetCurrentPosition(), 0);

    // Advance leaves no entry here.
    EXPECT_EQ(fake.calls, (QStringList{"Setup", "Resume", "Pause", "Resume", "ResetToStart", "Stop"}));
    EXPECT_EQ(fake.urls, QStringList{"http://127.0.0.1/previews/1.wav"});
}
