#pragma once
// The operator's page: the funnel, the levels' start, completion and failure rates, the ad pacing
// (full-screen ads per minute of each session) and the remote switches, as one self-contained HTML file
// whose charts are drawn by its own script from the figures embedded in it (no network, no libraries).
#include <map>
#include <string>

#include "tools/collector/FunnelReport.h"

namespace rh::collector {

// Full-screen ads per minute over the sessions long enough to measure (at least a minute of events).
struct AdPacing {
    std::int64_t sessions = 0;  // sessions measured
    std::int64_t tooShort = 0;  // sessions with less than a minute between their first and last event
    double median = 0, mean = 0, p90 = 0;
    std::vector<std::int64_t> histogram;  // sessions per 0.5 ads/min step, the last one open-ended
};
AdPacing MeasureAdPacing(const std::vector<SessionSpan>& spans);

// switches: the remote configuration as served (key to text); configNote says where it came from.
std::string HtmlReport(const FunnelReport& report, const std::map<std::string, std::string>& switches,
                       const std::string& configNote);

}  // namespace rh::collector
