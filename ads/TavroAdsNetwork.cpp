/*
 * Loads, shows and renews the game's ads, turning to a fallback network for interstitials and
 * rewarded ads when the primary one has nothing to show. Consent gates the start: Start leads to
 * InitializeAds, whose completion requests one ad for each slot and kind on the main thread.
 * ShowInterstitial and ShowAppOpenAd first pass a remote switch and the pacing. Shows and ad
 * callbacks set isAdRunning, isAdClosed and isAppOpenRunning, which OnApplicationPause reads to
 * decide whether a return to the foreground may offer an app-open ad. reward_ holds the current
 * rewarded request and lets only its first outcome through.
 */
#include "ads/TavroAdsNetwork.h"

#include "ads/AppOpenEvents.h"
#include "analytics/PellowAnalytics.h"
#include "analytics/PellowConnection.h"
#include "platform/engine/AppServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Ui.h"
#include "platform/sdk/ads/AppOpenAd.h"
#include "platform/sdk/ads/BannerFrame.h"
#include "platform/sdk/ads/BannerView.h"
#include "platform/sdk/ads/InterstitialAd.h"
#include "platform/sdk/ads/MobileAds.h"
#include "platform/sdk/ads/RewardedAd.h"
#include "platform/sdk/consent/ConsentController.h"

using rh::Debug;
using rh::Ref;
using namespace rh::sdk;

// The one manager in charge, claimed in Awake. Start, OnDestroy and the pause and quit handlers
// compare themselves with it, so that a duplicate leaves the shared state alone.
rh::Ref<TavroAdsNetwork> TavroAdsNetwork::instance;

// One rewarded request: the primary network's reward callback reports this location, whatever request
// came after it.
struct TavroAdsNetwork::RewardedCall {
    Ref<TavroAdsNetwork> manager;
    std::string location;
};

namespace {

// A guarded region of a show operation: an error ends the operation and its message becomes an
// information line.
template <class F>
void Guarded(F&& steps) {
    // Only exceptions derived from std::exception stop here, and state changed before the throw
    // stays changed. Callbacks registered inside steps but run later are outside this region.
    try {
        steps();
    } catch (const std::exception& e) {
        Debug::Log(e.what());
    }
}

// Seconds played since the first launch, before this run: what the grace lever counts.
constexpr const char* kPlayedSecondsKey = "AdPlayedSeconds";

std::string ErrorText(const std::optional<LoadAdError>& error) {
    return error ? error->GetMessage() : std::string();
}

// Takes the caller's pointer by reference so that it is cleared along with the view. If Destroy
// throws, the reset is skipped, which is why RemoveBanner resets once more.
void DestroyBanner(std::shared_ptr<BannerView>& view) {
    if (!view) return;
    view->Destroy();
    view.reset();
}

}  // namespace

namespace {
// Used both for requesting the side banners and for reserving their screen area, so the two cannot
// drift apart. Any type other than Banner becomes a smart banner.
AdSize SlotSize(AdSizes type) { return type == AdSizes::Banner ? AdSize::Banner() : AdSize::SmartBanner(); }
}  // namespace

// ---- creation and start-up

void TavroAdsNetwork::Awake() {
    rh::DontDestroyOnLoad(&gameObject());
    // A second manager gives way to the first. It returns before touching the session start, the
    // stored time or the banner slots, and its Start may still run, hence the test there.
    if (instance) {
        rh::Destroy(&gameObject());
        return;
    }
    instance = this;
    sessionStart_ = rh::Time::realtimeSinceStartup();
    // Read once, before this run stores anything, and left unchanged afterwards. The max keeps a
    // negative stored value from lengthening the grace period.
    if (rh::Engine::Get().hasStore())
        playedBefore_ = std::max(0.0f, rh::PlayerPrefs::GetFloat(kPlayedSecondsKey));
    KeepBannerSlotsClear();
}

void TavroAdsNetwork::OnDestroy() {
    // A duplicate's end must not lift the reservations that the live manager made; only the
    // manager in charge replaces its rules with empty ones.
    if (instance.get() != this) return;
    for (const char* slot : {kSlotRight, kSlotLeft, kSlotCustom})
        gameObject().engine().ui().SetKeepOut(slot, {});
}

