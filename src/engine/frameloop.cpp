/*
 * Steps the engine's time forward and runs what depends on it: behaviours, routines, tweens,
 * queued work and deletions. Callbacks may add or end more of these, so the first three lists are
 * walked by index, and during a frame their entries are only appended, nulled or marked finished
 * until Compact() erases them. Work added between frames calls Wake(), whose handler can catch
 * _time up through AdvanceIdleTime(). Wake() stays silent during a step, so the caller has to
 * consult NeedsFrame() and TimeToNextTimedWait() afterwards.
 */
#include "engine/frameloop.h"

#include "engine/behaviour.h"
#include "engine/clock.h"
#include "engine/element.h"
#include "engine/errorboundary.h"

#include <algorithm>

namespace engine {

namespace detail {
quint64 LoopFrame(const FrameLoop* loop) {
    return loop->FrameCount();
}
double LoopTime(const FrameLoop* loop) {
    return loop->Time();
}
void WakeLoop(FrameLoop* loop) {
    loop->Wake();
}
}  // namespace detail

struct FrameLoop::Tween {
    QPointer<QObject> owner;
    double start;
    double duration;
    std::function<void(double)> apply;
    TweenOptions options;
    bool finished = false;
};

FrameLoop::FrameLoop() = default;

// Routines go first, so that their locals are destroyed before the objects queued for deletion,
// and whatever those locals queue is still flushed.
FrameLoop::~FrameLoop() {
    StopEverything();
    FlushDeletes();
}

// The limit is MAX_DELTA_TIME or the earliest timed wait, whichever is longer. With 5 s left on a
// wait, a delta of 4.2 passes unchanged and 6 becomes 5; with no wait both become a third of a
// second. Negative deltas become 0.
double FrameLoop::Clamp(double deltaSeconds) const {
    double limit = MAX_DELTA_TIME;
    if (const auto wait = TimeToNextTimedWait()) limit = std::max(limit, *wait);
    return std::clamp(deltaSeconds, 0.0, limit);
}

void FrameLoop::Step(double deltaSeconds) {
    AssertMainThread();
    Q_ASSERT_X(!_stepping, "engine", "a frame started inside a frame");
    const Clock::FrameScope clockFrame;
    const double dt = Clamp(deltaSeconds);
    ++_frame;
    _deltaTime = dt;
    _time += dt;
    _stepping = true;
    StepFixed();
    StepBehaviours();
    StepRoutines();
    StepTweens();
    RunEndOfFrame();
    FlushDeletes();
    // Comes after FlushDeletes() so that behaviours freed there, whose pointers are now null,
    // leave the list in the same frame.
    Compact();
    _stepping = false;
}

// Turns frame time into whole steps of 0.02 s and carries the rest over: a delta of 0.05 on an
// empty accumulator runs two and keeps 0.01. A delta of a third of a second is worth 16 steps, but
// only 8 run.
void FrameLoop::StepFixed() {
    _fixedAccumulator += _deltaTime;
    for (int steps = 0; _fixedAccumulator >= FIXED_DELTA_TIME; ++steps) {
        if (steps == MAX_FIXED_STEPS_PER_FRAME) {
            // Behind by more than a few steps: drop the backlog rather than stall this frame.
            _fixedAccumulator = 0;
            break;
        }
        _fixedAccumulator -= FIXED_DELTA_TIME;
        for (std::size_t i = 0; i < _behaviours.size(); ++i) {
            Behaviour* behaviour = _behaviours[i];
            if (behaviour && behaviour->IsShown()) behaviour->RunFixedUpdate();
        }
    }
}

void FrameLoop::StepBehaviours() {
    // Behaviours added during the walk wait for the next frame.
    const std::size_t count = _behaviours.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* behaviour = _behaviours[i];
        if (behaviour && behaviour->IsShown()) behaviour->RunUpdate();
    }
}

RoutineHandle FrameLoop::Start(Routine<> routine, Behaviour* host) {
    AssertMainThread();
    if (!routine.Valid()) return {};
    // Catch up with an idle stretch first: the routine's first wait is stamped with the loop's time.
    Wake();
    auto chain = std::make_shared<Chain>();
    auto handle = routine.Release();
    chain->loop = this;
    chain->root = handle;
    chain->leaf = handle;
    chain->rootPromise = &handle.promise();
    chain->host = host;
    // Tells a routine whose host has since gone from one that never had a host.
    chain->hosted = host != nullptr;
    handle.promise().chain = chain;
    // Listed before its first run, so that StopAll() called from inside that run finds it. A
    // routine that ends in this run stays listed as finished until the next Compact().
    _routines.push_back(chain);
    Resume(chain);
    return RoutineHandle(chain);
}

