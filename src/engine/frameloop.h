#pragma once

#include "engine/routine.h"

#include <QEasingCurve>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Behaviour;
class Element;

struct TweenOptions {
    QEasingCurve easing = QEasingCurve(QEasingCurve::OutQuad);
    std::function<void()> onComplete;
};

// Advances everything that moves with time, once per frame and in this order: the fixed updates due,
// Update() of every shown behaviour (Start() first for new ones), the routines, the tweens, then the
// freeing of destroyed elements. Every call it makes goes through the error boundary. The runtime owns
// it; the app drives it from the window's frames (FrameDriver), tests call Step() and own time.
//
// Idle: when no routine, tween or per-frame update needs a frame, it asks for none (NeedsFrame() is
// false and the wake handler is called again only when something new needs one).
class FrameLoop {
public:
    static constexpr double FIXED_DELTA_TIME = 0.02;
    // A longer frame (the app in the background, a stall) counts as this long, so that nothing jumps.
    static constexpr double MAX_DELTA_TIME = 1.0 / 3.0;
    static constexpr int MAX_FIXED_STEPS_PER_FRAME = 8;

    FrameLoop();
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // One frame. `deltaSeconds` is clamped to MAX_DELTA_TIME, or to the time left until the earliest
    // timed wait when that is longer (so a wait slept through while idle still ends on time). The device's
    // clock holds still while it runs (Clock::FrameScope).
    void Step(double deltaSeconds);

    double Time() const { return _time; }
    double DeltaTime() const { return _deltaTime; }
    quint64 FrameCount() const { return _frame; }

    // Runs `routine` synchronously up to its first suspension; it is then resumed once per frame while
    // what it waits for has come. A null host means the loop itself owns it.
    RoutineHandle Start(Routine<> routine, Behaviour* host = nullptr);
    template <typename T>
    RoutineHandle Start(Routine<T> routine, Behaviour* host = nullptr) {
        return Start(DiscardResult(std::move(routine)), host);
    }
    void Stop(const RoutineHandle& handle);
    void StopAll(const Behaviour* host);
    // Stops every routine (the runtime's end).
    void StopEverything();
    int RunningRoutines() const;

    // Animates a value from 0 to 1 over `duration` seconds through `apply(eased)`, from the next frame
    // on. The tween ends when `owner` is destroyed. A duration of 0 applies the end value and completes
    // at once.
    void AddTween(QObject* owner, double duration, std::function<void(double)> apply, TweenOptions options);
    int RunningTweens() const;

    // Behaviours of the runtime's screens; the loop calls their Update while they are shown.
    void Register(Behaviour* behaviour);
    void Unregister(Behaviour* behaviour);

    // Elements destroyed during a frame are freed at its end.
    void DeferDelete(QObject* object);
    // Runs `work` once at the end of this frame (or of the next one, when called between frames), after the
    // tweens, behind the error boundary.
    void RunAtEndOfFrame(std::function<void()> work);

    // Whether anything needs the next frame now.
    bool NeedsFrame() const;
    // Frame time until the earliest timed wait, when one is pending.
    std::optional<double> TimeToNextTimedWait() const;
    // Called (outside a frame) when something starts to need frames while the loop was idle.
    void SetWakeHandler(std::function<void()> handler) { _wakeHandler = std::move(handler); }
    // Lets the loop's time catch up with an idle stretch before new work is stamped with it.
    void AdvanceIdleTime(double seconds);
    // Asks for a frame: the next one when the loop is being driven.
    void Wake();

private:
    struct Tween;
    using Chain = detail::RoutineChain;
    void StepFixed();
    void StepBehaviours();
    void StepRoutines();
    void StepTweens();
    void FlushDeletes();
    void RunEndOfFrame();
    void Compact();
    bool IsDue(const Chain& chain) const;
    void Resume(const std::shared_ptr<Chain>& chain);
    void StopChain(Chain& chain);
    void Finish(Chain& chain);
    double Clamp(double deltaSeconds) const;

    double _time = 0;
    double _deltaTime = 0;
    double _fixedAccumulator = 0;
    quint64 _frame = 1;
    bool _stepping = false;
    std::vector<std::shared_ptr<Chain>> _routines;
    std::vector<std::unique_ptr<Tween>> _tweens;
    std::vector<QPointer<Behaviour>> _behaviours;
    std::vector<QPointer<QObject>> _pendingDeletes;
    std::vector<std::function<void()>> _endOfFrame;
    std::function<void()> _wakeHandler;
};

}  // namespace engine