// The game's controls keep clear of every banner slot a screen may show with them, at the slot's size and
// anchor, whether or not its banner has loaded yet: a control must not move when an ad arrives.
void TavroAdsNetwork::KeepBannerSlotsClear() {
    using Slot = std::pair<AdSize, AdPosition> (*)(const TavroAdsNetwork&);
    // Wraps a plain function that picks size and anchor into a rule for the UI. The fields are
    // read each time the rule runs, so a changed position takes effect without setting it again,
    // and a rule that outlives the manager reserves nothing.
    auto rule = [self = Ref<TavroAdsNetwork>(this)](Slot slot) {
        return [self, slot](int w, int h) -> std::optional<rh::UiRect> {
            const TavroAdsNetwork* m = self.get();
            if (m == nullptr) return std::nullopt;
            const auto [size, anchor] = slot(*m);
            const auto r = BannerFrame(size, anchor, static_cast<float>(w), static_cast<float>(h));
            return rh::UiRect{r.x, r.y, r.w, r.h};
        };
    };
    auto& ui = gameObject().engine().ui();
    ui.SetKeepOut(kSlotRight, rule([](const TavroAdsNetwork& m) {
                      return std::pair{SlotSize(m._bannerType), m._bannerPositionRight};
                  }));
    ui.SetKeepOut(kSlotLeft, rule([](const TavroAdsNetwork& m) {
                      return std::pair{SlotSize(m._bannerType), m._bannerPositionLeft};
                  }));
    // Size and anchor must match what RequestCustomBanner asks for, or the controls would keep
    // clear of a different area from the one the banner covers.
    ui.SetKeepOut(kSlotCustom, rule([](const TavroAdsNetwork& m) {
                      return std::pair{AdSize::MediumRectangle(), m._customBannerPosition};
                  }));
}

void TavroAdsNetwork::Start() {
    if (instance != this) return;  // a duplicate on its way out
    // Ads start at once if requests are already permitted, without waiting for the gathering
    // below. Its callback may call InitializeAds again, so that method has to bear being run
    // twice.
    if (_consentController->CanRequestAds()) InitializeAds();
    _consentController->GatherConsent([self = Ref<TavroAdsNetwork>(this)](std::optional<std::string> error) {
        if (!self) return;
        if (error)
            Debug::LogError("Failed to gather consent with error: " + *error);
        else
            Debug::Log("Consent has been gathered.");
        // Tested after an error as well: a failed gathering does not by itself rule out ad
        // requests, the controller's answer does.
        if (self->_consentController->CanRequestAds()) self->InitializeAds();
    });
}

void TavroAdsNetwork::InitializeAds() {
    // Before initializing, so that every ad event of the primary network arrives on the main thread.
    MobileAds::SetRaiseAdEventsOnMainThread(true);
    MobileAds::Initialize([self = Ref<TavroAdsNetwork>(this)](const InitializationStatus& status) {
        if (auto* manager = self.get()) manager->InitComplete(status);
    });
    _gameId = OrvelIdAndroid;
    // The guard keeps a second InitializeAds from starting the fallback network again once it is
    // up. Passing this makes the manager its listener, so the outcome arrives in
    // OnInitializationComplete or OnInitializationFailed.
    if (!OrvelAds::isInitialized() && OrvelAds::isSupported()) OrvelAds::Initialize(_gameId, TestMode, this);
}

// Runs on the primary SDK's worker thread: only the hand-off to the main thread happens here.
void TavroAdsNetwork::InitComplete(const InitializationStatus&) {
    MobileAdsEventExecutor::ExecuteInUpdate([self = Ref<TavroAdsNetwork>(this)] {
        // Tested again because the manager may have gone between the hand-off and this update.
        if (!self) return;
        self->initialized = true;
        // Each request destroys the ad it replaces and only starts a load. The results arrive in
        // later callbacks, so nothing may assume that an ad is ready once this returns.
        self->RequestBannerRight();
        self->RequestBannerLeft();
        self->RequestCustomBanner();
        self->RequestInterstitial1();
        self->CreateAndLoadRewardedAd();
        self->LoadAppOpenAd();
    });
}

// The fallback network's first loads wait for this point. Later ones follow each completed show.
void TavroAdsNetwork::OnInitializationComplete() {
    LoadOrvelInterstitial();
    LoadOrvelRewarded();
    Debug::Log("OrvelAds OnInitializationComplete");
}

// Nothing else needs undoing: the show operations ask isInitialized each time and treat a fallback
// network that did not start as absent.
void TavroAdsNetwork::OnInitializationFailed(OrvelAdsInitializationError, const std::string&) {
    Debug::Log("OrvelAds OnInitializationFailed");
}

void TavroAdsNetwork::RateUs() {
    PellowAnalytics::instance->Rateus();
    rh::Application::OpenURL("market://details?id=" + PackageName);
}

// ---- banners

