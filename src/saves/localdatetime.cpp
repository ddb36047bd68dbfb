/*
 * Measures distances between wall-clock values and converts them to a fixed 23-character text and
 * back. Today and yesterday come from the engine's clock as midnights, and no time zone enters the
 * arithmetic or the text.
 */
#include "saves/localdatetime.h"

#include "engine/clock.h"

namespace Saves {
namespace {

constexpr qint64 MSECS_PER_DAY = 24 * 60 * 60 * 1000;

// The digits of text[from, from + count), or -1 when any of them is not an ASCII digit.
int Digits(QStringView text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        // Digits of other scripts are refused as well; -1 cannot be mistaken for a value, since
        // digits alone never give a negative one.
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

}  // namespace

LocalDateTime LocalDateTime::Today() {
    return Midnight(engine::Clock::Today());
}

LocalDateTime LocalDateTime::Yesterday() {
    return Midnight(engine::Clock::Today().addDays(-1));
}

double LocalDateTime::DaysTo(const LocalDateTime& other) const {
    // Summed in whole milliseconds and divided once, so two midnights give an exact whole number,
    // which the streak rule compares with ==. From 18:00 to 06:00 the next day is 86,400,000 -
    // 43,200,000, or 0.5.
    const qint64 msecs = _date.daysTo(other._date) * MSECS_PER_DAY +
                         (other._time.msecsSinceStartOfDay() - _time.msecsSinceStartOfDay());
    return static_cast<double>(msecs) / static_cast<double>(MSECS_PER_DAY);
}

QString LocalDateTime::ToString() const {
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
        .arg(_date.year(), 4, 10, QLatin1Char('0'))
        .arg(_date.month(), 2, 10, QLatin1Char('0'))
        .arg(_date.day(), 2, 10, QLatin1Char('0'))
        .arg(_time.hour(), 2, 10, QLatin1Char('0'))
        .arg(_time.minute(), 2, 10, QLatin1Char('0'))
        .arg(_time.second(), 2, 10, QLatin1Char('0'))
        .arg(_time.msec(), 3, 10, QLatin1Char('0'));
}

std::optional<LocalDateTime> LocalDateTime::FromString(QStringView text) {
    // yyyy-MM-ddTHH:mm:ss.fff
    if (text.size() != 23) return std::nullopt;
    // The length check above keeps these fixed positions inside the text.
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':' ||
        text[19] != u'.') {
        return std::nullopt;
    }
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    const int msec = Digits(text, 20, 3);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || msec < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    // Digits in the right places can still name no real moment, such as 2023-02-30 or 24:00.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return LocalDateTime(date, time);
}

}  // namespace Saves
