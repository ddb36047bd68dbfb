#pragma once

#include <QDate>
#include <QDateTime>

namespace engine {

// The one source of "now". Everything that asks for the local date or time goes through here,
// so that tests can pin the day.
class Clock {
public:
    // The local date-time (wall clock of the device, or the pinned value).
    static QDateTime Now();
    // The local calendar date.
    static QDate Today();

    // Pins "now" to a local date-time; it stays there until set again or reset.
    static void Set(const QDateTime& localNow);
    static void Set(const QDate& localDate, const QTime& time = QTime(12, 0));
    // Moves a pinned clock forward (or back, with a negative value).
    static void Advance(qint64 milliseconds);
    // Back to the device's clock.
    static void Reset();
    static bool IsPinned();

    // Open while a frame runs (FrameLoop::Step): the device's clock is read once, at the first Now() or
    // Today() of the frame, and that value holds until the frame ends, so the whole frame sees one day
    // and the zone data is not consulted on every call. A pinned clock stays exact. Scopes nest; the
    // outermost one decides. Per thread: other threads keep reading the device.
    class FrameScope {
    public:
        FrameScope();
        ~FrameScope();
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;
    };
};

}  // namespace engine
