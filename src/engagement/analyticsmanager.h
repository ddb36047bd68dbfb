#pragma once

#include "platform/analyticsservice.h"

#include <QString>

#include <cstdint>

namespace Saves {
class PlayerSave;
}

// The one way every part of the app sends a usage event: adds the player's game counters and hands the
// event to the analytics service. Stores get SendEvent as their event sender.
class AnalyticsManager {
public:
    // Keeps a player and a service connected while it lives; events are dropped again once it is gone.
    // Its owner must let it go before the player or the service.
    class Connection {
    public:
        Connection(Connection&& other) noexcept;
        Connection& operator=(Connection&& other) noexcept;
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        ~Connection();

    private:
        friend class AnalyticsManager;
        explicit Connection(std::uint64_t id) : _id(id) {}
        void Release();

        // 0 once moved from; a connection that was replaced keeps an id that is no longer current.
        std::uint64_t _id;
    };

    // The player store whose counters every event carries, and the service the events go to. Replaces any
    // earlier connection.
    [[nodiscard]] static Connection Connect(Saves::PlayerSave& player, platform::AnalyticsService& service);

    // Reads the player (which runs the player's day check), adds "gamesStarted" and "gamesFinished", records
    // the event and flushes. The opt-out is the service's concern. Without a connection, does nothing.
    static void SendEvent(const QString& name, platform::AnalyticsParameters parameters = {});
};
