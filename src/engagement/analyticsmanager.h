#pragma once

#include "platform/analyticsservice.h"

#include <QString>

namespace Saves {
class PlayerSave;
}

// The one way every part of the app sends a usage event: adds the player's game counters and hands the
// event to the analytics service. Stores get SendEvent as their event sender.
class AnalyticsManager {
public:
    // The player store whose counters every event carries, and the service the events go to. Both must
    // outlive their use here; pass null to disconnect (events are then dropped).
    static void Configure(Saves::PlayerSave* player, platform::AnalyticsService* service);

    // Reads the player (which runs the player's day check), adds "gamesStarted" and "gamesFinished", records
    // the event and flushes. The opt-out is the service's concern.
    static void SendEvent(const QString& name, platform::AnalyticsParameters parameters = {});
};
