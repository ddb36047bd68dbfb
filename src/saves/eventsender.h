#pragma once

#include "platform/analyticsservice.h"

#include <QString>

#include <functional>

namespace Saves {

// Where the stores send their analytics events: the app plugs in the analytics sender here, tests a
// recorder. Left empty, events go nowhere.
using EventSender = std::function<void(const QString& name, const platform::AnalyticsParameters& parameters)>;

}  // namespace Saves
