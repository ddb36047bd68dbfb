/*
 * Covers the day number, the squares that show guesses, and the comparison of artist lists. The
 * day tests replace the clock, and in one case the time zone, so they do not depend on when or
 * where they run. They show that the day follows the local date and not the UTC one. The squares
 * are compared with strings built from code points, which keeps their UTF-16 form in view.
 */
#include "common/utilities.h"
#include "engine/clock.h"
#include "scopedclock.h"
#include "scopedtimezone.h"

#include <gtest/gtest.h>

namespace {

QString Squares(std::initializer_list<char32_t> codePoints) {
    QString text;
    // QString stores UTF-16, so a code point above 0xFFFF adds two units to the text.
    for (char32_t codePoint : codePoints) text += QString::fromUcs4(&codePoint, 1);
    return text;
}

// Only the black square fits in one UTF-16 unit; the other three need two.
constexpr char32_t BLACK = 0x2B1B;
constexpr char32_t RED = 0x1F7E5;
constexpr char32_t YELLOW = 0x1F7E8;
constexpr char32_t GREEN = 0x1F7E9;

}  // namespace

TEST(Utilities, Epoch_IsUtcStartOf1970) {
    EXPECT_EQ(Utilities::Epoch(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    // QDateTime compares moments in time, so the equality above would also hold for a local time
    // at the same moment. The time spec therefore needs its own check.
    EXPECT_EQ(Utilities::Epoch().timeSpec(), Qt::UTC);
    EXPECT_EQ(Utilities::Epoch().toMSecsSinceEpoch(), 0);
}

TEST(Utilities, DaysSinceEpoch_CountsWholeDaysToTheLocalDate) {
    const struct {
        QDate date;
        QTime time;
        double days = 0;
    } cases[] = {
        {QDate(1970, 1, 1), QTime(0, 0), 0},           {QDate(1970, 1, 2), QTime(0, 0), 1},
        {QDate(1969, 12, 31), QTime(23, 59), -1},      {QDate(2024, 1, 1), QTime(0, 0), 19723},
        {QDate(2024, 1, 1), QTime(23, 59, 59), 19723}, {QDate(2024, 3, 1), QTime(12, 0), 19783},
    };
    // The table shows that the time of day never counts: 23:59:59 on a date gives the same number
    // as midnight. 1969-12-31 is -1, and 2024-03-01 is 31 + 29 = 60 days after 2024-01-01, as 2024
    // is a leap year: 19723 + 60 = 19783.
    for (const auto& c : cases) {
        testsupport::ScopedClock clock(c.date, c.time);
        EXPECT_EQ(Utilities::DaysSinceEpoch(), c.days) << c.date.toString(Qt::ISODate).toStdString();
    }
}

TEST(Utilities, DaysSinceEpoch_ChangesAtLocalMidnight_InAnyTimeZone) {
    // POSIX zone names carry the opposite sign to the usual one, so "KIT-14" is ahead of UTC and
    // "SST11" behind it. Each zone is tested one second before local midnight and at it, given
    // once in local time and once in UTC. For example, 10:00 UTC + 14 hours is 24:00, the start of
    // the next day.
    const struct {
        const char* tz;
        QDateTime now;
        double days;
    } cases[] = {
        // UTC+14: local midnight of 2024-01-01 is still 2023-12-31 in UTC.
        {"KIT-14", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::LocalTime), 19722},
        {"KIT-14", QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime), 19723},
        {"KIT-14", QDateTime(QDate(2023, 12, 31), QTime(9, 59, 59), Qt::UTC), 19722},
        {"KIT-14", QDateTime(QDate(2023, 12, 31), QTime(10, 0), Qt::UTC), 19723},
        // UTC-11: the last local second of 2023 is already 2024-01-01 in UTC.
        {"SST11", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::LocalTime), 19722},
        {"SST11", QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime), 19723},
        {"SST11", QDateTime(QDate(2024, 1, 1), QTime(10, 59, 59), Qt::UTC), 19722},
        {"SST11", QDateTime(QDate(2024, 1, 1), QTime(11, 0), Qt::UTC), 19723},
    };
    for (const auto& c : cases) {
        // The zone is set before the clock, and both are replaced for each case and released in
        // reverse order.
        testsupport::ScopedLocalTimeZone zone(c.tz);
        testsupport::ScopedClock clock(c.now);
        EXPECT_EQ(Utilities::DaysSinceEpoch(), c.days)
            << c.tz << " " << c.now.toString(Qt::ISODateWithMs).toStdString() << " is local "
            << engine::Clock::Now().toString(Qt::ISODate).toStdString();
    }
}

