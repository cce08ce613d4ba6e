#pragma once
// Where the level's rules reach out of the gameplay layer: the ad manager, the analytics reporter and
// the haptics library. Each ad or analytics call goes through that component's class-wide reference
// and is skipped while it does not exist, so a level plays the same without them.
#include <functional>
#include <string>

namespace outlets {

bool HasAdManager();
void ShowBannerRight();
void ShowBannerLeft();
void ShowCustomBanner();
void HideCustomBanner();
// True when an ad went on screen; false when there is no ad manager or it showed none (switched off,
// held back by the pacing, nothing ready). Nothing waits for the ad either way.
bool ShowInterstitial(const std::string& adLocation);
void ShowRewardedAd(std::function<void()> success, std::function<void()> fail, const std::string& adLocation);

void LevelStarted(const std::string& levelNumber);
void LevelCompleted(const std::string& levelNumber);
void LevelFailed(const std::string& levelNumber);
void LevelRestarted(const std::string& levelNumber);

// Haptic pulses, never falling back to a plain vibration. Callers check GameManager.isVibrate.
void SuccessPulse();
void WarningPulse();
void FailurePulse();

// Mobile data or a local network counts as reachable.
bool InternetReachable();

}  // namespace outlets
