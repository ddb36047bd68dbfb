#pragma once

// moc cannot parse the coroutine and concept headers; it needs nothing from here.
#ifndef Q_MOC_RUN

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Behaviour;
class FrameLoop;

namespace detail {

// What the frame loop needs of itself here (frameloop.cpp).
quint64 LoopFrame(const FrameLoop* loop);
double LoopTime(const FrameLoop* loop);
void WakeLoop(FrameLoop* loop);

// One started routine and every routine it awaits, down to the innermost one: they share one stop
// state, so that stopping the chain reaches all of them, and the frame loop checks it before every
// resume. The loop owns the root frame; each routine owns the frame of the routine it awaits.
struct PromiseBase;

struct RoutineChain {
    enum class Wait { None, Frame, Time, Condition, External };

    FrameLoop* loop = nullptr;
    std::coroutine_handle<> root;
    PromiseBase* rootPromise = nullptr;
    // The innermost suspended routine: the one to resume.
    std::coroutine_handle<> leaf;
    QPointer<Behaviour> host;
    bool hosted = false;

    Wait wait = Wait::None;
    quint64 suspendedOnFrame = 0;
    double until = 0;
    std::function<bool()> condition;
    // Aborts what the leaf waits for (a reply, a signal connection) when the chain is abandoned.
    std::function<void()> onAbandon;

    bool running = false;
    bool stopped = false;
    bool finished = false;

    void Suspend(std::coroutine_handle<> handle, Wait kind) {
        leaf = handle;
        wait = kind;
        suspendedOnFrame = LoopFrame(loop);
    }
    void Abandon() {
        condition = nullptr;
        if (auto abort = std::exchange(onAbandon, nullptr)) abort();
    }
};

struct PromiseBase {
    std::shared_ptr<RoutineChain> chain;
    // The routine awaiting this one.
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;

    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> handle) noexcept {
            PromiseBase& promise = handle.promise();
            // A stopped chain resumes nothing: the parent is abandoned with its child.
            if (promise.continuation && promise.chain && !promise.chain->stopped) {
                promise.chain->leaf = promise.continuation;
                return promise.continuation;
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { exception = std::current_exception(); }
};

template <typename Promise>
RoutineChain& ChainOf(std::coroutine_handle<Promise> handle) {
    static_assert(std::is_base_of_v<PromiseBase, Promise>, "awaited outside a routine");
    Q_ASSERT_X(handle.promise().chain, "engine", "a routine must be started before it awaits");
    return *handle.promise().chain;
}

template <typename T>
struct ValuePromise : PromiseBase {
    std::optional<T> value;
    template <typename U>
    void return_value(U&& result) {
        value.emplace(std::forward<U>(result));
    }
};

struct VoidPromise : PromiseBase {
    void return_void() {}
};

template <typename T>
struct RoutineAwaiter;

}  // namespace detail

// A resumable step function (C++20 coroutine). Started on a host behaviour it runs synchronously up to
// its first suspension, then resumes at most once per frame until it ends. Awaiting another routine
// starts it at once and yields its result (or rethrows its exception). Stopping the routine, or
// destroying or hiding its host, abandons the whole chain: every frame is destroyed, what it waited for
// is aborted, and none of its code runs again.
//
//   Routine<> Fade() { co_await WaitSeconds(0.5); int n = co_await Count(); ... }
//   Routine<int> Count() { co_await NextFrame(); co_return 3; }
//
// GCC 12 destroys a temporary with a destructor twice when it is made inside a co_await operand (a
// lambda or a string passed to the awaited call): name the awaited routine or request first,
//   auto load = scenes.Load(name);  Scene* scene = co_await std::move(load);
template <typename T = void>
class [[nodiscard]] Routine {
public:
    struct promise_type
        : std::conditional_t<std::is_void_v<T>, detail::VoidPromise, detail::ValuePromise<T>> {
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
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

    // Starts the routine at once; the awaiting routine goes on with its result when it has ended.
    auto operator co_await() && noexcept;

private:
    friend class FrameLoop;
    template <typename>
    friend struct detail::RoutineAwaiter;
    explicit Routine(Handle handle) : _handle(handle) {}
    void Reset() {
        if (_handle) std::exchange(_handle, {}).destroy();
    }
    Handle Release() { return std::exchange(_handle, {}); }

    Handle _handle;
};

namespace detail {

template <typename T>
struct RoutineAwaiter {
    Routine<T> child;

