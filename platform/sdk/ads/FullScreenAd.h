#pragma once
// What the primary ads SDK's interstitial, rewarded and app-open ads share: one show per loaded ad, the
// full-screen events, destroy. While one is up the game is in the background. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/sdk/ads/AdEvent.h"
#include "platform/sdk/ads/AdTypes.h"
#include "platform/sdk/ads/AdsScreen.h"

namespace rh::sdk {

class AdsCore;

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    class Key {
        Key() = default;
        friend class AdsCore;
    };

    virtual ~FullScreenAd() = default;

    // Loaded, not yet shown and not destroyed.
    bool CanShowAd() const { return !shown_ && !destroyed_; }
    // Takes the ad off screen if it is up (without a closed event) and makes it unusable.
    void Destroy();
    ResponseInfo GetResponseInfo() const;
    const std::string& GetAdUnitID() const { return adUnitId_; }
    FullScreenKind Kind() const { return kind_; }
    int Id() const { return id_; }
    // "interstitial-N", "rewarded-N" or "appopen-N", as in the transcript.
    std::string Name() const;

    AdEvent<> OnAdFullScreenContentOpened;
    AdEvent<> OnAdFullScreenContentClosed;
    AdEvent<const AdError&> OnAdFullScreenContentFailed;
    AdEvent<> OnAdImpressionRecorded;
    AdEvent<> OnAdClicked;
    AdEvent<const AdValue&> OnAdPaid;

    FullScreenAd(Key, FullScreenKind kind, int id, std::string adUnitId, std::weak_ptr<AdsCore> core);

protected:
    void ShowFullScreen(std::function<void(const Reward&)> onReward);

private:
    friend class AdsCore;
    FullScreenKind kind_;
    int id_;
    std::string adUnitId_;
    std::weak_ptr<AdsCore> core_;
    bool shown_ = false;
    bool destroyed_ = false;
};

}  // namespace rh::sdk
