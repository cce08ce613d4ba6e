/*
 * Judges the next full-screen ad against the times of the earlier ones, kept in shows_. HoldBack
 * only reads, so whoever shows the ad must call Shown afterwards, with times that never go back,
 * because the gap and window sums rely on ascending order.
 */
#include "ads/AdPacing.h"

#include <algorithm>
#include <cstdio>

namespace ads {

namespace {

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

}  // namespace

std::optional<std::string> AdPacing::HoldBack(const AdPacingValues& levers, FullScreenKind kind,
                                              double sessionSeconds, double installSeconds) const {
    if (levers.adGraceSeconds > 0.0 && installSeconds < levers.adGraceSeconds)
        return "grace: " + Seconds(installSeconds) + " since the first launch of " +
               Seconds(levers.adGraceSeconds);
    // A negative cap means no cap, while 0 holds back every ad.
    if (levers.adMaxPerSession >= 0 && ShownThisSession() >= levers.adMaxPerSession)
        return "session cap: " + std::to_string(ShownThisSession()) + " of " +
               std::to_string(levers.adMaxPerSession) + " shown";
    if (shows_.empty()) return std::nullopt;
    const double since = sessionSeconds - shows_.back();
    // With a 30 s gap and the last show at 100, 129.9 is held back and 130 passes this test.
    if (since < levers.adMinGapSeconds)
        return "least gap: " + Seconds(since) + " since the last of " + Seconds(levers.adMinGapSeconds);
    if (kind == FullScreenKind::AppOpen && since < levers.appOpenGapSeconds)
        return "app-open gap: " + Seconds(since) + " since the last of " + Seconds(levers.appOpenGapSeconds);
    return std::nullopt;
}

void AdPacing::Shown(double sessionSeconds) { shows_.push_back(sessionSeconds); }

int AdPacing::MostWithin(double seconds) const {
    int most = 0;
    size_t first = 0;
    // Sliding window; seconds must be above 0 so that first stops at last. Shows at 0, 20, 50 and
    // 70 with 30 s give 2: at 50 both earlier ones drop out, the one exactly 30 s back included.
    for (size_t last = 0; last < shows_.size(); ++last) {
        while (shows_[last] - shows_[first] >= seconds) ++first;
        most = std::max(most, static_cast<int>(last - first + 1));
    }
    return most;
}

double AdPacing::PerMinute(double sessionSeconds) const {
    // 3 shows in 90 s give 2.0.
    return sessionSeconds < 60.0 ? 0.0 : ShownThisSession() * 60.0 / sessionSeconds;
}

}  // namespace ads
