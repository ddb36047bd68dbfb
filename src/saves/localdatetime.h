#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

namespace Saves {

// A local date and time of day with no time zone attached, as the saves hold their dates. Compared and
// subtracted as wall-clock values: a day is always 24 hours, also across a daylight-saving change, and a
// local midnight that the clock skips (some zones change at 00:00) is still a valid value.
class LocalDateTime {
public:
    LocalDateTime() = default;
    LocalDateTime(QDate date, QTime time) : _date(date), _time(time) {}

    static LocalDateTime Midnight(QDate date) { return {date, QTime(0, 0)}; }
    // Today's local midnight, from the engine's clock.
    static LocalDateTime Today();
    // Yesterday's local midnight.
    static LocalDateTime Yesterday();

    QDate Date() const { return _date; }
    QTime Time() const { return _time; }
    bool IsValid() const { return _date.isValid() && _time.isValid(); }

    // Days from this value to `other` (negative when `other` is earlier); whole between two midnights.
    double DaysTo(const LocalDateTime& other) const;

    // "yyyy-MM-ddTHH:mm:ss.fff".
    QString ToString() const;
    // Accepts exactly the form of ToString(); none for anything else.
    static std::optional<LocalDateTime> FromString(QStringView text);

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;

private:
    QDate _date;
    QTime _time;
};

}  // namespace Saves
