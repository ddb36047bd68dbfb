/*
 * Tests the engine clock and the log helpers. The clock test pins a time for one block and expects
 * the device's time back after it; the log test reads back what a capture heard while in scope.
 */
#include "engine/clock.h"
#include "engine/log.h"
#include "logcapture.h"
#include "scopedclock.h"

#include <gtest/gtest.h>

using engine::Clock;
using testsupport::LogLevel;

TEST(Clock, PinnedClock_IsTheOnlyNow_AndResetsToTheDevice) {
    {
        testsupport::ScopedClock clock(QDate(2024, 1, 1), QTime(23, 59, 59));
        EXPECT_EQ(Clock::Today(), QDate(2024, 1, 1));
        // Milliseconds: one second after 23:59:59 is midnight, so date and time roll over
        // together.
        Clock::Advance(1000);
        EXPECT_EQ(Clock::Today(), QDate(2024, 1, 2));
        EXPECT_EQ(Clock::Now().time(), QTime(0, 0, 0));
    }
    EXPECT_FALSE(Clock::IsPinned());
    EXPECT_LE(qAbs(Clock::Now().secsTo(QDateTime::currentDateTime())), 2);
}

TEST(Log, Capture_RecordsLevelsCategoriesAndTexts_InfoIncluded) {
    testsupport::LogCapture capture;
    engine::Log::Info(QStringLiteral("hello"));
    engine::Log::Warning(QStringLiteral("careful"), lcShell());
    engine::Log::Error(QStringLiteral("broken"));
    EXPECT_TRUE(capture.Contains(LogLevel::Info, QStringLiteral("hello")));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, QStringLiteral("careful")));
    EXPECT_FALSE(capture.Contains(LogLevel::Info, QStringLiteral("careful")));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    // Lines keep the order of logging, so index 1 is the warning.
    EXPECT_EQ(capture.Lines()[1].category, QStringLiteral("tunefox.shell"));
}
