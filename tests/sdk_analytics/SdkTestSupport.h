#pragma once
// Small helpers shared by the SDK's tests: settings for fast loopback runs and a look into the queue.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdk/analytics/AnalyticsSettings.h"

namespace rh::sdk::testing {

// In-process service (no collector address).
AnalyticsSettings InProcessSettings();
// A collector on loopback, with waits short enough for tests.
AnalyticsSettings CollectorSettings(const std::string& url, const std::string& key);

// The bodies of the events in a data folder's queue, oldest first, read with a connection of its own.
std::vector<std::string> QueuedBodies(const std::filesystem::path& dataDir);

}  // namespace rh::sdk::testing
