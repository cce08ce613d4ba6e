/*
 * Free functions that forward to the ad manager, testing its reference anew on each call, so a
 * manager that appears or goes between two calls needs no registration here. Nothing is queued: a
 * request made while there is no manager is dropped, not replayed.
 */
#include "ads/AdOutlet.h"

#include "ads/TavroAdsNetwork.h"

namespace outlets {

bool HasAdManager() { return static_cast<bool>(TavroAdsNetwork::instance); }

void InitializeAds() {
    if (TavroAdsNetwork::instance) TavroAdsNetwork::instance->InitializeAds();
}
void RateUs() {
    if (TavroAdsNetwork::instance) TavroAdsNetwork::instance->RateUs();
}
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
    // The callbacks are moved only inside this branch; without a manager they are destroyed
    // uncalled on return.
    if (TavroAdsNetwork::instance)
        TavroAdsNetwork::instance->ShowRewardedAd(std::move(success), std::move(fail), adLocation);
}
// The manager's bool result is dropped, so callers cannot learn here whether an ad went up.
void ShowAppOpenAd() {
    if (TavroAdsNetwork::instance) TavroAdsNetwork::instance->ShowAppOpenAd();
}

}  // namespace outlets
