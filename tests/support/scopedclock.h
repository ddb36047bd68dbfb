#pragma once

#include "engine/clock.h"

namespace testsupport {

// Pins the clock for a scope and restores the device's clock afterwards.
class ScopedClock {
public:
    explicit ScopedClock(const QDateTime& localNow) { engine::Clock::Set(localNow); }
    explicit ScopedClock(const QDate& localDate, const QTime& time = QTime(12, 0)) {
        engine::Clock::Set(localDate, time);
    }
    ~ScopedClock() { engine::Clock::Reset(); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace testsupport