namespace {

using LoadedHandler = void (TavroAdsNetwork::*)();

// The loaded handler is attached before the view is returned, and the callers load only after
// that, so the event cannot be missed. The member pointer lets one function serve all three slots.
std::shared_ptr<BannerView> CreateBanner(TavroAdsNetwork& manager, const std::string& adUnitId, AdSize size,
                                         AdPosition position, LoadedHandler onLoaded) {
    auto view = BannerView::Create(adUnitId, size, position);
    view->OnBannerAdLoaded += [self = Ref<TavroAdsNetwork>(&manager), onLoaded] {
        if (self) (self.get()->*onLoaded)();
    };
    return view;
}

// Applies the wish that stands when the load ends, not the one that started it. If ShowBannerRight
// requests a view and HideBannerRight follows during the load, the status is Hide and the new view
// is hidden on arrival. Otherwise show runs, which asks the remote switch again.
void BannerLoaded(BannerStatus status, BannerView* view, TavroAdsNetwork& manager, LoadedHandler show) {
    if (status != BannerStatus::Hide)
        (manager.*show)();
    else if (view)
        view->Hide();
}

// The status is set before the view is looked at, so a banner requested here appears by itself
// once BannerLoaded reads Show. With the switch off even the status stays as it was. The call
// coming back from BannerLoaded finds a view and does not request again.
void ShowBanner(bool switchOn, BannerStatus& status, BannerView* view, TavroAdsNetwork& manager,
                void (TavroAdsNetwork::*request)()) {
    if (!switchOn) return;
    status = BannerStatus::Show;
    if (view)
        view->Show();
    else
        (manager.*request)();
}

// The view is kept, so a later show needs no new load; the status covers a banner that is still
// loading.
void HideBanner(BannerStatus& status, BannerView* view) {
    status = BannerStatus::Hide;
    if (view) view->Hide();
}

// Unlike hiding, this gives the view up and leaves the status alone; the next show finds no view
// and requests a new one. The last reset also clears the pointer when Destroy threw.
void RemoveBanner(std::shared_ptr<BannerView>& view) {
    try {
        DestroyBanner(view);
    } catch (const std::exception& e) {
        Debug::Log(e.what());
    }
    view.reset();
}

}  // namespace

void TavroAdsNetwork::RequestBannerRight() {
    // The old view goes first, so the slot does not hold two banners at once.
    DestroyBanner(bannerViewRight);
    bannerViewRight = CreateBanner(*this, Admob_BannerRight, SlotSize(_bannerType), _bannerPositionRight,
                                   &TavroAdsNetwork::BannerAdLoadedRight);
    bannerViewRight->LoadAd(AdRequest{});
}

void TavroAdsNetwork::RequestBannerLeft() {
    DestroyBanner(bannerViewLeft);
    bannerViewLeft = CreateBanner(*this, Admob_BannerLeft, SlotSize(_bannerType), _bannerPositionLeft,
                                  &TavroAdsNetwork::BannerAdLoadedLeft);
    bannerViewLeft->LoadAd(AdRequest{});
}

void TavroAdsNetwork::RequestCustomBanner() {
    DestroyBanner(customBannerView);
    customBannerView = CreateBanner(*this, Admob_Custom_Banner, AdSize::MediumRectangle(),
                                    _customBannerPosition, &TavroAdsNetwork::CustomBannerAdLoaded);
    customBannerView->LoadAd(AdRequest{});
}

void TavroAdsNetwork::BannerAdLoadedRight() {
    BannerLoaded(statusOfBannerRight, bannerViewRight.get(), *this, &TavroAdsNetwork::ShowBannerRight);
}

void TavroAdsNetwork::BannerAdLoadedLeft() {
    BannerLoaded(statusOfBannerLeft, bannerViewLeft.get(), *this, &TavroAdsNetwork::ShowBannerLeft);
}

void TavroAdsNetwork::CustomBannerAdLoaded() {
    BannerLoaded(statusOfCustomBanner, customBannerView.get(), *this, &TavroAdsNetwork::ShowCustomBanner);
}

void TavroAdsNetwork::ShowBannerRight() {
    ShowBanner(PellowConnection::instance->returnBannerRightState(), statusOfBannerRight,
               bannerViewRight.get(), *this, &TavroAdsNetwork::RequestBannerRight);
}

void TavroAdsNetwork::ShowBannerLeft() {
    ShowBanner(PellowConnection::instance->returnBannerLeftState(), statusOfBannerLeft, bannerViewLeft.get(),
               *this, &TavroAdsNetwork::RequestBannerLeft);
}

