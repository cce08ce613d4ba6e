#pragma once
// The game's ad manager: the one component that owns every advertisement the game shows. The primary
// network ("Admob" in analytics) serves banners, interstitials, rewarded and app-open ads; the fallback
// network ("Orvel") serves interstitials and rewarded ads when the primary one has nothing ready.
//
// It lives in the splash scene, survives every scene load, and a later copy removes itself. Everyone
// reaches it through TavroAdsNetwork::instance and skips the call when that is empty:
//
//     if (TavroAdsNetwork::instance) TavroAdsNetwork::instance->ShowInterstitial("Pause");
//
// Everything runs on the main thread; callers are told only about rewarded ads (one of the two callbacks).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdPacing.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/sdk/ads/AdTypes.h"
#include "platform/sdk/ads/OrvelAds.h"

namespace rh {
template <class T>
class Binder;
namespace sdk {
class BannerView;
class FullScreenAd;
class InterstitialAd;
class RewardedAd;
class AppOpenAd;
class ConsentController;
}  // namespace sdk
}  // namespace rh

// Size of the right and left banners. Any value other than Banner selects the smart size.
enum class AdSizes { Banner = 0, SmartBanner = 1 };
// What the game last asked of a banner slot; decides what a banner does when it finishes loading.
enum class BannerStatus { Show = 0, Hide = 1 };

