#pragma once

#include "platform/analyticsservice.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace mocks {

// Stands in for the analytics service: keeps every event handed to it, in order.
class RecordingAnalyticsService : public platform::AnalyticsService {
public:
    struct Event {
        QString name;
        platform::AnalyticsParameters parameters;
    };

    void RecordEvent(const QString& name, const platform::AnalyticsParameters& parameters) override {
        if (onEvent) onEvent(name);
        events.push_back({name, parameters});
    }
    void Flush() override { ++flushes; }
    void OptOut() override {
        if (onOptOut) onOptOut();
        optedOut = true;
    }
    bool IsOptedOut() const override { return optedOut; }

    QStringList Names() const {
        QStringList names;
        for (const auto& event : events) names.append(event.name);
        return names;
    }

    std::vector<Event> events;
    // Called with each event's name as it arrives, for a test to act at that moment.
    std::function<void(const QString& name)> onEvent;
    // Called as an opt-out is asked for; what it throws, the opt-out throws.
    std::function<void()> onOptOut;
    int flushes = 0;
    bool optedOut = false;
};

}  // namespace mocks
