#include "gameplay/Outlets.h"

#include "ads/TavroAdsNetwork.h"
#include "analytics/PellowAnalytics.h"
#include "platform/engine/AppServices.h"
#include "platform/sdk/haptics/Haptics.h"

namespace outlets {

using rh::sdk::Haptics;

bool HasAdManager() { return static_cast<bool>(TavroAdsNetwork::instance); }

void ShowBannerRight() {
    if (TavroAdsNetwork::instance) TavroAdsNetwork::instance->ShowBannerRight();
}
void ShowBannerLeft() {
    if (TavroAdsNetwork::instance) TavroAdsNetwork::instance->ShowBannerLeft();
}
void ShowCustomBanner() {
    if (TavroAdsNetwork::instance) TavroAdsNetwork::instance->ShowCustomBanner();
}
void HideCustomBanner() {
    if (TavroAdsNetwork::instance) TavroAdsNetwork::instance->HideCustomBanner();
}
bool ShowInterstitial(const std::string& adLocation) {
    return TavroAdsNetwork::instance && TavroAdsNetwork::instance->ShowInterstitial(adLocation);
}
void ShowRewardedAd(std::function<void()> success, std::function<void()> fail,
                    const std::string& adLocation) {
    if (TavroAdsNetwork::instance)
        TavroAdsNetwork::instance->ShowRewardedAd(std::move(success), std::move(fail), adLocation);
}

void LevelStarted(const std::string& levelNumber) {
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
    return r == rh::NetworkReachability::ReachableViaCarrierDataNetwork ||
           r == rh::NetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace outlets
