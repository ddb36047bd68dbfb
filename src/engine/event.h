#pragma once

#include "engine/errorboundary.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
// The handlers of one event, shared with its subscriptions so that either may go first.
class HandlerList {
public:
    virtual ~HandlerList() = default;
    virtual void Remove(quint64 id) = 0;
};
}  // namespace detail

// Owns one subscription: it ends when this object goes (or on Reset). Move-only. Safe when the event
// or the signal's sender has gone first.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept
        : _list(std::exchange(other._list, {})),
          _id(std::exchange(other._id, 0)),
          _connection(std::exchange(other._connection, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _list = std::exchange(other._list, {});
            _id = std::exchange(other._id, 0);
            _connection = std::exchange(other._connection, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    bool IsActive() const { return !_list.expired() || static_cast<bool>(_connection); }

    void Reset() {
        if (auto list = std::exchange(_list, {}).lock()) list->Remove(_id);
        if (_connection) QObject::disconnect(std::exchange(_connection, {}));
    }

private:
    template <typename...>
    friend class Event;
    template <typename, typename...>
    friend class SignalEvent;
    Subscription(std::weak_ptr<detail::HandlerList> list, quint64 id) : _list(std::move(list)), _id(id) {}
    explicit Subscription(QMetaObject::Connection connection) : _connection(std::move(connection)) {}

    std::weak_ptr<detail::HandlerList> _list;
    quint64 _id = 0;
    QMetaObject::Connection _connection;
};

// Multicast callbacks (a click, the ui refresh). Every subscription has an owner: the returned
// Subscription, or a QObject context whose destruction ends it. Handlers added during a Raise wait for
// the next one; handlers removed during a Raise are not called any more, even later in the same Raise
// (their owner may be gone by then). A handler that throws is reported by the error boundary and the
// others still run.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Subscription Subscribe(Handler handler) {
        const quint64 id = _state->Add(std::move(handler), nullptr, false);
        return Subscription(_state, id);
    }
    // The handler is dropped when `context` is destroyed.
    void Subscribe(const QObject* context, Handler handler) {
        Q_ASSERT(context);
        _state->Add(std::move(handler), context, true);
    }

    void Raise(Args... args) {
        AssertMainThread();
        // Held for the raise: a handler may destroy the event's owner.
        const std::shared_ptr<State> state = _state;
        ++state->raising;
        const std::size_t count = state->entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            Entry* entry = state->entries[i].get();
            if (!entry->Live()) continue;
            Guard("event handler", nullptr, [&] { entry->handler(args...); });
        }
        --state->raising;
        state->Compact();
    }

    int Count() const {
        return static_cast<int>(std::count_if(_state->entries.begin(), _state->entries.end(),
                                              [](const auto& entry) { return entry->Live(); }));
    }

private:
    struct Entry {
        quint64 id = 0;
        Handler handler;
        QPointer<const QObject> context;
        bool hasContext = false;
        bool removed = false;
        bool Live() const { return !removed && (!hasContext || context); }
    };

    struct State final : detail::HandlerList {
        // Entries stay where they are while a raise walks them; they are freed once no raise runs.
        std::vector<std::unique_ptr<Entry>> entries;
        quint64 nextId = 0;
        int raising = 0;

        quint64 Add(Handler handler, const QObject* context, bool hasContext) {
            const quint64 id = ++nextId;
            entries.push_back(std::make_unique<Entry>(Entry{id, std::move(handler), context, hasContext}));
            return id;
        }
        void Remove(quint64 id) override {
            for (auto& entry : entries) {
                if (entry->id == id) entry->removed = true;
            }
            Compact();
        }
        void Compact() {
            if (raising > 0) return;
            std::erase_if(entries, [](const auto& entry) { return !entry->Live(); });
        }
    };

    std::shared_ptr<State> _state = std::make_shared<State>();
};

// The C++ listeners of a property's Qt change signal: the same notification that QML binds to, so a
// property has one change channel. Listeners run behind the error boundary.
template <typename Sender, typename... Args>
class SignalEvent {
public:
    using Signal = void (Sender::*)(Args...);
    using Handler = std::function<void(Args...)>;

    SignalEvent(Sender* sender, Signal signal) : _sender(sender), _signal(signal) {}
    SignalEvent(const SignalEvent&) = delete;
    SignalEvent& operator=(const SignalEvent&) = delete;

    Subscription Subscribe(Handler handler) { return Subscription(Connect(_sender, std::move(handler))); }
    // The handler is dropped when `context` is destroyed.
    void Subscribe(const QObject* context, Handler handler) { Connect(context, std::move(handler)); }

    bool IsSilent() const { return _muted; }
    // Runs `change` without telling the listeners (QML still redraws).
    template <typename Change>
    void Silently(Change&& change) {
        const bool wasMuted = std::exchange(_muted, true);
        std::forward<Change>(change)();
        _muted = wasMuted;
    }

private:
    QMetaObject::Connection Connect(const QObject* context, Handler handler) {
        // The flag lives in the sender, whose connections end with it.
        const bool* muted = &_muted;
        return QObject::connect(_sender, _signal, context,
                                [muted, handler = std::move(handler)](Args... args) {
                                    if (*muted) return;
                                    Guard("change listener", nullptr, [&] { handler(args...); });
                                });
    }

    Sender* _sender;
    Signal _signal;
    bool _muted = false;
};

}  // namespace engine
