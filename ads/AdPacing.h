#pragma once
// How often the game interrupts the player: the owner's pacing levers (least gap, session cap, app-open
// gap, grace after the first launch) applied to the full-screen ads the game asks for on its own,
// interstitials (the countdown's too) and app-open ads. Rewarded ads are the player's own choice and are
// never held back, nor counted. Times are seconds of real time, so paused panels count too.
#include <optional>
#include <string>
#include <vector>

#include "analytics/PellowConnection.h"

namespace ads {

enum class FullScreenKind { Interstitial, AppOpen };

class AdPacing {
public:
    // Why a show of kind at sessionSeconds would break the levers, or nothing when it may go.
    // installSeconds is the time played since the first launch, this session included.
    std::optional<std::string> HoldBack(const AdPacingValues& levers, FullScreenKind kind,
                                        double sessionSeconds, double installSeconds) const;
    // A full-screen ad went on screen (or to the fallback network) at sessionSeconds.
    void Shown(double sessionSeconds);

    int ShownThisSession() const { return static_cast<int>(shows_.size()); }
    // The most shows that fell within any stretch of the given length, ends excluded.
    int MostWithin(double seconds) const;
    // Shows per minute over the session so far; 0 before a minute has passed.
    double PerMinute(double sessionSeconds) const;

private:
    std::vector<double> shows_;
};

}  // namespace ads
