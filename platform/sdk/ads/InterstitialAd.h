#pragma once
// The primary ads SDK's interstitial.
#include <optional>

#include "platform/sdk/ads/FullScreenAd.h"

namespace rh::sdk {

class InterstitialAd final : public FullScreenAd {
public:
    // onLoaded gets an ad or an error, never both.
    using LoadCallback =
        std::function<void(std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError> error)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded);

    void Show() { ShowFullScreen(nullptr); }

    InterstitialAd(Key key, int id, std::string adUnitId, std::weak_ptr<AdsCore> core)
        : FullScreenAd(key, FullScreenKind::Interstitial, id, std::move(adUnitId), std::move(core)) {}
};

}  // namespace rh::sdk