void TavroAdsNetwork::ShowCustomBanner() {
    ShowBanner(PellowConnection::instance->returnCustomBannerState(), statusOfCustomBanner,
               customBannerView.get(), *this, &TavroAdsNetwork::RequestCustomBanner);
}

void TavroAdsNetwork::HideBannerRight() { HideBanner(statusOfBannerRight, bannerViewRight.get()); }

void TavroAdsNetwork::HideBannerLeft() { HideBanner(statusOfBannerLeft, bannerViewLeft.get()); }

void TavroAdsNetwork::HideCustomBanner() { HideBanner(statusOfCustomBanner, customBannerView.get()); }

void TavroAdsNetwork::RemoveBannerRight() { RemoveBanner(bannerViewRight); }

void TavroAdsNetwork::RemoveBannerLeft() { RemoveBanner(bannerViewLeft); }

// ---- interstitials

bool TavroAdsNetwork::ShowInterstitial(std::string adLocation) {
    // The switch comes before the pacing, so an interstitial that is switched off writes no
    // held-back line.
    if (!PellowConnection::instance->returnInterstitial()) return false;
    if (!PacingAllows(ads::FullScreenKind::Interstitial, "the interstitial \"" + adLocation + "\""))
        return false;
    bool shown = false;
    Guarded([&] {
        if (interstitial1 && interstitial1->CanShowAd()) {
            // Attached before Show so that the opened event finds its handler and sets
            // isAdRunning.
            CheckinterstitialStatus(interstitial1);
            interstitial1->Show();
            // The primary network's ad is counted at the call; the fallback's is counted in
            // OnOrvelAdsShowStart. Counting it here as well would use up the session cap twice as
            // fast.
            pacing_.Shown(SessionSeconds());
            shown = true;
            PellowAnalytics::instance->IntersititalAdmobShown(adLocation);
            // Leaves only the guarded steps; the method still returns shown. It also skips the
            // request at the end, which would destroy the ad just shown. That ad's closed handler
            // loads the next one.
            return;
        }
        if (OrvelAds::isInitialized()) {
            // Set ahead of the show, so that the return to the foreground after this ad is not
            // answered with an app-open ad.
            isAdClosed = true;
            // Reported once the fallback network says the show started, not before.
            orvelInterstitialLocation_ = adLocation;
            shown = true;
            OrvelAds::Show(InterstitialPlacementId, this);
        } else {
            Debug::Log("No Interstital was Loaded");
            LoadOrvelInterstitial();
        }
        // Reached whenever the primary network had nothing to show, whether or not the fallback
        // stepped in, so that it may be ready next time.
        RequestInterstitial1();
    });
    return shown;
}

void TavroAdsNetwork::CheckinterstitialStatus(const std::shared_ptr<InterstitialAd>& interstitial) {
    TrackAdRunning(*interstitial);
}

// Works on the common base type, so interstitials and rewarded ads share it. There is no closed
// handler here because the ones attached at load time clear the flag. Attaching twice to one ad
// only repeats the same assignments.
void TavroAdsNetwork::TrackAdRunning(FullScreenAd& ad) {
    ad.OnAdFullScreenContentOpened += [self = Ref<TavroAdsNetwork>(this)] {
        if (self) self->isAdRunning = true;
    };
    ad.OnAdFullScreenContentFailed += [self = Ref<TavroAdsNetwork>(this)](const AdError&) {
        if (self) self->isAdRunning = false;
    };
}

void TavroAdsNetwork::RequestInterstitial1() {
    if (interstitial1) {
        interstitial1->Destroy();
        interstitial1.reset();
    }
    InterstitialAd::Load(
        Admob_Interstitial1, AdRequest{},
        [self = Ref<TavroAdsNetwork>(this)](std::shared_ptr<InterstitialAd> ad,
                                            std::optional<LoadAdError> error) {
            if (!self) return;
            if (error || !ad) {
                self->isAdRunning = false;
                Debug::LogError("interstitial ad1 failed to load an ad with error : " + ErrorText(error));
                return;
            }
            Debug::Log("Interstitial ad1 loaded with response : ");
            self->interstitial1 = ad;
            // The next load starts as soon as this ad closes. isAdClosed then tells
            // OnApplicationPause that the coming return to the foreground belongs to this ad.
            ad->OnAdFullScreenContentClosed += [self] {
                if (!self) return;
                Debug::Log("Interstitial ad1 full screen content closed.");
                self->RequestInterstitial1();
                self->isAdRunning = false;
                self->isAdClosed = true;
            };
        });
}

void TavroAdsNetwork::LoadOrvelInterstitial() { OrvelAds::Load(InterstitialPlacementId, this); }

