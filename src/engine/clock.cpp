#include "engine/clock.h"

#include <optional>

namespace engine {
namespace {
std::optional<QDateTime>& Pinned() {
    static std::optional<QDateTime> pinned;
    return pinned;
}
}  // namespace

QDateTime Clock::Now() {
    const auto& pinned = Pinned();
    return pinned ? *pinned : QDateTime::currentDateTime();
}

QDate Clock::Today() {
    return Now().date();
}

void Clock::Set(const QDateTime& localNow) {
    Pinned() = localNow.toLocalTime();
}

void Clock::Set(const QDate& localDate, const QTime& time) {
    Pinned() = QDateTime(localDate, time, Qt::LocalTime);
}

void Clock::Advance(qint64 milliseconds) {
    auto& pinned = Pinned();
    pinned = (pinned ? *pinned : QDateTime::currentDateTime()).addMSecs(milliseconds);
}

void Clock::Reset() {
    Pinned().reset();
}

bool Clock::IsPinned() {
    return Pinned().has_value();
}

}  // namespace engine