    bool await_ready() const noexcept { return !child.Valid(); }
    template <typename Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> parent) noexcept {
        RoutineChain& chain = ChainOf(parent);
        auto& promise = child._handle.promise();
        promise.chain = parent.promise().chain;
        promise.continuation = parent;
        if (chain.stopped) return std::noop_coroutine();
        chain.leaf = child._handle;
        chain.wait = RoutineChain::Wait::None;
        return child._handle;
    }
    T await_resume() {
        if (!child.Valid()) {
            if constexpr (std::is_void_v<T>) {
                return;
            } else {
                throw std::logic_error("awaited an empty routine for its value");
            }
        }
        auto& promise = child._handle.promise();
        if (promise.exception) std::rethrow_exception(promise.exception);
        if constexpr (!std::is_void_v<T>) return std::move(*promise.value);
    }
};

struct FrameAwaiter {
    RoutineChain::Wait kind;
    double seconds = 0;
    std::function<bool()> condition;

    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> handle) noexcept {
        RoutineChain& chain = ChainOf(handle);
        chain.Suspend(handle, kind);
        chain.until = LoopTime(chain.loop) + seconds;
        chain.condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};

// The shared state of one external completion: the awaiting routine, its result once there, and how
// to abort what produces it.
template <typename T>
struct Completion {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
    std::weak_ptr<RoutineChain> waiter;
    std::function<void()> abort;
    // Signal connections made for the wait; they end with it.
    std::vector<QMetaObject::Connection> connections;
    bool abandoned = false;

    ~Completion() { Disconnect(); }
    void Complete(Value result) {
        if (abandoned || value) return;
        value.emplace(std::move(result));
        Disconnect();
        abort = nullptr;
        if (auto chain = waiter.lock()) WakeLoop(chain->loop);
    }
    void Abandon() {
        if (abandoned || value) return;
        abandoned = true;
        Disconnect();
        if (auto stop = std::exchange(abort, nullptr)) stop();
    }
    void Disconnect() {
        for (auto& connection : std::exchange(connections, {})) QObject::disconnect(connection);
    }
};

}  // namespace detail

// Handed to the code that finishes what a routine waits for (see WaitFor). Copyable. Once the routine
// is gone or abandoned, completing does nothing, so a late callback cannot reach freed code.
template <typename T>
class Completer {
public:
    explicit Completer(std::shared_ptr<detail::Completion<T>> state) : _state(std::move(state)) {}

    template <typename... Value>
    void operator()(Value&&... value) const {
        if constexpr (std::is_void_v<T>) {
            static_assert(sizeof...(Value) == 0);
            _state->Complete(true);
        } else {
            _state->Complete(T(std::forward<Value>(value)...));
        }
    }
    // True once the waiting routine was stopped or destroyed: stop working for it.
    bool IsAbandoned() const { return _state->abandoned; }
    // Runs `abort` if the routine is abandoned before completion (to cancel a network reply, say).
    void OnAbandon(std::function<void()> abort) const {
        if (_state->abandoned) {
            abort();
        } else if (!_state->value) {
            _state->abort = std::move(abort);
        }
    }
    // The connection ends when the wait ends, however it ends.
    void Track(QMetaObject::Connection connection) const {
        if (_state->abandoned || _state->value) {
            QObject::disconnect(connection);
        } else {
            _state->connections.push_back(std::move(connection));
        }
    }

private:
    std::shared_ptr<detail::Completion<T>> _state;
};

namespace detail {

template <typename T>
struct CompletionAwaiter {
    std::function<void(Completer<T>)> start;
    std::shared_ptr<Completion<T>> state = std::make_shared<Completion<T>>();