// Goes straight to the fallback network and asks neither the switch nor the pacing, yet its start
// is still counted in OnOrvelAdsShowStart. If the network is not up, it tries a load and shows
// nothing.
void TavroAdsNetwork::ShowOrvelInterstitial() {
    Guarded([&] {
        if (!OrvelAds::isInitialized()) {
            LoadOrvelInterstitial();
            return;
        }
        isAdClosed = true;
        orvelInterstitialLocation_.reset();  // shown without analytics
        OrvelAds::Show(InterstitialPlacementId, this);
    });
}

void TavroAdsNetwork::HandleOnAdClosed1(const void*, const EventArgs&) { RequestInterstitial1(); }

void TavroAdsNetwork::HandleOnAdFailedToLoad(const void*, const EventArgs&) {
    if (reward_.failAction) reward_.failAction();
}

// ---- the fallback network's load and show listeners, shared by interstitials and rewarded ads

void TavroAdsNetwork::OnOrvelAdsAdLoaded(const std::string&) { Debug::Log("OrvelAds OnOrvelAdsAdLoaded"); }

void TavroAdsNetwork::OnOrvelAdsFailedToLoad(const std::string&, OrvelAdsLoadError, const std::string&) {
    Debug::Log("OrvelAds OnOrvelAdsFailedToLoad");
}

void TavroAdsNetwork::OnOrvelAdsShowFailure(const std::string& placementId, OrvelAdsShowError,
                                            const std::string&) {
    isAdRunning = false;
    Debug::Log("OrvelAds OnOrvelAdsShowFailure");
    if (placementId == InterstitialPlacementId) {
        // The show never started, so its location is dropped; otherwise a later start could be
        // reported under it.
        orvelInterstitialLocation_.reset();
    } else if (placementId == RewardedPlacementId && reward_.fallbackShowing) {
        // Cleared before Fail because the fail callback may ask for the next rewarded ad, and
        // ShowRewardedAd returns early while this flag is set.
        reward_.fallbackShowing = false;
        reward_.Fail();
    }
}

void TavroAdsNetwork::OnOrvelAdsShowStart(const std::string& placementId) {
    isAdRunning = true;
    Debug::Log("OrvelAds OnOrvelAdsShowStart");
    // Every started interstitial of the fallback network counts towards the pacing, including
    // those shown without a location to report.
    if (placementId == InterstitialPlacementId) pacing_.Shown(SessionSeconds());
    if (placementId == InterstitialPlacementId && orvelInterstitialLocation_) {
        // The exchange empties the field, so one request is reported at most once.
        const std::string location = std::exchange(orvelInterstitialLocation_, std::nullopt).value();
        PellowAnalytics::instance->IntersititalOrvelShown(location);
    }
}

void TavroAdsNetwork::OnOrvelAdsShowClick(const std::string&) { Debug::Log("OrvelAds OnOrvelAdsShowClick"); }

void TavroAdsNetwork::OnOrvelAdsShowComplete(const std::string& placementId,
                                             OrvelAdsShowCompletionState state) {
    if (placementId == InterstitialPlacementId) {
        LoadOrvelInterstitial();
    } else if (placementId == RewardedPlacementId) {
        // Cleared before the callbacks below, which may make a new request that has to find the
        // fallback free.
        reward_.fallbackShowing = false;
        // Only an ad watched to the end earns the reward.
        if (state == OrvelAdsShowCompletionState::Completed) {
            reward_.Grant();
            PellowAnalytics::instance->RewardedOrvelShown(reward_.rewardedLocation);
        } else {
            reward_.Fail();
        }
        LoadOrvelRewarded();
    }
    isAdRunning = false;
    isAdClosed = true;
    Debug::Log("OrvelAds OnOrvelAdsShowComplete");
}

// ---- rewarded ads