void FrameLoop::Stop(const RoutineHandle& handle) {
    if (auto chain = handle._chain.lock()) StopChain(*chain);
}

void FrameLoop::StopAll(const Behaviour* host) {
    for (std::size_t i = 0; i < _routines.size(); ++i) {
        Chain& chain = *_routines[i];
        if (chain.hosted && (chain.host == host || !chain.host)) StopChain(chain);
    }
}

void FrameLoop::StopEverything() {
    for (std::size_t i = 0; i < _routines.size(); ++i) StopChain(*_routines[i]);
}

// The stopped flag is set before Abandon(), so a nested call for the same chain returns at once.
void FrameLoop::StopChain(Chain& chain) {
    if (chain.stopped || chain.finished) return;
    chain.stopped = true;
    chain.Abandon();
    // A routine that stops itself is destroyed once its step has returned.
    if (!chain.running) Finish(chain);
}

void FrameLoop::Finish(Chain& chain) {
    if (chain.finished) return;
    chain.finished = true;
    chain.condition = nullptr;
    chain.onAbandon = nullptr;
    // The handle is cleared before the coroutine is destroyed, so code run by its locals'
    // destructors cannot reach it through the chain.
    if (chain.root) std::exchange(chain.root, {}).destroy();
    chain.rootPromise = nullptr;
    chain.leaf = {};
}

int FrameLoop::RunningRoutines() const {
    return static_cast<int>(std::count_if(_routines.begin(), _routines.end(), [](const auto& chain) {
        return !chain->finished && !chain->stopped;
    }));
}

// The frame comparison keeps a routine that suspended during this frame from resuming before the
// next one. External waits skip it and depend on their condition alone; without one they are never
// due.
bool FrameLoop::IsDue(const Chain& chain) const {
    using Wait = Chain::Wait;
    switch (chain.wait) {
        case Wait::External:
            return chain.condition && chain.condition();
        case Wait::Time:
            return _frame > chain.suspendedOnFrame && _time >= chain.until;
        case Wait::Condition:
            return _frame > chain.suspendedOnFrame && chain.condition && chain.condition();
        case Wait::Frame:
        case Wait::None:
            return _frame > chain.suspendedOnFrame;
    }
    return false;
}

void FrameLoop::Resume(const std::shared_ptr<Chain>& chain) {
    // The one place a routine resumes: a stopped chain never does.
    if (chain->stopped || chain->finished) return;
    chain->wait = Chain::Wait::None;
    chain->condition = nullptr;
    chain->onAbandon = nullptr;
    chain->running = true;
    const std::coroutine_handle<> leaf = chain->leaf;
    Guard("routine", chain->host, [&] { leaf.resume(); });
    chain->running = false;
    if (chain->stopped) {
        Finish(*chain);
    } else if (chain->root.done()) {
        // An exception that escaped the routine was kept in its promise; it is rethrown inside
        // Guard() so that it meets the error boundary.
        if (chain->rootPromise && chain->rootPromise->exception) {
            const auto error = chain->rootPromise->exception;
            Guard("routine", chain->host, [&] { std::rethrow_exception(error); });
        }
        Finish(*chain);
    }
}

void FrameLoop::StepRoutines() {
    const std::size_t count = _routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The copy keeps the chain alive while its routine starts others and the vector
        // reallocates.
        const std::shared_ptr<Chain> chain = _routines[i];
        if (chain->finished || chain->stopped) continue;
        if (chain->hosted && !chain->host) {
            StopChain(*chain);
            continue;
        }
        bool due = false;
        if (!Guard("routine wait", chain->host, [&] { due = IsDue(*chain); })) {
            StopChain(*chain);
            continue;
        }
        if (due) Resume(chain);
    }
}

void FrameLoop::AddTween(QObject* owner, double duration, std::function<void(double)> apply,
                         TweenOptions options) {
    AssertMainThread();
    // Applied inside the call, without waiting for a frame; the completion runs even when apply
    // fails. Longer tweens need an owner, because StepTweens() ends one with a null owner before
    // applying anything.
    if (duration <= 0) {
        Guard("tween", owner, [&] { apply(1.0); });
        if (options.onComplete) Guard("tween completion", owner, [&] { options.onComplete(); });
        return;
    }
    Wake();
    _tweens.push_back(
        std::make_unique<Tween>(Tween{owner, _time, duration, std::move(apply), std::move(options)}));
}

int FrameLoop::RunningTweens() const {
    return static_cast<int>(
        std::count_if(_tweens.begin(), _tweens.end(), [](const auto& tween) { return !tween->finished; }));
}

