#include "engine/frameloop.h"

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/log.h"

#include <algorithm>

namespace engine {

struct RoutineHandle::Entry {
    Routine routine;
    QPointer<Behaviour> host;
    bool hosted = false;
    bool running = false;
    bool finished = false;
};

bool RoutineHandle::IsRunning() const {
    auto entry = _entry.lock();
    return entry && !entry->finished;
}

struct FrameLoop::Tween {
    QPointer<QObject> owner;
    double start;
    double duration;
    std::function<void(double)> apply;
    TweenOptions options;
    bool finished = false;
};

namespace {
FrameLoop*& CurrentLoop() {
    static FrameLoop* current = nullptr;
    return current;
}
}  // namespace

namespace detail {
quint64 CurrentFrame() {
    return FrameLoop::Current() ? FrameLoop::Current()->FrameCount() : 0;
}
double CurrentTime() {
    return FrameLoop::Current() ? FrameLoop::Current()->Time() : 0.0;
}

bool Advance(Routine::Handle handle) {
    auto& promise = handle.promise();
    if (promise.child) {
        if (!Advance(promise.child)) return false;
        promise.child = {};
        handle.resume();
        return handle.done();
    }
    if (promise.suspendedOnFrame >= CurrentFrame()) return false;
    if (promise.resumeWhen && !promise.resumeWhen()) return false;
    promise.resumeWhen = nullptr;
    handle.resume();
    return handle.done();
}
}  // namespace detail

FrameLoop::FrameLoop() : _previous(CurrentLoop()) {
    CurrentLoop() = this;
}

FrameLoop::~FrameLoop() {
    for (auto& entry : _routines) {
        entry->finished = true;
        entry->routine.Reset();
    }
    FlushDeletes();
    if (CurrentLoop() == this) CurrentLoop() = _previous;
}

FrameLoop* FrameLoop::Current() {
    return CurrentLoop();
}

void FrameLoop::Step(double deltaSeconds) {
    ++_frame;
    _deltaTime = deltaSeconds;
    _time += deltaSeconds;

    _fixedAccumulator += deltaSeconds;
    while (_fixedAccumulator >= FIXED_DELTA_TIME) {
        _fixedAccumulator -= FIXED_DELTA_TIME;
        for (std::size_t i = 0; i < _behaviours.size(); ++i) {
            Behaviour* behaviour = _behaviours[i];
            if (behaviour && behaviour->IsShown()) behaviour->FixedUpdate();
        }
    }

    for (std::size_t i = 0; i < _behaviours.size(); ++i) {
        Behaviour* behaviour = _behaviours[i];
        if (behaviour && behaviour->IsShown()) behaviour->RunUpdate();
    }
    StepRoutines();
    StepTweens();
    FlushDeletes();
    Compact();
}

RoutineHandle FrameLoop::Start(Routine routine, Behaviour* host) {
    auto entry = std::make_shared<RoutineHandle::Entry>();
    entry->routine = std::move(routine);
    entry->host = host;
    entry->hosted = host != nullptr;
    if (!entry->routine.Valid()) return {};
    _routines.push_back(entry);

    entry->running = true;
    auto handle = entry->routine.GetHandle();
    handle.promise().suspendedOnFrame = _frame;
    handle.resume();
    entry->running = false;
    if (entry->finished || handle.done()) {
        if (!entry->finished && handle.promise().exception) {
            Log::Error(QStringLiteral("A routine ended with an exception"));
        }
        entry->finished = true;
        entry->routine.Reset();
    }
    return RoutineHandle(entry);
}

void FrameLoop::Stop(const RoutineHandle& handle) {
    auto entry = handle._entry.lock();
    if (!entry || entry->finished) return;
    entry->finished = true;
    // A routine that stops itself is destroyed once it has suspended.
    if (!entry->running) entry->routine.Reset();
}

void FrameLoop::StopAll(const Behaviour* host) {
    for (auto& entry : _routines) {
        if (entry->hosted && (entry->host == host || !entry->host)) Stop(RoutineHandle(entry));
    }
}

int FrameLoop::RunningRoutines() const {
    return static_cast<int>(std::count_if(_routines.begin(), _routines.end(),
                                          [](const auto& entry) { return !entry->finished; }));
}

void FrameLoop::StepRoutines() {
    const std::size_t count = _routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto entry = _routines[i];
        if (entry->finished) continue;
        if (entry->hosted && !entry->host) {
            Stop(RoutineHandle(entry));
            continue;
        }
        entry->running = true;
        bool done = false;
        try {
            done = detail::Advance(entry->routine.GetHandle());
        } catch (...) {
            done = true;
        }
        entry->running = false;
        if (done && !entry->finished && entry->routine.GetHandle().promise().exception) {
            Log::Error(QStringLiteral("A routine ended with an exception"));
        }
        if (done || entry->finished) {
            entry->finished = true;
            entry->routine.Reset();
        }
    }
}

void FrameLoop::AddTween(QObject* owner, double duration, std::function<void(double)> apply,
                         TweenOptions options) {
    if (duration <= 0) {
        apply(1.0);
        if (options.onComplete) options.onComplete();
        return;
    }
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
        Tween* tween = _tweens[i].get();
        if (tween->finished) continue;
        // An element destroyed this frame is still allocated until the frame ends; its tweens end now.
        const auto* element = qobject_cast<const Element*>(tween->owner.data());
        if (!tween->owner || (element && element->IsDestroyed())) {
            tween->finished = true;
            continue;
        }
        const double progress = std::clamp((_time - tween->start) / tween->duration, 0.0, 1.0);
        tween->apply(tween->options.easing.valueForProgress(progress));
        if (progress >= 1.0) {
            tween->finished = true;
            // Completion steps often start new tweens; take it out first.
            auto onComplete = std::move(tween->options.onComplete);
            if (onComplete) onComplete();
        }
    }
}

void FrameLoop::Register(Behaviour* behaviour) {
    _behaviours.emplace_back(behaviour);
}

void FrameLoop::Unregister(Behaviour* behaviour) {
    for (auto& entry : _behaviours) {
        if (entry == behaviour) entry = nullptr;
    }
}

void FrameLoop::DeferDelete(QObject* object) {
    _pendingDeletes.emplace_back(object);
}

void FrameLoop::FlushDeletes() {
    while (!_pendingDeletes.empty()) {
        auto pending = std::move(_pendingDeletes);
        _pendingDeletes.clear();
        for (auto& object : pending) delete object.data();
    }
}

void FrameLoop::Compact() {
    std::erase_if(_routines, [](const auto& entry) { return entry->finished && !entry->running; });
    std::erase_if(_tweens, [](const auto& tween) { return tween->finished; });
    std::erase_if(_behaviours, [](const auto& behaviour) { return behaviour.isNull(); });
}

}  // namespace engine