void TavroAdsNetwork::ShowRewardedAd(Action Success, Action Fail, std::string adLocation) {
    auto call = std::make_shared<RewardedCall>(RewardedCall{Ref<TavroAdsNetwork>(this), adLocation});
    // Stored before anything is tried, so that each way out below, including a Fail a few lines
    // on, answers this request and not the previous one.
    reward_.Replace(std::move(Success), std::move(Fail), adLocation);
    Guarded([&] {
        if (isRewardedAdLoaded && rewardedAd) {
            CheckRewardAdStatus(rewardedAd);
            if (rewardedAd->CanShowAd()) {
                // Marked before Show, so that a closed or failed event finds the ad owing an
                // answer however early it arrives.
                reward_.primaryShowing = rewardedAd;
                rewardedAd->Show([call](const Reward&) {
                    auto* manager = call->manager.get();
                    if (!manager) return;
                    // Earning the reward answers the request. When the ad closes afterwards, its
                    // handler calls Fail, which finds the request answered and does nothing.
                    manager->reward_.Grant();
                    PellowAnalytics::instance->RewardedAdmobShown(call->location);
                });
                return;
            }
            // The ad on screen is still to end: its outcome answers this request.
            if (reward_.Owes(rewardedAd.get())) return;
        }
        // Nothing showable from the primary network: as if nothing had loaded.
        if (reward_.fallbackShowing) return;  // the fallback ad on screen answers this request
        if (OrvelAds::isInitialized()) {
            isAdClosed = true;
            // Set before the call, as OnOrvelAdsShowFailure only fails the request while this is
            // true.
            reward_.fallbackShowing = true;
            OrvelAds::Show(RewardedPlacementId, this);
            return;
        }
        // Neither network can show an ad: the request fails now, and the load serves a later one.
        reward_.Fail();
        CreateAndLoadRewardedAd();
    });
}

// Shows the primary ad without any request: no callbacks, no analytics, no fallback. The ad is not
// marked in reward_, so closing it early fails nobody; its closed handler still loads the next.
void TavroAdsNetwork::ShowRewardedAd() {
    if (!rewardedAd || !rewardedAd->CanShowAd()) {
        CreateAndLoadRewardedAd();
        return;
    }
    rewardedAd->Show([](const Reward&) {});
}

void TavroAdsNetwork::CheckRewardAdStatus(const std::shared_ptr<RewardedAd>& rewardedad) {
    TrackAdRunning(*rewardedad);
}

void TavroAdsNetwork::CreateAndLoadRewardedAd() {
    // Destroying the ad that is on screen ends it without a closed event: its request hears a failure.
    const bool endsShownAd = reward_.Owes(rewardedAd.get());
    if (rewardedAd) {
        rewardedAd->Destroy();
        rewardedAd.reset();
    }
    if (endsShownAd) reward_.primaryShowing.reset();
    RewardedAd::Load(
        Admob_Rewarded, AdRequest{},
        [self = Ref<TavroAdsNetwork>(this)](std::shared_ptr<RewardedAd> ad,
                                            std::optional<LoadAdError> error) {
            if (!self) return;
            if (error || !ad) {
                self->isAdRunning = false;
                Debug::LogError("Rewarded ad failed to load an ad with error : " + ErrorText(error));
                self->isRewardedAdLoaded = false;
                return;
            }
            Debug::Log("Rewarded ad loaded with response : ");
            self->rewardedAd = ad;
            self->isRewardedAdLoaded = true;
            // A plain pointer used for comparison. Capturing the shared pointer in the ad's own
            // handler would make the ad keep itself alive.
            RewardedAd* loaded = ad.get();
            ad->OnAdFullScreenContentClosed += [self, loaded] {
                if (!self) return;
                const bool owed = self->reward_.Owes(loaded);
                // Cleared before the reload. Otherwise CreateAndLoadRewardedAd would take the ad
                // for one still on screen and fail the request itself, before the flags below are
                // updated.
                if (owed) self->reward_.primaryShowing.reset();
                self->CreateAndLoadRewardedAd();
                Debug::Log("Rewarded ad full screen content closed.");
                self->isAdRunning = false;
                self->isAdClosed = true;
                // Closed before the reward was earned: the request ends as failed.
                if (owed) self->reward_.Fail();
            };
            ad->OnAdFullScreenContentFailed += [self, loaded](const AdError&) {
                // An ad that belongs to no request, such as one shown by the overload without
                // callbacks, has nobody to answer.
                if (!self || !self->reward_.Owes(loaded)) return;
                self->reward_.primaryShowing.reset();
                self->reward_.Fail();
            };
        });
    // Held back until the new load has started, since the callback may come straight back with
    // another request.
    if (endsShownAd) reward_.Fail();
}

void TavroAdsNetwork::LoadOrvelRewarded() { OrvelAds::Load(RewardedPlacementId, this); }

// Repeats the callbacks held from the last request under a new location. It takes the ordinary
// path, so the primary network is still tried first.
void TavroAdsNetwork::ShowOrvelRewarded(std::string adLocation) {
    ShowRewardedAd(reward_.successAction, reward_.failAction, std::move(adLocation));
}

void TavroAdsNetwork::HandleUserEarnedReward(const void*, const Reward&) {
    if (reward_.successAction) reward_.successAction();
}