void FrameLoop::StepTweens() {
    const std::size_t count = _tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Each tween has its own allocation, so this pointer stays valid when apply adds a tween
        // and the vector grows.
        Tween* tween = _tweens[i].get();
        if (tween->finished) continue;
        // An element destroyed this frame is still allocated until the frame ends; its tweens end now.
        const auto* element = qobject_cast<const Element*>(tween->owner.data());
        if (!tween->owner || (element && element->IsDestroyed())) {
            tween->finished = true;
            continue;
        }
        // A tween started at 2.0 with duration 0.5 has progress 0.2 at time 2.1, which OutQuad
        // eases to 0.36.
        const double progress = std::clamp((_time - tween->start) / tween->duration, 0.0, 1.0);
        const double eased = tween->options.easing.valueForProgress(progress);
        if (!Guard("tween", tween->owner, [&] { tween->apply(eased); })) {
            tween->finished = true;
            continue;
        }
        if (progress >= 1.0) {
            tween->finished = true;
            // Completion steps often start new tweens; take it out first.
            auto onComplete = std::move(tween->options.onComplete);
            if (onComplete) Guard("tween completion", tween->owner, [&] { onComplete(); });
        }
    }
}

void FrameLoop::Register(Behaviour* behaviour) {
    _behaviours.emplace_back(behaviour);
    Wake();
}

// Nulls the entry instead of erasing it: an erase during a walk would shift the next behaviour
// into this index and skip it.
void FrameLoop::Unregister(Behaviour* behaviour) {
    for (auto& entry : _behaviours) {
        if (entry == behaviour) entry = nullptr;
    }
}

void FrameLoop::DeferDelete(QObject* object) {
    _pendingDeletes.emplace_back(object);
    Wake();
}

void FrameLoop::RunAtEndOfFrame(std::function<void()> work) {
    _endOfFrame.push_back(std::move(work));
    Wake();
}

void FrameLoop::RunEndOfFrame() {
    // Work queued by this work waits for the next frame.
    auto work = std::exchange(_endOfFrame, {});
    for (auto& step : work) Guard("end of frame", nullptr, [&] { step(); });
}

// Destructors may queue further objects, so it repeats until the queue stays empty. An object
// already deleted, perhaps as the child of an earlier one, reads as null here.
void FrameLoop::FlushDeletes() {
    while (!_pendingDeletes.empty()) {
        auto pending = std::move(_pendingDeletes);
        _pendingDeletes.clear();
        for (auto& object : pending) delete object.data();
    }
}

void FrameLoop::Compact() {
    std::erase_if(_routines, [](const auto& chain) { return chain->finished && !chain->running; });
    std::erase_if(_tweens, [](const auto& tween) { return tween->finished; });
    std::erase_if(_behaviours, [](const auto& behaviour) { return behaviour.isNull(); });
}

// Timed waits do not count, since TimeToNextTimedWait() says how long to sleep for them. Condition
// waits do, because they are polled once a frame.
bool FrameLoop::NeedsFrame() const {
    if (!_pendingDeletes.empty() || !_endOfFrame.empty()) return true;
    if (std::any_of(_tweens.begin(), _tweens.end(), [](const auto& tween) { return !tween->finished; })) {
        return true;
    }
    for (const auto& chain : _routines) {
        if (chain->finished || chain->stopped) continue;
        switch (chain->wait) {
            case Chain::Wait::Time:
                break;
            case Chain::Wait::External:
                if (chain->condition && chain->condition()) return true;
                break;
            default:
                return true;
        }
    }
    return std::any_of(_behaviours.begin(), _behaviours.end(), [](const QPointer<Behaviour>& entry) {
        const Behaviour* behaviour = entry.data();
        return behaviour && behaviour->NeedsFrames();
    });
}

std::optional<double> FrameLoop::TimeToNextTimedWait() const {
    std::optional<double> next;
    for (const auto& chain : _routines) {
        if (chain->finished || chain->stopped || chain->wait != Chain::Wait::Time) continue;
        const double left = std::max(0.0, chain->until - _time);
        if (!next || left < *next) next = left;
    }
    return next;
}

// Moves only _time: the frame count and the fixed accumulator stay put, so an idle stretch brings
// no burst of fixed updates. Ignored during a step, which has already added its own delta.
void FrameLoop::AdvanceIdleTime(double seconds) {
    if (_stepping) return;
    _time += Clamp(seconds);
}

void FrameLoop::Wake() {
    if (_stepping || !_wakeHandler) return;
    Guard("wake", nullptr, [this] { _wakeHandler(); });
}

}  // namespace engine
