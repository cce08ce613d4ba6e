/*
 * Connects the primary SDK's ad objects to the ads core. The static Load methods ask the running
 * core for an ad of their type, while show and destroy go through the weak core pointer each ad
 * was built with. Names and response ids are built from kind and number.
 */
#include "platform/sdk/ads/FullScreenAd.h"

#include "platform/sdk/ads/AdsCore.h"
#include "platform/sdk/ads/AppOpenAd.h"
#include "platform/sdk/ads/InterstitialAd.h"
#include "platform/sdk/ads/RewardedAd.h"

namespace rh::sdk {

namespace {
// Kinds other than Rewarded and AppOpen come out as Interstitial, so a new FullScreenKind needs
// its own branch here.
AdKind KindOf(FullScreenKind kind) {
    return kind == FullScreenKind::Rewarded  ? AdKind::Rewarded
           : kind == FullScreenKind::AppOpen ? AdKind::AppOpen
                                             : AdKind::Interstitial;
}
}  // namespace

FullScreenAd::FullScreenAd(Key, FullScreenKind kind, int id, std::string adUnitId,
                           std::weak_ptr<AdsCore> core)
    : kind_(kind), id_(id), adUnitId_(std::move(adUnitId)), core_(std::move(core)) {}

std::string FullScreenAd::Name() const {
    return std::string(AdKindWord(KindOf(kind_))) + "-" + std::to_string(id_);
}

// The id is the same text as Name(), so the two must change together.
ResponseInfo FullScreenAd::GetResponseInfo() const {
    return ResponseInfo(std::string(AdKindWord(KindOf(kind_))) + "-" + std::to_string(id_), "TestAdapter");
}

// An ad whose stand-in has stopped does nothing.
void FullScreenAd::ShowFullScreen(std::function<void(const Reward&)> onReward) {
    if (auto core = core_.lock()) core->ShowFullScreen(*this, std::move(onReward));
}

void FullScreenAd::Destroy() {
    if (auto core = core_.lock()) core->DestroyFullScreen(*this);
}

// The request is ignored; only the unit id and the callback reach the core.
void InterstitialAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback onLoaded) {
    RunningAds().LoadFullScreen<InterstitialAd>(adUnitId, std::move(onLoaded));
}

void RewardedAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback onLoaded) {
    RunningAds().LoadFullScreen<RewardedAd>(adUnitId, std::move(onLoaded));
}

Reward RewardedAd::GetRewardItem() const { return {"coins", 10}; }

void AppOpenAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback onLoaded) {
    RunningAds().LoadFullScreen<AppOpenAd>(adUnitId, std::move(onLoaded));
}

}  // namespace rh::sdk
