#pragma once
// The one way the game's screens reach the ad manager: every call goes through its class-wide reference
// and is skipped while it does not exist, so levels and menus work the same without it.
#include <functional>
#include <string>

namespace outlets {

bool HasAdManager();
void InitializeAds();
void RateUs();
void ShowBannerRight();
void ShowBannerLeft();
void ShowCustomBanner();
void HideCustomBanner();
// True when an ad went on screen; false when there is no ad manager or it showed none (switched off,
// held back by the pacing, nothing ready). Nothing waits for the ad either way.
bool ShowInterstitial(const std::string& adLocation);
// Exactly one of success and fail follows when the ad manager exists; neither when it does not.
void ShowRewardedAd(std::function<void()> success, std::function<void()> fail, const std::string& adLocation);
void ShowAppOpenAd();

}  // namespace outlets
