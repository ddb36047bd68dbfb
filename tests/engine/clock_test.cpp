#include "engine/clock.h"
#include "engine/log.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Clock, PinnedClock_IsTheOnlyNow_AndResetsToTheDevice) {
    {
        ScopedClock clock(QDate(2024, 1, 1), QTime(23, 59, 59));
        EXPECT_EQ(Clock::Today(), QDate(2024, 1, 1));
        Clock::Advance(1000);
        EXPECT_EQ(Clock::Today(), QDate(2024, 1, 2));
        EXPECT_EQ(Clock::Now().time(), QTime(0, 0, 0));
    }
    EXPECT_FALSE(Clock::IsPinned());
    EXPECT_LE(qAbs(Clock::Now().secsTo(QDateTime::currentDateTime())), 2);
}

TEST(Log, Capture_RecordsLevelsAndTexts) {
    LogCapture capture;
    Log::Info(QStringLiteral("hello"));
    Log::Warning(QStringLiteral("careful"), lcShell());
    Log::Error(QStringLiteral("broken"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, QStringLiteral("careful")));
    EXPECT_FALSE(capture.Contains(LogLevel::Info, QStringLiteral("careful")));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_EQ(capture.Lines()[1].category, QStringLiteral("tunefox.shell"));
}
