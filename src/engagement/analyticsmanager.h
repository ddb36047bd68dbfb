#pragma once

#include "platform/analyticsservice.h"
#include "saves/eventsender.h"

#include <QString>

namespace Saves {
class PlayerSave;
}

// The one way every part of the app sends a usage event: adds the player's game counters and hands the
// event to the analytics service. The app owns one, next to the stores; screens reach it through their
// context and the stores get Sender() as their event sender.
class AnalyticsManager {
public:
    AnalyticsManager() = default;
    AnalyticsManager(const AnalyticsManager&) = delete;
    AnalyticsManager& operator=(const AnalyticsManager&) = delete;

    // The player store whose counters every event carries, and the service the events go to. Both must
    // outlive this object, or be disconnected first (Connect(nullptr, nullptr)).
    void Connect(Saves::PlayerSave* player, platform::AnalyticsService* service);

    // Reads the player (which runs the player's day check), adds "gamesStarted" and "gamesFinished", records
    // the event and flushes. The opt-out is the service's concern. Without a connection, does nothing.
    void SendEvent(const QString& name, platform::AnalyticsParameters parameters = {}) const;

    // Tells the service to collect nothing from now on; a platform::ConsentCheckError it throws (the opt-out
    // could not be made to last) goes to the caller. Without a connection, does nothing.
    void OptOut() const;

    // SendEvent as a store's event sender; valid while this object lives.
    Saves::EventSender Sender() {
        return [this](const QString& name, const platform::AnalyticsParameters& parameters) {
            SendEvent(name, parameters);
        };
    }

private:
    Saves::PlayerSave* _player = nullptr;
    platform::AnalyticsService* _service = nullptr;
};
