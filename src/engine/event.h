#pragma once

#include <QPointer>

#include <algorithm>
#include <functional>
#include <vector>

namespace engine {

// Multicast callbacks. Handlers added during a Raise wait for the next one; handlers removed during a
// Raise are not called any more, even later in the same Raise (their owner may be gone by then).
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = quint64;

    Id Subscribe(Handler handler) { return Add(std::move(handler), nullptr, false); }
    // The handler is dropped when `owner` is destroyed.
    Id Subscribe(const QObject* owner, Handler handler) { return Add(std::move(handler), owner, true); }

    void Unsubscribe(Id id) {
        for (auto& entry : _handlers) {
            if (entry.id == id) entry.removed = true;
        }
        Compact();
    }

    void Raise(Args... args) {
        ++_raising;
        const std::size_t count = _handlers.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Copy: a handler may subscribe (reallocating the list) while it runs.
            auto entry = _handlers[i];
            if (entry.removed) continue;
            if (entry.guarded && !entry.owner) continue;
            entry.handler(args...);
        }
        --_raising;
        Compact();
    }

    int Count() const {
        return static_cast<int>(std::count_if(_handlers.begin(), _handlers.end(), [](const Entry& e) {
            return !e.removed && (!e.guarded || e.owner);
        }));
    }

private:
    struct Entry {
        Id id;
        Handler handler;
        QPointer<const QObject> owner;
        bool guarded;
        bool removed;
    };

    Id Add(Handler handler, const QObject* owner, bool guarded) {
        const Id id = ++_nextId;
        _handlers.push_back(Entry{id, std::move(handler), owner, guarded, false});
        return id;
    }

    void Compact() {
        if (_raising > 0) return;
        std::erase_if(_handlers, [](const Entry& e) { return e.removed || (e.guarded && !e.owner); });
    }

    std::vector<Entry> _handlers;
    Id _nextId = 0;
    int _raising = 0;
};

}  // namespace engine