    CompletionAwaiter(std::function<void(Completer<T>)> begin) : start(std::move(begin)) {}
    CompletionAwaiter(CompletionAwaiter&&) noexcept = default;
    ~CompletionAwaiter() {
        if (state) state->Abandon();
    }

    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    bool await_suspend(std::coroutine_handle<Promise> handle) {
        RoutineChain& chain = ChainOf(handle);
        if (chain.stopped) return true;
        state->waiter = handle.promise().chain;
        start(Completer<T>(state));
        // Answered at once (a test double, a cached value): go on without waiting for a frame.
        if (state->value) return false;
        if (chain.stopped) return true;
        chain.Suspend(handle, RoutineChain::Wait::External);
        chain.condition = [completion = state.get()] { return completion->value.has_value(); };
        chain.onAbandon = [completion = state] { completion->Abandon(); };
        return true;
    }
    auto await_resume() {
        if constexpr (std::is_void_v<T>) {
            return;
        } else {
            return std::move(*state->value);
        }
    }
};

template <typename... Args>
struct SignalValue {
    using Type = std::optional<std::tuple<std::decay_t<Args>...>>;
    template <typename... A>
    static Type Make(A&&... args) {
        return std::make_tuple(std::forward<A>(args)...);
    }
};
template <typename Arg>
struct SignalValue<Arg> {
    using Type = std::optional<std::decay_t<Arg>>;
    template <typename A>
    static Type Make(A&& arg) {
        return std::forward<A>(arg);
    }
};
template <>
struct SignalValue<> {
    using Type = bool;
    static Type Make() { return true; }
};

}  // namespace detail

template <typename T>
auto Routine<T>::operator co_await() && noexcept {
    return detail::RoutineAwaiter<T>{std::move(*this)};
}

// Resume on the next frame.
inline detail::FrameAwaiter NextFrame() {
    return {detail::RoutineChain::Wait::Frame};
}

// Resume on the first later frame at which at least `seconds` of frame time have passed.
inline detail::FrameAwaiter WaitSeconds(double seconds) {
    return {detail::RoutineChain::Wait::Time, seconds};
}

// Resume on the first later frame at which `condition` holds.
inline detail::FrameAwaiter WaitUntil(std::function<bool()> condition) {
    return {detail::RoutineChain::Wait::Condition, 0, std::move(condition)};
}

// Waits for a completion callback: `start` begins the work and calls its Completer when done. The
// routine resumes on the next frame (or at once when `start` completed synchronously) with the value.
//
//   auto playlist = co_await WaitFor<PlaylistPtr>([&](Completer<PlaylistPtr> done) {
//       service.GetPlaylist(id, done);
//   });
template <typename T, typename Start>
detail::CompletionAwaiter<T> WaitFor(Start&& start) {
    // Made here rather than at the call: see the note on co_await operands above.
    return detail::CompletionAwaiter<T>(std::function<void(Completer<T>)>(std::forward<Start>(start)));
}

// Waits for `sender` to emit `signal`. Yields the signal's argument (a tuple for several) in an optional
// that is empty when the sender was destroyed first; for a signal without arguments, whether it came.
template <typename Sender, typename... Args>
auto WaitForSignal(Sender* sender, void (Sender::*signal)(Args...)) {
    using Value = typename detail::SignalValue<Args...>::Type;
    QPointer<Sender> guarded(sender);
    return WaitFor<Value>([guarded, signal](Completer<Value> done) {
        if (!guarded) {
            done(Value{});
            return;
        }
        done.Track(QObject::connect(guarded.data(), signal, [done](Args... args) {
            done(detail::SignalValue<Args...>::Make(args...));
        }));
        done.Track(QObject::connect(guarded.data(), &QObject::destroyed, [done] { done(Value{}); }));
    });
}

// A routine that runs `routine` and drops its result.
template <typename T>
Routine<> DiscardResult(Routine<T> routine) {
    co_await std::move(routine);
}

// Refers to a started routine. It does not own it: the frame loop does.
class RoutineHandle {
public:
    RoutineHandle() = default;
    // True while the routine has neither ended nor been stopped.
    bool IsRunning() const {
        auto chain = _chain.lock();
        return chain && !chain->finished && !chain->stopped;
    }
    explicit operator bool() const { return IsRunning(); }

private:
    friend class FrameLoop;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineChain> chain) : _chain(std::move(chain)) {}
    std::weak_ptr<detail::RoutineChain> _chain;
};

}  // namespace engine

#endif  // Q_MOC_RUN
