#pragma once
// The game's funnel as the collector saw it: per level how often it was started, completed, failed and
// restarted (from the level events "Level" or "Scene" and their "Status"), the ads shown per kind,
// location and provider (ad events, and the app-open custom events), and the counts of all other
// custom events.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/collector/CollectorStore.h"

namespace rh::collector {

struct FunnelReport {
    struct Level {
        std::string family;  // "Level" or "Scene"
        std::string mode;    // empty for the one-argument events
        std::string number;
        std::int64_t started = 0, completed = 0, failed = 0, restarted = 0;
    };
    struct Ads {
        std::string kind;  // "interstitial", "reward" or "open app"
        std::string location;
        std::string provider;
        std::int64_t shown = 0;
    };
    struct Other {
        std::string name;
        std::int64_t count = 0;
    };

    std::int64_t events = 0, players = 0, sessions = 0;
    std::vector<Level> levels;       // by family, mode, then level number
    std::vector<Ads> ads;            // by kind, location, provider
    std::vector<Other> others;       // most frequent first
    std::vector<SessionSpan> spans;  // one per session, for the ad pacing

    // Reads a collector database (an SQLite file or a PostgreSQL URI); false with error when it cannot.
    static bool Build(const std::string& target, FunnelReport& report, std::string& error);
    static FunnelReport FromSummary(const StoreSummary& summary);
    std::string Text() const;
};

}  // namespace rh::collector
