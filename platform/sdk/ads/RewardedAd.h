#pragma once
// The primary ads SDK's rewarded ad: the reward is earned once the player has watched it.
#include <optional>

#include "platform/sdk/ads/FullScreenAd.h"

namespace rh::sdk {

class RewardedAd final : public FullScreenAd {
public:
    // onLoaded gets an ad or an error, never both.
    using LoadCallback =
        std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError> error)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded);

    // userRewardEarnedCallback runs at most once, before the closed event, when the player earns the reward.
    void Show(std::function<void(const Reward& reward)> userRewardEarnedCallback) {
        ShowFullScreen(std::move(userRewardEarnedCallback));
    }
    // What the ad grants: 10 "coins".
    Reward GetRewardItem() const;

    RewardedAd(Key key, int id, std::string adUnitId, std::weak_ptr<AdsCore> core)
        : FullScreenAd(key, FullScreenKind::Rewarded, id, std::move(adUnitId), std::move(core)) {}
};

}  // namespace rh::sdk
