#pragma once
// The primary ads SDK's banner view: created with an ad unit, a size and an anchor, then loaded. A view is
// visible from its creation until hidden; it draws once an ad has loaded into it. Main thread only.
#include <memory>
#include <string>

#include "platform/sdk/ads/AdEvent.h"
#include "platform/sdk/ads/AdTypes.h"

namespace rh::sdk {

class AdsCore;

class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    class Key {
        Key() = default;
        friend class AdsCore;
    };

    static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size, AdPosition position);

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    // The view leaves the screen and raises no more events.
    void Destroy();

    bool IsLoaded() const { return loaded_; }
    bool IsVisible() const { return visible_; }
    bool IsDestroyed() const { return destroyed_; }
    int Id() const { return id_; }
    const std::string& GetAdUnitID() const { return adUnitId_; }
    AdSize GetAdSize() const { return size_; }
    AdPosition GetPosition() const { return position_; }
    ResponseInfo GetResponseInfo() const;

    AdEvent<> OnBannerAdLoaded;
    AdEvent<const LoadAdError&> OnBannerAdLoadFailed;
    AdEvent<> OnAdClicked;

    BannerView(Key, int id, std::string adUnitId, AdSize size, AdPosition position,
               std::weak_ptr<AdsCore> core);

private:
    friend class AdsCore;
    int id_;
    std::string adUnitId_;
    AdSize size_;
    AdPosition position_;
    std::weak_ptr<AdsCore> core_;
    bool loaded_ = false;
    bool visible_ = true;
    bool destroyed_ = false;
};

}  // namespace rh::sdk