void TavroAdsNetwork::HandleRewardedAdClosed(const void*, const EventArgs&) { CreateAndLoadRewardedAd(); }

void TavroAdsNetwork::HandleRewardedAdFailedToLoad(const void*, const EventArgs&) {
    if (reward_.failAction) reward_.failAction();
}

void TavroAdsNetwork::RewardRequest::Replace(Action success, Action fail, std::string location) {
    successAction = std::move(success);
    failAction = std::move(fail);
    rewardedLocation = std::move(location);
    // Opens the request for exactly one answer from Grant or Fail.
    answered = false;
}

// The callback runs from a copy: it may make the next request, which replaces the one held here.
void TavroAdsNetwork::RewardRequest::Grant() {
    // Whichever of Grant and Fail comes first wins. The mark is set before the callback runs, so a
    // new request made inside it, which clears the mark, is not marked as answered afterwards.
    if (std::exchange(answered, true)) return;
    if (const Action run = successAction) run();
}

void TavroAdsNetwork::RewardRequest::Fail() {
    if (std::exchange(answered, true)) return;
    if (const Action run = failAction) run();
}

// ---- app-open ads

bool TavroAdsNetwork::ShowAppOpenAd() {
    if (!PellowConnection::instance->returnOpenApp()) return false;
    if (!PacingAllows(ads::FullScreenKind::AppOpen, "the app-open ad")) return false;
    if (appOpenAd && appOpenAd->CanShowAd()) {
        appOpenAd->Show();
        // Counted so that the gaps and the session cap apply to whatever full-screen ad is asked
        // for next, an interstitial included.
        pacing_.Shown(SessionSeconds());
        PellowAnalytics::instance->OpenAppAdmobShown();
        return true;
    }
    Debug::Log("App open ad is not ready yet.");
    // This request is given up, not postponed: the ad loaded now waits for a later call. After a
    // successful show the closed hook does the loading.
    LoadAppOpenAd();
    return false;
}

void TavroAdsNetwork::LoadAppOpenAd() {
    if (appOpenAd) {
        appOpenAd->Destroy();
        appOpenAd.reset();
    }
    ads::LoadAppOpen(AdmobAppOpen, [self = Ref<TavroAdsNetwork>(this)](std::shared_ptr<AppOpenAd> ad) {
        if (!self) return;
        self->appOpenAd = ad;
        self->RegisterEventHandlers(ad);
    });
}

void TavroAdsNetwork::RegisterEventHandlers(const std::shared_ptr<AppOpenAd>& ad) {
    const Ref<TavroAdsNetwork> self(this);
    // The opened and closing hooks bracket the time on screen with isAppOpenRunning, which keeps
    // OnApplicationPause from offering a second ad over the first. The closed hook then fetches
    // the successor.
    ads::AttachAppOpenHandlers(*ad, {.opened =
                                         [self] {
                                             if (self) self->isAppOpenRunning = true;
                                         },
                                     .closing =
                                         [self] {
                                             if (self) self->isAppOpenRunning = false;
                                         },
                                     .closed =
                                         [self] {
                                             if (self) self->LoadAppOpenAd();
                                         }});
}

// ---- pacing

double TavroAdsNetwork::SessionSeconds() const { return rh::Time::realtimeSinceStartup() - sessionStart_; }

// Stored time plus this run: with 120 s stored and 30 s into the session, this gives 150.
double TavroAdsNetwork::InstallSeconds() const { return playedBefore_ + SessionSeconds(); }

bool TavroAdsNetwork::PacingAllows(ads::FullScreenKind kind, const std::string& what) {
    const AdPacingValues levers = PellowConnection::instance->returnAdPacing();
    // Levers at their defaults hold nothing back. Shows are recorded all the same, so levers that
    // arrive during the session also count the earlier ones.
    if (levers == AdPacingValues{}) return true;
    // Only asks. The show operations record the ad themselves once it really goes up, so a request
    // that finds no ad costs nothing.
    const auto reason = pacing_.HoldBack(levers, kind, SessionSeconds(), InstallSeconds());
    if (!reason) return true;
    Debug::Log("Ad pacing held back " + what + ": " + *reason);
    return false;
}

void TavroAdsNetwork::StorePlayedSeconds() {
    if (!rh::Engine::Get().hasStore()) return;
    // Writes the whole total, not an addition. Since playedBefore_ stays fixed, storing at every
    // pause and again at quit counts no second twice.
    rh::PlayerPrefs::SetFloat(kPlayedSecondsKey, static_cast<float>(InstallSeconds()));
}

