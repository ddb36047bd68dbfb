#include "engine/framedriver.h"

#include "engine/errorboundary.h"
#include "engine/frameloop.h"

#include <QQuickWindow>

#include <cmath>

namespace engine {

FrameDriver::FrameDriver(FrameLoop& loop, QObject* parent) : QObject(parent), _loop(loop) {
    _sleep.setSingleShot(true);
    _sleep.setTimerType(Qt::PreciseTimer);
    connect(&_sleep, &QTimer::timeout, this, [this] { Guard("frame timer", nullptr, [this] { Wake(); }); });
    _loop.SetWakeHandler([this] { Wake(); });
    _sinceLastFrame.start();
}

FrameDriver::~FrameDriver() {
    _loop.SetWakeHandler(nullptr);
}

void FrameDriver::Attach(QQuickWindow* window) {
    if (_window) disconnect(_window, nullptr, this, nullptr);
    _window = window;
    if (!window) return;
    // Emitted on the main thread each frame, before the scene graph takes the new state.
    connect(window, &QQuickWindow::afterAnimating, this,
            [this] { Guard("frame", nullptr, [this] { Tick(); }); });
    _sinceLastFrame.restart();
    _framePending = false;
    Wake();
}

void FrameDriver::Tick() {
    _framePending = false;
    const double dt = static_cast<double>(_sinceLastFrame.nsecsElapsed()) / 1e9;
    _sinceLastFrame.restart();
    ++_frames;
    _loop.Step(dt);
    Schedule();
}

void FrameDriver::Schedule() {
    if (!_window) return;
    if (_loop.NeedsFrame()) {
        _sleep.stop();
        _framePending = true;
        _window->update();
    } else if (const auto wait = _loop.TimeToNextTimedWait()) {
        _sleep.start(static_cast<int>(std::ceil(*wait * 1000.0)));
    } else {
        _sleep.stop();
    }
}

void FrameDriver::Wake() {
    if (!_window || _framePending) return;
    // Idle until now: count the idle stretch before new work is stamped with the loop's time, and let
    // the next frame measure from here.
    _loop.AdvanceIdleTime(static_cast<double>(_sinceLastFrame.nsecsElapsed()) / 1e9);
    _sinceLastFrame.restart();
    _sleep.stop();
    _framePending = true;
    _window->update();
}

}  // namespace engine
