#pragma once

// moc cannot parse the coroutine and concept headers; it needs nothing from here.
#ifndef Q_MOC_RUN

#include <QtGlobal>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Behaviour;
class FrameLoop;

// A resumable step function (C++20 coroutine). Started on a host behaviour it runs synchronously up to
// its first suspension, then resumes at most once per frame until it ends. Stopping it, or destroying
// its host, abandons it: its frame is destroyed and none of its code runs again.
//
//   Routine Fade() { co_await WaitSeconds(0.5); ...; co_await OtherRoutine(); }
class [[nodiscard]] Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }

        // What the suspended routine waits for. `resumeWhen` empty means "the next frame".
        std::function<bool()> resumeWhen;
        quint64 suspendedOnFrame = 0;
        // An awaited routine, resumed in place of this one until it ends.
        std::coroutine_handle<promise_type> child;
        std::exception_ptr exception;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_handle); }
    bool Done() const { return !_handle || _handle.done(); }
    Handle GetHandle() const { return _handle; }
    void Reset() {
        if (_handle) std::exchange(_handle, {}).destroy();
    }

    // Awaiting another routine starts it at once; the caller continues when it has ended.
    auto operator co_await() && noexcept;

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    Handle _handle;
};

namespace detail {
quint64 CurrentFrame();
double CurrentTime();

struct SuspendUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().resumeWhen = std::move(condition);
        h.promise().suspendedOnFrame = CurrentFrame();
    }
    void await_resume() const noexcept {}
};

// Runs a routine (and the routines it awaits) one step if what it waits for has come.
// Returns true when the routine has ended.
bool Advance(Routine::Handle handle);
}  // namespace detail

// Resume on the next frame.
inline detail::SuspendUntil NextFrame() {
    return {nullptr};
}

// Resume on the first frame at which at least `seconds` of frame time have passed.
inline detail::SuspendUntil WaitSeconds(double seconds) {
    const double until = detail::CurrentTime() + seconds;
    return {[until] { return detail::CurrentTime() >= until; }};
}

// Resume on the first later frame at which `condition` holds.
inline detail::SuspendUntil WaitUntil(std::function<bool()> condition) {
    return {std::move(condition)};
}

inline auto Routine::operator co_await() && noexcept {
    struct Awaiter {
        Routine child;
        bool await_ready() noexcept {
            if (!child.Valid()) return true;
            child._handle.resume();
            return child.Done();
        }
        void await_suspend(Handle parent) noexcept { parent.promise().child = child._handle; }
        void await_resume() {
            if (child.Valid() && child._handle.promise().exception) {
                std::rethrow_exception(child._handle.promise().exception);
            }
        }
    };
    return Awaiter{std::move(*this)};
}

// Refers to a started routine. It does not own it: the frame loop does.
class RoutineHandle {
public:
    RoutineHandle() = default;
    // True while the routine has neither ended nor been stopped.
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

private:
    friend class FrameLoop;
    struct Entry;
    explicit RoutineHandle(std::weak_ptr<Entry> entry) : _entry(std::move(entry)) {}
    std::weak_ptr<Entry> _entry;
};

}  // namespace engine

#endif  // Q_MOC_RUN
