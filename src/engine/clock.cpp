#include "engine/clock.h"

#include <optional>

namespace engine {
namespace {
std::optional<QDateTime>& Pinned() {
    static std::optional<QDateTime> pinned;
    return pinned;
}

// The device's time for the frame that runs on this thread, read on first use.
struct Frame {
    int depth = 0;
    std::optional<QDateTime> now;
    QDate today;
};

Frame& CurrentFrame() {
    thread_local Frame frame;
    return frame;
}

// Null outside a frame.
const Frame* DeviceFrame() {
    Frame& frame = CurrentFrame();
    if (frame.depth == 0) return nullptr;
    if (!frame.now) {
        frame.now = QDateTime::currentDateTime();
        // Kept apart so that the frame's day cannot follow a zone change either.
        frame.today = frame.now->date();
    }
    return &frame;
}
}  // namespace

QDateTime Clock::Now() {
    if (const auto& pinned = Pinned()) return *pinned;
    if (const Frame* frame = DeviceFrame()) return *frame->now;
    return QDateTime::currentDateTime();
}

QDate Clock::Today() {
    if (const auto& pinned = Pinned()) return pinned->date();
    if (const Frame* frame = DeviceFrame()) return frame->today;
    return QDateTime::currentDateTime().date();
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

Clock::FrameScope::FrameScope() {
    ++CurrentFrame().depth;
}

Clock::FrameScope::~FrameScope() {
    Frame& frame = CurrentFrame();
    if (--frame.depth == 0) frame.now.reset();
}

}  // namespace engine