void TavroAdsNetwork::OnApplicationQuit() {
    if (instance == this) StorePlayedSeconds();
}

// The return to the foreground offers an app-open ad, unless it is the return from another full-screen ad.
void TavroAdsNetwork::OnApplicationPause(bool paused) {
    if (instance != this) return;
    // Comes before the test of AppOpenRequired, so the played time is kept even when app-open ads
    // are not wanted.
    if (paused) StorePlayedSeconds();
    if (!AppOpenRequired) return;
    if (paused) return;
    if (isAdRunning) return;
    // Uses up one return: after an interstitial closes, the next return to the foreground clears
    // the flag and shows nothing, and the one after that may offer an ad.
    if (isAdClosed) {
        isAdClosed = false;
        return;
    }
    if (isAppOpenRunning) return;
    // The remote switch and the pacing still have their say inside.
    ShowAppOpenAd();
}

// ---- registration

void TavroAdsNetwork::Bind(rh::Binder<TavroAdsNetwork>& b) {
    using T = TavroAdsNetwork;
    // The strings are independent of the member names: renaming a member leaves its bound name as
    // it was unless the string is changed too.
    b.Field("_consentController", &T::_consentController)
        .Field("PackageName", &T::PackageName)
        .Field("TestMode", &T::TestMode)
        .Field("OrvelIdAndroid", &T::OrvelIdAndroid)
        .Field("OrvelIdIOS", &T::OrvelIdIOS)
        .Field("RewardedPlacementId", &T::RewardedPlacementId)
        .Field("InterstitialPlacementId", &T::InterstitialPlacementId)
        .Field("_bannerType", &T::_bannerType)
        .Field("_bannerPositionRight", &T::_bannerPositionRight)
        .Field("statusOfBannerRight", &T::statusOfBannerRight)
        .Field("Admob_BannerRight", &T::Admob_BannerRight)
        .Field("_bannerPositionLeft", &T::_bannerPositionLeft)
        .Field("statusOfBannerLeft", &T::statusOfBannerLeft)
        .Field("Admob_BannerLeft", &T::Admob_BannerLeft)
        .Field("_customBannerPosition", &T::_customBannerPosition)
        .Field("statusOfCustomBanner", &T::statusOfCustomBanner)
        .Field("Admob_Custom_Banner", &T::Admob_Custom_Banner)
        .Field("Admob_Interstitial1", &T::Admob_Interstitial1)
        .Field("Admob_Rewarded", &T::Admob_Rewarded)
        .Field("AppOpenRequired", &T::AppOpenRequired)
        .Field("AdmobAppOpen", &T::AdmobAppOpen);
    // ShowRewardedAd is overloaded, so the cast is needed to pick the version without arguments;
    // the one that takes callbacks is not bound.
    b.Op("InitializeAds", &T::InitializeAds)
        .Op("RateUs", &T::RateUs)
        .Op("RequestCustomBanner", &T::RequestCustomBanner)
        .Op("BannerAdLoadedRight", &T::BannerAdLoadedRight)
        .Op("BannerAdLoadedLeft", &T::BannerAdLoadedLeft)
        .Op("CustomBannerAdLoaded", &T::CustomBannerAdLoaded)
        .Op("ShowBannerRight", &T::ShowBannerRight)
        .Op("ShowBannerLeft", &T::ShowBannerLeft)
        .Op("ShowCustomBanner", &T::ShowCustomBanner)
        .Op("HideBannerRight", &T::HideBannerRight)
        .Op("HideBannerLeft", &T::HideBannerLeft)
        .Op("HideCustomBanner", &T::HideCustomBanner)
        .Op("RemoveBannerRight", &T::RemoveBannerRight)
        .Op("RemoveBannerLeft", &T::RemoveBannerLeft)
        .Op("ShowInterstitial", &T::ShowInterstitial)
        .Op("LoadOrvelInterstitial", &T::LoadOrvelInterstitial)
        .Op("ShowOrvelInterstitial", &T::ShowOrvelInterstitial)
        .Op("ShowRewardedAd", static_cast<void (T::*)()>(&T::ShowRewardedAd))
        .Op("CreateAndLoadRewardedAd", &T::CreateAndLoadRewardedAd)
        .Op("LoadOrvelRewarded", &T::LoadOrvelRewarded)
        .Op("ShowOrvelRewarded", &T::ShowOrvelRewarded)
        .Op("ShowAppOpenAd", &T::ShowAppOpenAd)
        .Op("LoadAppOpenAd", &T::LoadAppOpenAd);
}

RH_REGISTER(TavroAdsNetwork);
