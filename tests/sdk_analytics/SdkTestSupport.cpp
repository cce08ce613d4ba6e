/*
 * Makes the settings for both ways of running the SDK and reads queued event bodies straight from
 * the SQLite file, independent of the SDK's own connection.
 */
#include "tests/sdk_analytics/SdkTestSupport.h"

#include <sqlite3.h>

namespace rh::sdk::testing {

AnalyticsSettings InProcessSettings() { return AnalyticsSettings{}; }

AnalyticsSettings CollectorSettings(const std::string& url, const std::string& key) {
    AnalyticsSettings settings;
    settings.collectorUrl = url;
    settings.secretKey = key;
    settings.batchInterval = 0.02;
    settings.retryInitial = 0.02;
    settings.retryMax = 0.1;
    settings.timeout = 1.0;
    return settings;
}

std::vector<std::string> QueuedBodies(const std::filesystem::path& dataDir) {
    std::vector<std::string> bodies;
    sqlite3* db = nullptr;
    // Opening read-only never creates the file, so a folder without a queue gives an empty list.
    if (sqlite3_open_v2((dataDir / "analytics.sqlite").string().c_str(), &db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT body FROM events ORDER BY seq", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            bodies.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
    }
    // SQLite usually hands out a handle even when opening fails, so it is closed on both paths.
    sqlite3_close(db);
    return bodies;
}

}  // namespace rh::sdk::testing
