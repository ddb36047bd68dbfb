#include "engine/framedriver.h"

#include "engine/errorboundary.h"
#include "engine/frameloop.h"
#include "engine/log.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace engine {

namespace {
constexpr qint64 NS_PER_MS = 1000000;
constexpr double NS_PER_S = 1e9;
}  // namespace

FrameDriver::FrameDriver(FrameLoop& loop, QObject* parent) : QObject(parent), _loop(loop) {
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this,
            [this] { Guard("frame timer", nullptr, [this] { OnTimer(); }); });
    _loop.SetWakeHandler([this] { Wake(); });
    _clock.start();
}

FrameDriver::~FrameDriver() {
    _loop.SetWakeHandler(nullptr);
}

FrameDriver::Pacing FrameDriver::PacingFor(const QQuickWindow& window) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return Pacing::Timer;
    // The software renderer copies its frames to the window without waiting for the display.
    if (window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software) return Pacing::Timer;
    return Pacing::Window;
}

double FrameDriver::FrameInterval() const {
    const QScreen* screen = _window ? _window->screen() : QGuiApplication::primaryScreen();
    const double rate = screen ? screen->refreshRate() : 0.0;
    return 1.0 / (std::isfinite(rate) && rate >= 1.0 ? rate : DEFAULT_REFRESH_RATE);
}

qint64 FrameDriver::IntervalNs() const {
    return std::llround(FrameInterval() * NS_PER_S);
}

void FrameDriver::Attach(QQuickWindow* window, std::optional<Pacing> pacing) {
    if (_window) disconnect(_window, nullptr, this, nullptr);
    _timer.stop();
    _window = window;
    _stepPending = false;
    _waitingForWindow = false;
    _lastWindowFrame = -1;
    _unpacedFrames = 0;
    if (!window) return;
    _pacing = pacing.value_or(PacingFor(*window));
    // Emitted on the main thread each frame, before the scene graph takes the new state.
    connect(window, &QQuickWindow::afterAnimating, this,
            [this] { Guard("frame", nullptr, [this] { OnWindowFrame(); }); });
    const qint64 now = _clock.nsecsElapsed();
    _measureFrom = now;
    _lastStep = now - IntervalNs();
    _lastDue = _lastStep;
    Wake();
}

void FrameDriver::OnWindowFrame() {
    const qint64 now = _clock.nsecsElapsed();
    if (_pacing == Pacing::Timer) {
        // The window draws what the timer's steps changed. It steps the loop only when it is back on screen.
        if (!_waitingForWindow) return;
        _waitingForWindow = false;
        _stepPending = false;
        _lastDue = now;
        Step(now);
        Schedule(now);
        return;
    }
    if (ShowsUnpacedFrames(now)) {
        _pacing = Pacing::Timer;
        Log::Debug(QStringLiteral("The window's frames are not held back by the display: stepping at %1 Hz")
                       .arg(1.0 / FrameInterval()));
        _stepPending = false;
        _lastDue = _lastStep;
        Schedule(now);
        return;
    }
    // Sooner than the display could show it (the window rendered it for a reason of its own): the loop
    // waits for the next.
    if (now - _lastStep < IntervalNs() * 3 / 4) {
        if (_stepPending) _window->requestUpdate();
        return;
    }
    _stepPending = false;
    Step(now);
    Schedule(now);
}

bool FrameDriver::ShowsUnpacedFrames(qint64 now) {
    const qint64 previous = std::exchange(_lastWindowFrame, now);
    if (previous >= 0 && now - previous < IntervalNs() * 3 / 4) return ++_unpacedFrames >= UNPACED_FRAMES;
    _unpacedFrames = 0;
    return false;
}

void FrameDriver::OnTimer() {
    if (!_window) return;
    if (_pacing == Pacing::Window) {
        // A timed wait is due: the window's next frame steps the loop.
        Wake();
        return;
    }
    if (!_window->isExposed()) {
        // Nothing on screen to step for, as when the window's own frames stop.
        _stepPending = true;
        _waitingForWindow = true;
        _window->requestUpdate();
        return;
    }
    const qint64 now = _clock.nsecsElapsed();
    _stepPending = false;
    // From when it was due, not when it ran: the steps keep to the display's rate on average.
    _lastDue = _timerDue;
    Step(now);
    Schedule(now);
}

void FrameDriver::Step(qint64 now) {
    const double dt = static_cast<double>(now - _measureFrom) / NS_PER_S;
    _measureFrom = now;
    _lastStep = now;
    ++_frames;
    _loop.Step(dt);
}

void FrameDriver::Schedule(qint64 now) {
    if (!_window) return;
    if (_loop.NeedsFrame()) {
        RequestStep(now);
    } else if (const auto wait = _loop.TimeToNextTimedWait()) {
        const qint64 due = now + static_cast<qint64>(std::ceil(*wait * NS_PER_S));
        StartTimer(_pacing == Pacing::Timer ? std::max(due, _lastDue + IntervalNs()) : due);
    } else {
        _timer.stop();
    }
}

void FrameDriver::RequestStep(qint64 now) {
    _stepPending = true;
    if (_pacing == Pacing::Window) {
        _timer.stop();
        _window->requestUpdate();
    } else {
        StartTimer(std::max(_lastDue + IntervalNs(), now));
    }
}

void FrameDriver::StartTimer(qint64 at) {
    _timerDue = at;
    // From now, not from when the step that asks began: the time the step took counts towards the wait.
    // Whole milliseconds, rounded up: a step never comes before it is due.
    const qint64 ms = (std::max<qint64>(0, at - _clock.nsecsElapsed()) + NS_PER_MS - 1) / NS_PER_MS;
    _timer.start(static_cast<int>(std::min<qint64>(ms, INT_MAX)));
}

void FrameDriver::Wake() {
    if (!_window || _stepPending) return;
    const qint64 now = _clock.nsecsElapsed();
    // Idle until now: count the idle stretch before new work is stamped with the loop's time, and let
    // the next frame measure from here.
    _loop.AdvanceIdleTime(static_cast<double>(now - _measureFrom) / NS_PER_S);
    _measureFrom = now;
    RequestStep(now);
}

}  // namespace engine