TEST(Utilities, GuessToString_GivesTheSquareOfEachStatus) {
    EXPECT_EQ(Utilities::GuessToString(GuessStatus::Skip), Squares({BLACK}));
    EXPECT_EQ(Utilities::GuessToString(GuessStatus::Wrong), Squares({RED}));
    EXPECT_EQ(Utilities::GuessToString(GuessStatus::Partial), Squares({YELLOW}));
    EXPECT_EQ(Utilities::GuessToString(GuessStatus::Correct), Squares({GREEN}));
    // Stored integers outside the enumeration read as a skip.
    EXPECT_EQ(Utilities::GuessToString(static_cast<GuessStatus>(4)), Squares({BLACK}));
    EXPECT_EQ(Utilities::GuessToString(static_cast<GuessStatus>(-1)), Squares({BLACK}));
}

TEST(Utilities, GuessToString_OutsideTheBmp_IsASurrogatePair) {
    const QString red = Utilities::GuessToString(GuessStatus::Wrong);
    ASSERT_EQ(red.size(), 2);
    // 0x1F7E5 - 0x10000 = 0xF7E5. Its upper six bits, 0x3D, added to 0xD800 give 0xD83D, and its
    // lower ten, 0x3E5, added to 0xDC00 give 0xDFE5.
    EXPECT_EQ(red.at(0).unicode(), 0xD83D);
    EXPECT_EQ(red.at(1).unicode(), 0xDFE5);
    EXPECT_EQ(Utilities::GuessToString(GuessStatus::Skip).size(), 1);
}

TEST(Utilities, GuessesToString_IsAlwaysSixSquares_GreenAfterTheLastGuess) {
    using enum GuessStatus;
    const struct {
        QList<GuessStatus> guesses;
        QString squares;
    } cases[] = {
        {{}, Squares({GREEN, GREEN, GREEN, GREEN, GREEN, GREEN})},
        {{Wrong, Correct}, Squares({RED, GREEN, GREEN, GREEN, GREEN, GREEN})},
        {{Skip, Wrong, Partial, Wrong, Skip, Wrong}, Squares({BLACK, RED, YELLOW, RED, BLACK, RED})},
        {{Wrong, Wrong, Wrong, Wrong, Wrong, Wrong, Skip}, Squares({RED, RED, RED, RED, RED, RED})},
        {{static_cast<GuessStatus>(9), Partial}, Squares({BLACK, YELLOW, GREEN, GREEN, GREEN, GREEN})},
    };
    // Shorter lists are filled up with green, so no guesses at all give six green squares. A
    // seventh guess is left out, and the unknown status 9 takes a black square without shifting
    // those after it.
    for (const auto& c : cases) EXPECT_EQ(Utilities::GuessesToString(c.guesses), c.squares);
}

TEST(Utilities, MatchArtists_IsExactMultisetEquality) {
    // Turns UTF-16 literals into a string list, which keeps the table below short.
    const auto list = [](std::initializer_list<const char16_t*> names) {
        QStringList result;
        for (const char16_t* name : names) result.append(QString::fromUtf16(name));
        return result;
    };
    // The telling case is Ana, Ben, Ben against Ana, Ana, Ben: same length and same names, so only
    // counting each name tells them apart. Case, trailing blanks and joined names all count as
    // differences.
    const struct {
        QStringList first;
        QStringList second;
        bool match = false;
    } cases[] = {
        {list({u"Ben", u"Ana"}), list({u"Ana", u"Ben"}), true},
        {list({u"Ana"}), list({u"Ana"}), true},
        {{}, {}, true},
        {list({u"Ana", u"Ben", u"Ana"}), list({u"Ana", u"Ana", u"Ben"}), true},
        {list({u"ana", u"Ana"}), list({u"Ana", u"ana"}), true},
        {list({u"Ana"}), list({u"ana"}), false},
        {list({u"Ana", u"Ana"}), list({u"Ana", u"Ben"}), false},
        {list({u"Ana", u"Ben", u"Ben"}), list({u"Ana", u"Ana", u"Ben"}), false},
        {list({u"Ana"}), list({u"Ana", u"Ana"}), false},
        {list({u"Ana", u"Ben"}), list({u"Ana"}), false},
        {list({u"Ana "}), list({u"Ana"}), false},
        {list({u"Ana & Ben"}), list({u"Ana", u"Ben"}), false},
        // Canonically equivalent but different units: not the same name here.
        {list({u"Zo\u00EB"}), list({u"Zoe\u0308"}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utilities::MatchArtists(c.first, c.second), c.match)
            << c.first.join(u'|').toStdString() << " vs " << c.second.join(u'|').toStdString();
        // Run again with the sides swapped, so a comparison that looks for the names of one list
        // only in the other would be caught.
        EXPECT_EQ(Utilities::MatchArtists(c.second, c.first), c.match);
    }
}