class TavroAdsNetwork : public rh::Component,
                        public rh::sdk::IOrvelAdsLoadListener,
                        public rh::sdk::IOrvelAdsShowListener,
                        public rh::sdk::IOrvelAdsInitializationListener {
public:
    using Action = std::function<void()>;

    // The one live ad manager; empty until the first one is created.
    static rh::Ref<TavroAdsNetwork> instance;

    // Configuration, set in the scene.
    std::string PackageName;
    bool TestMode = false;
    std::string OrvelIdAndroid;
    std::string OrvelIdIOS;  // the other mobile platform's game identifier; never read here
    std::string RewardedPlacementId = "Rewarded_Android";
    std::string InterstitialPlacementId = "Interstitial_Android";
    BannerStatus statusOfBannerRight = BannerStatus::Show;
    std::string Admob_BannerRight = "ca-app-pub-3940256099942544/6300978111";
    BannerStatus statusOfBannerLeft = BannerStatus::Show;
    std::string Admob_BannerLeft = "ca-app-pub-3940256099942544/6300978111";
    BannerStatus statusOfCustomBanner = BannerStatus::Show;
    std::string Admob_Custom_Banner = "ca-app-pub-3940256099942544/6300978111";
    std::string Admob_Interstitial1 = "ca-app-pub-3940256099942544/1033173712";
    std::string Admob_Rewarded = "ca-app-pub-3940256099942544/5224354917";
    bool AppOpenRequired = false;
    std::string AdmobAppOpen = "ca-app-pub-3940256099942544/3419835294";

    // True once the primary network has reported its initialization complete.
    bool initialized = false;

    // The latest rewarded request and who owes it its outcome. Each ShowRewardedAd replaces the callbacks
    // and the location; exactly one callback runs for the request, unless a later one replaces them first.
    struct RewardRequest {
        Action successAction;
        Action failAction;
        std::string rewardedLocation;
        bool answered = true;
        // The rewarded ads on screen whose end answers the request: the primary one that was shown (by
        // identity) until it closes or fails, and whether the fallback network's is up.
        std::shared_ptr<rh::sdk::RewardedAd> primaryShowing;
        bool fallbackShowing = false;

        // A new request: its callbacks and location, nothing heard yet.
        void Replace(Action success, Action fail, std::string location);
        // Runs the request's callback unless it has heard its outcome already.
        void Grant();
        void Fail();
        bool Owes(const rh::sdk::RewardedAd* ad) const { return ad && primaryShowing.get() == ad; }
    };

    // Start-up: both networks, then the start-up batch of requests. Safe to call again (the main menu's
    // policy acceptance does); every call starts the primary network over.
    void InitializeAds();
    void InitComplete(const rh::sdk::InitializationStatus& initstatus);
    // Opens the store's page of this game, after the rate event.
    void RateUs();

    // Banners: right, left and the custom medium rectangle.
    void RequestCustomBanner();
    void BannerAdLoadedRight();
    void BannerAdLoadedLeft();
    void CustomBannerAdLoaded();
    void ShowBannerRight();
    void ShowBannerLeft();
    void ShowCustomBanner();
    void HideBannerRight();
    void HideBannerLeft();
    void HideCustomBanner();
    void RemoveBannerRight();
    void RemoveBannerLeft();

    // Interstitials: adLocation names the place that asked, for analytics. True when an ad went on screen
    // or to the fallback network; false when switched off, held back by the pacing or none was ready.
    // Either way the caller goes on at once.
    bool ShowInterstitial(std::string adLocation);
    void CheckinterstitialStatus(const std::shared_ptr<rh::sdk::InterstitialAd>& interstitial);
    void LoadOrvelInterstitial();
    void ShowOrvelInterstitial();
    void HandleOnAdClosed1(const void* sender, const rh::sdk::EventArgs& args);
    void HandleOnAdFailedToLoad(const void* sender, const rh::sdk::EventArgs& args);

    // Rewarded ads: Success runs when the reward is granted, Fail when no ad could be watched to the end.
    // Exactly one of them runs for a request, unless a later request replaces them first.
    void ShowRewardedAd(Action Success, Action Fail, std::string adLocation);
    void ShowRewardedAd();
    void CreateAndLoadRewardedAd();
    void CheckRewardAdStatus(const std::shared_ptr<rh::sdk::RewardedAd>& rewardedad);
    void LoadOrvelRewarded();
    void ShowOrvelRewarded(std::string adLocation);
    void HandleUserEarnedReward(const void* sender, const rh::sdk::Reward& args);
    void HandleRewardedAdClosed(const void* sender, const rh::sdk::EventArgs& args);
    void HandleRewardedAdFailedToLoad(const void* sender, const rh::sdk::EventArgs& args);

    // App-open ads: the splash asks for one; with AppOpenRequired, so does every return to the foreground.
    // True when an app-open ad went on screen.
    bool ShowAppOpenAd();
    void LoadAppOpenAd();

    // The pacing of this run's full-screen ads, for the driver's expectations.
    const ads::AdPacing& Pacing() const { return pacing_; }
    // Seconds since this run started, and since the first launch of the install.
    double SessionSeconds() const;
    double InstallSeconds() const;

    // The fallback network's listeners.
    void OnInitializationComplete() override;
    void OnInitializationFailed(rh::sdk::OrvelAdsInitializationError error,
                                const std::string& message) override;
    void OnOrvelAdsAdLoaded(const std::string& placementId) override;
    void OnOrvelAdsFailedToLoad(const std::string& placementId, rh::sdk::OrvelAdsLoadError error,
                                const std::string& message) override;
    void OnOrvelAdsShowFailure(const std::string& placementId, rh::sdk::OrvelAdsShowError error,
                               const std::string& message) override;
    void OnOrvelAdsShowStart(const std::string& placementId) override;
    void OnOrvelAdsShowClick(const std::string& placementId) override;
    void OnOrvelAdsShowComplete(const std::string& placementId,
                                rh::sdk::OrvelAdsShowCompletionState state) override;

    // The names of the banner slots' keep-out areas, for the scenes' SafeArea lists.
    static constexpr const char* kSlotRight = "banner.right";
    static constexpr const char* kSlotLeft = "banner.left";
    static constexpr const char* kSlotCustom = "banner.custom";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // The foreground rule for app-open ads.
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    static void Bind(rh::Binder<TavroAdsNetwork>& b);

private:
    friend struct TavroAdsNetworkProbe;  // tests read the flags below
    struct RewardedCall;

    void RequestBannerRight();
    void RequestBannerLeft();
    void KeepBannerSlotsClear();
    void RequestInterstitial1();
    void RegisterEventHandlers(const std::shared_ptr<rh::sdk::AppOpenAd>& ad);
    // isAdRunning follows the ad: true once it opened, false if it failed to open.
    void TrackAdRunning(rh::sdk::FullScreenAd& ad);
    // True when the pacing lets a full-screen ad of kind go now; otherwise writes why, naming what.
    bool PacingAllows(ads::FullScreenKind kind, const std::string& what);
    // Keeps the time played since the first launch, which the grace lever counts.
    void StorePlayedSeconds();

    std::shared_ptr<rh::sdk::InterstitialAd> interstitial1;
    std::shared_ptr<rh::sdk::BannerView> bannerViewRight;
    std::shared_ptr<rh::sdk::BannerView> bannerViewLeft;
    std::shared_ptr<rh::sdk::BannerView> customBannerView;
    std::shared_ptr<rh::sdk::RewardedAd> rewardedAd;
    std::shared_ptr<rh::sdk::AppOpenAd> appOpenAd;
    rh::Ref<rh::sdk::ConsentController> _consentController;
    std::string _gameId;
    AdSizes _bannerType = AdSizes::Banner;
    rh::sdk::AdPosition _bannerPositionRight = rh::sdk::AdPosition::Top;
    rh::sdk::AdPosition _bannerPositionLeft = rh::sdk::AdPosition::Top;
    rh::sdk::AdPosition _customBannerPosition = rh::sdk::AdPosition::Top;
    bool isAdRunning = false;
    bool isAdClosed = false;
    bool isAppOpenRunning = false;
    bool isRewardedAdLoaded = false;
    RewardRequest reward_;

    // The location of the interstitial request handed to the fallback network, reported once the
    // fallback network says its show started.
    std::optional<std::string> orvelInterstitialLocation_;

    ads::AdPacing pacing_;
    // Real time at this run's start, and the seconds played in the runs before it.
    double sessionStart_ = 0.0;
    double playedBefore_ = 0.0;
};
