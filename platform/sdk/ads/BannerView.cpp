/*
 * Holds a banner's state and passes its operations to the core, which it reaches through a weak
 * pointer, so a view the game keeps doesn't prolong the core's life.
 */
#include "platform/sdk/ads/BannerView.h"

#include "platform/sdk/ads/AdsCore.h"

namespace rh::sdk {

// Only AdsCore can make a Key, so this public constructor is in effect reserved for it.
BannerView::BannerView(Key, int id, std::string adUnitId, AdSize size, AdPosition position,
                       std::weak_ptr<AdsCore> core)
    : id_(id), adUnitId_(std::move(adUnitId)), size_(size), position_(position), core_(std::move(core)) {}

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, AdPosition position) {
    return RunningAds().CreateBanner(std::move(adUnitId), size, position);
}

// A view whose stand-in has stopped does nothing.
void BannerView::LoadAd(const AdRequest&) {
    // The locked pointer keeps the core alive until the call returns.
    if (auto core = core_.lock(); core && !destroyed_) core->LoadBanner(*this);
}

void BannerView::Show() {
    if (auto core = core_.lock(); core && !destroyed_) core->SetBannerVisible(*this, true);
}

void BannerView::Hide() {
    if (auto core = core_.lock(); core && !destroyed_) core->SetBannerVisible(*this, false);
}

void BannerView::Destroy() {
    if (auto core = core_.lock(); core && !destroyed_) core->DestroyBanner(*this);
}

ResponseInfo BannerView::GetResponseInfo() const {
    // With id 3 a loaded view reports "banner-3"; before that the info is default-constructed.
    return loaded_ ? ResponseInfo("banner-" + std::to_string(id_), "TestAdapter") : ResponseInfo();
}

}  // namespace rh::sdk
