#pragma once

#include "engine/routine.h"

#include <QEasingCurve>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Behaviour;
class Element;

struct TweenOptions {
    QEasingCurve easing = QEasingCurve(QEasingCurve::OutQuad);
    std::function<void()> onComplete;
};

// Advances everything that moves with time, once per frame and in this order: fixed updates due,
// Update() of every shown behaviour (Start() first for new ones), the routines, the tweens, then the
// removal of destroyed elements. The app ticks it from a timer; tests call Step() and own time.
class FrameLoop {
public:
    static constexpr double FIXED_DELTA_TIME = 0.02;

    FrameLoop();
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // The loop of the running runtime (the newest live one).
    static FrameLoop* Current();

    void Step(double deltaSeconds);

    double Time() const { return _time; }
    double DeltaTime() const { return _deltaTime; }
    quint64 FrameCount() const { return _frame; }

    // Runs `routine` synchronously up to its first suspension; it is then resumed once per frame.
    // A null host means the loop itself owns it.
    RoutineHandle Start(Routine routine, Behaviour* host = nullptr);
    void Stop(const RoutineHandle& handle);
    void StopAll(const Behaviour* host);
    int RunningRoutines() const;

    // Animates a value from 0 to 1 over `duration` seconds through `apply(eased)`. The tween ends when
    // `owner` is destroyed. A duration of 0 applies the end value and completes at once.
    void AddTween(QObject* owner, double duration, std::function<void(double)> apply, TweenOptions options);
    int RunningTweens() const;

    // Behaviours register themselves; the loop calls their Update while they are shown.
    void Register(Behaviour* behaviour);
    void Unregister(Behaviour* behaviour);

    // Elements destroyed during a frame are freed at its end.
    void DeferDelete(QObject* object);

private:
    struct Tween;
    void StepRoutines();
    void StepTweens();
    void FlushDeletes();
    void Compact();

    double _time = 0;
    double _deltaTime = 0;
    double _fixedAccumulator = 0;
    quint64 _frame = 1;
    std::vector<std::shared_ptr<RoutineHandle::Entry>> _routines;
    std::vector<std::unique_ptr<Tween>> _tweens;
    std::vector<QPointer<Behaviour>> _behaviours;
    std::vector<QPointer<QObject>> _pendingDeletes;
    FrameLoop* _previous = nullptr;
};

}  // namespace engine
