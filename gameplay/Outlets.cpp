/*
 * Thin wrappers that let gameplay code report level events, trigger haptic pulses and ask about
 * the network without using those services directly.
 */
#include "gameplay/Outlets.h"

#include "analytics/PellowAnalytics.h"
#include "platform/engine/AppServices.h"
#include "platform/sdk/haptics/Haptics.h"

namespace outlets {

using rh::sdk::Haptics;

void LevelStarted(const std::string& levelNumber) {
    // With no analytics instance the event is dropped, so callers need no check of their own; the
    // other three level events work the same way.
    if (PellowAnalytics::instance) PellowAnalytics::instance->LevelStarted(levelNumber);
}
void LevelCompleted(const std::string& levelNumber) {
    if (PellowAnalytics::instance) PellowAnalytics::instance->LevelCompleted(levelNumber);
}
void LevelFailed(const std::string& levelNumber) {
    if (PellowAnalytics::instance) PellowAnalytics::instance->LevelFailed(levelNumber);
}
void LevelRestarted(const std::string& levelNumber) {
    if (PellowAnalytics::instance) PellowAnalytics::instance->LevelRestarted(levelNumber);
}

void SuccessPulse() { Haptics::Success(); }
void WarningPulse() { Haptics::Warning(); }
void FailurePulse() { Haptics::Failure(); }

bool InternetReachable() {
    const auto r = rh::Application::internetReachability();
    // Mobile data and a local network both count as reachable; LeaveAfterAd picks its loading
    // panel by this.
    return r == rh::NetworkReachability::ReachableViaCarrierDataNetwork ||
           r == rh::NetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace outlets
