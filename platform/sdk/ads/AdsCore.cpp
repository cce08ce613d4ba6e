/*
 * Plays two ad networks for the game: a primary one with ad objects and events, and a fallback
 * one, OrvelAds, with placements and listeners. A call is logged, its outcome is worked out from
 * the behaviour settings and the network state, and the answer comes later through answers_. Both
 * networks share one full-screen slot: a show sets opening_, Open fills onScreen_, and Watched,
 * Click and Close act on it, with a serial number telling late timers whether their show is still
 * there. Primary events go through Raise, which may use the event thread, and fallback ones
 * through RaiseHere. Screen and ClickAt turn this state into a picture and clicks into actions.
 */
#include "platform/sdk/ads/AdsCore.h"

#include <algorithm>
#include <cmath>

#include "platform/sdk/ads/AppOpenAd.h"
#include "platform/sdk/ads/BannerFrame.h"
#include "platform/sdk/ads/InterstitialAd.h"
#include "platform/sdk/ads/RewardedAd.h"

namespace rh::sdk {

namespace {

// The actions an initialization callback hands to the event executor from the SDK's thread; they run on
// the main thread right after the callback.
thread_local std::vector<std::function<void()>>* handOver = nullptr;

// Leads from a show's kind to the kind that the behaviour settings are looked up by. Banner never
// comes out, as it is not a full-screen kind.
AdKind KindOf(FullScreenKind kind) {
    switch (kind) {
        case FullScreenKind::Rewarded:
            return AdKind::Rewarded;
        case FullScreenKind::AppOpen:
            return AdKind::AppOpen;
        case FullScreenKind::Interstitial:
            break;
    }
    return AdKind::Interstitial;
}

// The switch names each position without a default, so a compiler can warn when one is added; the
// final "?" is only for a value outside the enum.
const char* PositionWord(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top-left";
        case AdPosition::TopRight:
            return "top-right";
        case AdPosition::BottomLeft:
            return "bottom-left";
        case AdPosition::BottomRight:
            return "bottom-right";
        case AdPosition::Center:
            return "center";
    }
    return "?";
}

// A smart banner is created with a size of 0 by 0, so it is named by its type; others read like
// 320x50.
std::string SizeWord(AdSize size) {
    if (size.type == AdSize::Type::SmartBanner) return "smart";
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string ErrorText(const AdError& e) { return std::to_string(e.GetCode()) + " " + e.GetMessage(); }

// Whole amounts lose their decimals: 10 gives "10", where std::to_string of a double would give
// "10.000000". The bound of 1e15 keeps the cast within the range of long long.
std::string AmountText(double amount) {
    if (amount == std::floor(amount) && std::abs(amount) < 1e15)
        return std::to_string(static_cast<long long>(amount));
    return std::to_string(amount);
}

const Reward kReward{"coins", 10};
constexpr double kCloseButtonSize = 48, kCloseButtonMargin = 16;

// What an impression of each kind earns, in micros of a US dollar.
AdValue PaidValue(FullScreenKind kind) {
    // A micro is a millionth, so the 2500 of a rewarded ad is 0.0025 dollars.
    const std::int64_t micros = kind == FullScreenKind::Rewarded  ? 2500
                                : kind == FullScreenKind::AppOpen ? 1000
                                                                  : 1500;
    return {AdValue::PrecisionType::Estimated, micros, "USD"};
}

// The general template has no body, so loading an ad type without a specialization below fails to
// compile.
template <typename Ad>
constexpr AdKind KindFor();
template <>
constexpr AdKind KindFor<InterstitialAd>() {
    return AdKind::Interstitial;
}
template <>
constexpr AdKind KindFor<RewardedAd>() {
    return AdKind::Rewarded;
}
template <>
constexpr AdKind KindFor<AppOpenAd>() {
    return AdKind::AppOpen;
}

}  // namespace

// These words are both what the driver types for a kind and the start of the ad names in the log,
// so changing one changes both.
const char* AdKindWord(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
        case AdKind::AppOpen:
            return "appopen";
    }
    return "?";
}

AdsCore::AdsCore(SdkHost& h) : host(h), answers_(h) {
    placements_ = {{"Interstitial_Android", AdKind::Interstitial},
                   {"Interstitial_iOS", AdKind::Interstitial},
                   {"Rewarded_Android", AdKind::Rewarded},
                   {"Rewarded_iOS", AdKind::Rewarded}};
    // Only rewarded ads get their countdown here; the other kinds keep the default of AdBehaviour.
    Primary(AdKind::Rewarded).countdown = 5.0;
    Fallback(AdKind::Rewarded).countdown = 5.0;
    // Headless runs keep the default latencies and close an ad after two seconds by themselves.
    // Otherwise half a second is set for loads and 0.3 seconds for both initializations.
    if (host.Headless()) {
        autoClose_ = 2.0;
    } else {
        for (auto& b : primary_) b.latency = 0.5;
        for (auto& b : fallback_) b.latency = 0.5;
        initLatency_ = fallbackInitLatency_ = 0.3;
    }
}

AdsCore::~AdsCore() {
    // Initializations still under way are answered with nothing, so that no runner waits for them.
    initWork_.Stop();
    events_.Stop();
}

// Exceptions from the game's handlers stop here. On the event thread nothing else in this code
// would catch them, and the steps after an event, such as the impression after "opened", still
// have to run.
void AdsCore::Guarded(const std::function<void()>& fire) {
    try {
        fire();
    } catch (const std::exception& e) {
        host.LogError(std::string("ads: an event handler failed: ") + e.what());
    } catch (...) {
        host.LogError("ads: an event handler failed");
    }
}

// The line is logged before the handler runs, so anything the handler logs comes after it. On the
// event thread the caller waits for the handler, which keeps the order the same and lets the
// lambdas capture locals by reference. Guarded is called inside the job, so that an exception is
// caught on the thread where it is thrown.
void AdsCore::Raise(const std::string& line, const std::function<void()>& fire) {
    K(line);
    if (eventsOnMainThread)
        Guarded(fire);
    else
        events_.RunAndWait([&] { Guarded(fire); });
}

// Used for the fallback network, whose listeners are called on the current thread whatever
// eventsOnMainThread says.
void AdsCore::RaiseHere(const std::string& line, const std::function<void()>& fire) {
    K(line);
    Guarded(fire);
}

// Nullopt means the load fills. The network is checked first, so without a route even a forced
// fill or a forced error gives NetworkError.
std::optional<AdError> AdsCore::LoadOutcome(const AdBehaviour& b) const {
    if (!host.InternetReachable()) return AdError(AdErrorCode::NetworkError, "Network error.");
    switch (b.fill) {
        case AdBehaviour::Fill::NoFill:
            return AdError(AdErrorCode::NoFill, "No fill.");
        case AdBehaviour::Fill::Error:
            return AdError(b.errorCode, b.errorMessage);
        case AdBehaviour::Fill::Fill:
            break;
    }
    return std::nullopt;
}

// ---- primary network: initialization and the event executor

void AdsCore::SetEventsOnMainThread(bool on) {
    K(std::string("mobileads events-on-main-thread ") + (on ? "on" : "off"));
    // Raise reads the flag for each event, so loads already under way follow the new choice too.
    eventsOnMainThread = on;
}

void AdsCore::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    K("mobileads initialize");
    // The frame is booked from the latency alone, and the stall is left out of it. With a latency
    // of 0.3 and a stall of 2, the job takes 2.3 seconds in a window and 2 seconds headless, but
    // the booked frame is that of 0.3 seconds in both.
    auto delivery = host.Expect(AnswerScheduler::FramesFor(initLatency_));
    const double wait = (host.Headless() ? 0.0 : initLatency_) + initStall_;
    // The job stands for the SDK's initialization work. Its completion callback runs on the SDK's event
    // thread while the main thread waits at the booked frame, so whatever the callback calls (logs, loads)
    // is ordered as if the SDK had done it then; work it hands to the event executor follows on the main
    // thread.
    initWork_.After(
        std::chrono::duration<double>(wait),
        [this, delivery, onComplete = std::move(onComplete)] {
            delivery->Deliver(answers_.Guard([this, onComplete] {
                K("mobileads initialized");
                // The event thread fills this list through handOver and the main thread reads it
                // after RunAndWait has returned, so the two never touch it at once and no lock is
                // needed.
                std::vector<std::function<void()>> handed;
                events_.RunAndWait([&] {
                    // handOver is thread_local, so it has to be set inside the job: set outside,
                    // it would belong to the waiting thread and ExecuteInUpdate would not see it.
                    handOver = &handed;
                    try {
                        if (onComplete)
                            onComplete(InitializationStatus(
                                {{"rh.sdk.TestAdapter", {AdapterStatus::State::Ready, "Ready", 0}}}));
                    } catch (const std::exception& e) {
                        host.LogError(std::string("ads: the initialization callback failed: ") + e.what());
                    }
                    // The list is a local of the waiting function, so the pointer must not stay
                    // behind for later events on this thread.
                    handOver = nullptr;
                });
                // Each action is guarded on its own, so one that throws does not keep the rest
                // from running.
                for (const auto& action : handed) Guarded(action);
            }));
        },
        [delivery] { delivery->Deliver([] {}); });
}

// Inside the initialization callback the action joins the list that Initialize runs straight
// afterwards; from anywhere else it is posted to the host.
void AdsCore::ExecuteInUpdate(std::function<void()> action) {
    if (handOver)
        handOver->push_back(std::move(action));
    else
        host.Post(answers_.Guard([this, action = std::move(action)] { Guarded(action); }));
}

// ---- primary network: banners

std::shared_ptr<BannerView> AdsCore::CreateBanner(std::string adUnitId, AdSize size, AdPosition position) {
    const int id = NextId(AdKind::Banner);
    K("banner-" + std::to_string(id) + " create " + adUnitId + " " + SizeWord(size) + " " +
      PositionWord(position));
    auto view = std::make_shared<BannerView>(BannerView::Key{}, id, std::move(adUnitId), size, position,
                                             weak_from_this());
    // The list holds weak pointers, so the caller alone decides how long a view lives. Clearing
    // out dead and destroyed views at each creation keeps the list short, and what stays is in
    // order of creation, which Screen and ClickAt build on.
    std::erase_if(banners_, [](const auto& weak) {
        auto v = weak.lock();
        return !v || v->destroyed_;
    });
    banners_.push_back(view);
    return view;
}

void AdsCore::LoadBanner(BannerView& view) {
    const std::string name = "banner-" + std::to_string(view.id_);
    K(name + " load");
    const auto& b = Primary(AdKind::Banner);
    // The outcome is fixed now, at the request, so settings changed during the latency affect only
    // later loads. The weak pointer keeps a waiting load from holding the view alive.
    answers_.After(b.latency, [this, weak = view.weak_from_this(), name, error = LoadOutcome(b)] {
        auto v = weak.lock();
        // A view dropped or destroyed in the meantime gets no event and no log line.
        if (!v || v->destroyed_) return;
        // A failed load leaves loaded_ alone, so a banner filled by an earlier load remains on
        // screen.
        if (error) {
            Raise(name + " load-failed " + ErrorText(*error),
                  [&] { v->OnBannerAdLoadFailed.Invoke(*error); });
            return;
        }
        // Set before the event, so a handler already finds the banner loaded.
        v->loaded_ = true;
        Raise(name + " loaded", [&] { v->OnBannerAdLoaded.Invoke(); });
    });
}

// This also works before the load is done: Screen wants a banner both loaded and visible, so one
// hidden early stays hidden once it fills.
void AdsCore::SetBannerVisible(BannerView& view, bool visible) {
    K("banner-" + std::to_string(view.id_) + (visible ? " show" : " hide"));
    view.visible_ = visible;
}

void AdsCore::DestroyBanner(BannerView& view) {
    K("banner-" + std::to_string(view.id_) + " destroy");
    // Only a mark is set. Screen skips the view, a waiting load gives up on it, and the next
    // CreateBanner takes it off the list.
    view.destroyed_ = true;
}

// ---- primary network: full-screen ads

template <typename Ad>
void AdsCore::LoadFullScreen(const std::string& adUnitId,
                             std::function<void(std::shared_ptr<Ad>, std::optional<LoadAdError>)> onLoaded) {
    constexpr AdKind kind = KindFor<Ad>();
    // The id is taken at the request, so a load that fails uses one up as well.
    const int id = NextId(kind);
    const std::string name = std::string(AdKindWord(kind)) + "-" + std::to_string(id);
    K(name + " load " + adUnitId);
    const auto& b = Primary(kind);
    answers_.After(b.latency,
                   [this, id, adUnitId, name, error = LoadOutcome(b), onLoaded = std::move(onLoaded)] {
                       // The callback gets either a null ad with an error or an ad with no error,
                       // never both. An empty callback is allowed, and the log line is written all
                       // the same.
                       if (error) {
                           Raise(name + " load-failed " + ErrorText(*error), [&] {
                               if (onLoaded) onLoaded(nullptr, error);
                           });
                           return;
                       }
                       // After the callback nothing here holds the ad, so it lives on only if the
                       // game keeps the pointer.
                       auto ad = std::make_shared<Ad>(FullScreenAd::Key{}, id, adUnitId, weak_from_this());
                       Raise(name + " loaded", [&] {
                           if (onLoaded) onLoaded(ad, std::nullopt);
                       });
                   });
}

// The template's body is in this source file, so each ad type used from other files must be
// instantiated here. A new type needs a line here and a KindFor specialization.
template void AdsCore::LoadFullScreen<InterstitialAd>(
    const std::string&, std::function<void(std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>)>);
template void AdsCore::LoadFullScreen<RewardedAd>(
    const std::string&, std::function<void(std::shared_ptr<RewardedAd>, std::optional<LoadAdError>)>);
template void AdsCore::LoadFullScreen<AppOpenAd>(
    const std::string&, std::function<void(std::shared_ptr<AppOpenAd>, std::optional<LoadAdError>)>);

void AdsCore::ShowFullScreen(FullScreenAd& ad, std::function<void(const Reward&)> onReward) {
    const std::string name = ad.Name();
    K(name + " show");
    const auto& b = Primary(KindOf(ad.kind_));
    // The first matching reason wins, so an ad both shown and destroyed reports NotReady. None of
    // these failures sets shown_, so an ad refused because another was showing can be tried again.
    std::optional<AdError> error;
    if (ad.destroyed_)
        error = AdError(FullScreenErrorCode::NotReady, "The ad has been destroyed.");
    else if (ad.shown_)
        error = AdError(FullScreenErrorCode::AdReused, "The ad has already been shown.");
    else if (onScreen_ || opening_)
        error = AdError(FullScreenErrorCode::AlreadyShowing, "Another full-screen ad is showing.");
    else if (b.showFails)
        error = AdError(FullScreenErrorCode::Internal, b.showError);
    // Keeps the ad alive until the answer has run, even if the game lets go of it right after this
    // call. It requires the ad to be owned by a shared_ptr, as LoadFullScreen makes it.
    auto self = ad.shared_from_this();
    if (error) {
        answers_.Soon([this, self, name, error = *error] {
            Raise(name + " failed-to-open " + ErrorText(error),
                  [&] { self->OnAdFullScreenContentFailed.Invoke(error); });
        });
        return;
    }
    ad.shown_ = true;
    // Covers the time between this call and Open. Without it a second show in that gap would find
    // onScreen_ empty and be accepted.
    opening_ = true;
    OnScreen show;
    show.serial = ++lastShow_;
    show.kind = ad.kind_;
    show.ad = self;
    show.onReward = std::move(onReward);
    // Copied into the show, so a countdown changed later applies to the next one.
    show.countdown = b.countdown;
    answers_.Soon([this, show = std::move(show)] {
        // Cleared even when the ad was destroyed while waiting; otherwise every later show, of
        // either network, would be refused as already showing.
        opening_ = false;
        if (!show.ad->destroyed_) Open(show);
    });
}

void AdsCore::DestroyFullScreen(FullScreenAd& ad) {
    K(ad.Name() + " destroy");
    ad.destroyed_ = true;
    // Destroying the ad on screen removes it without a closed event and brings the game back to
    // the foreground. Destroying any other ad leaves the slot alone.
    if (onScreen_ && onScreen_->ad.get() == &ad) {
        onScreen_.reset();
        Foreground();
    }
}

// ---- the full-screen ad on screen, of either network

void AdsCore::Open(OnScreen show) {
    show.openedAt = host.RealTime();
    const int serial = show.serial;
    // The slot gets a copy. The local show stays valid for the events below even if a handler
    // empties the slot.
    onScreen_ = show;
    K("game background");
    // The game is in the background before the first event, so a handler of "opened" already sees
    // that state.
    host.SetGameInForeground(false);
    if (!show.Fallback()) {
        const auto& ad = show.ad;
        const std::string name = ad->Name();
        Raise(name + " opened", [&] { ad->OnAdFullScreenContentOpened.Invoke(); });
        // Each handler may destroy or close the ad, so the serial is checked again before the next
        // event. An ad destroyed in "opened" has neither an impression nor a payment.
        if (ShowingNow(serial)) Raise(name + " impression", [&] { ad->OnAdImpressionRecorded.Invoke(); });
        const AdValue value = PaidValue(show.kind);
        if (ShowingNow(serial))
            Raise(name + " paid " + std::to_string(value.value) + " " + value.currencyCode,
                  [&] { ad->OnAdPaid.Invoke(value); });
    } else {
        RaiseHere("orvel show-start " + show.placementId, [&] {
            if (auto l = show.listener.Get()) l->OnOrvelAdsShowStart(show.placementId);
        });
    }
    // If a handler removed the ad, no timers are started for it.
    if (!ShowingNow(serial)) return;
    if (show.countdown <= 0)
        Watched(serial);
    else
        answers_.After(show.countdown, [this, serial] { Watched(serial); });
    // Watched comes first, so an ad closed this way counts as seen in full. With a countdown of 5
    // and an automatic close at 2, the reward is earned at 2 seconds and the ad closes right
    // after; the timer at 5 then finds another serial or none and does nothing.
    if (autoClose_)
        answers_.After(*autoClose_, [this, serial] {
            Watched(serial);
            if (ShowingNow(serial)) Close(std::nullopt);
        });
}

// Called by the countdown, the automatic close, the close button and the earn command. Whichever
// comes first counts, and the others return at once.
void AdsCore::Watched(int serial) {
    if (!ShowingNow(serial) || onScreen_->watched) return;
    // Set before the reward event, so a handler that leads back here cannot earn twice.
    onScreen_->watched = true;
    // The fallback network has no reward event; its listener learns of a full view from the
    // completion state that Close passes.
    if (onScreen_->Fallback() || onScreen_->kind != FullScreenKind::Rewarded) return;
    // A copy, because the callback may take the ad off the screen and with it the stored function.
    const auto onReward = onScreen_->onReward;
    const Reward reward = kReward;
    Raise(onScreen_->ad->Name() + " earned " + AmountText(reward.amount) + " " + reward.type, [&] {
        if (onReward) onReward(reward);
    });
}

bool AdsCore::Close(std::optional<OrvelAdsShowCompletionState> state) {
    if (!onScreen_) return false;
    // The show is moved out and the slot emptied before the event, so a closed handler can ask for
    // the next ad without being told that one is showing.
    OnScreen show = std::move(*onScreen_);
    onScreen_.reset();
    // A given state wins over the watched flag. It reaches only the fallback listener, as the
    // primary closed event carries no state.
    const auto completion = state.value_or(show.watched ? OrvelAdsShowCompletionState::Completed
                                                        : OrvelAdsShowCompletionState::Skipped);
    auto closed = [this, show, completion] {
        if (!show.Fallback()) {
            Raise(show.ad->Name() + " closed", [&] { show.ad->OnAdFullScreenContentClosed.Invoke(); });
            return;
        }
        RaiseHere("orvel show-complete " + show.placementId + " " + OrvelAdsName(completion), [&] {
            if (auto l = show.listener.Get()) l->OnOrvelAdsShowComplete(show.placementId, completion);
        });
    };
    // Decides what the game meets first. With "before" it returns to the foreground and the closed
    // event follows as a later answer; with "after" the closed event is raised at once and the
    // foreground comes behind it.
    if (resumeBeforeClosed_) {
        Foreground();
        answers_.Soon(closed);
    } else {
        closed();
        Foreground();
    }
    return true;
}

void AdsCore::Foreground() {
    K("game foreground");
    host.SetGameInForeground(true);
}

bool AdsCore::CountdownOver() const {
    // Either sign is enough: an earn command can set watched early, and the clock may reach the
    // end before the countdown's answer has run. Opened at 100 with a countdown of 5, the ad can
    // be closed from 105 on.
    return onScreen_ && (onScreen_->watched || host.RealTime() >= onScreen_->openedAt + onScreen_->countdown);
}

bool AdsCore::Click() {
    if (!onScreen_) return false;
    // A copy keeps the ad or listener reference usable while the handler runs, even if it destroys
    // the ad.
    const OnScreen show = *onScreen_;
    if (show.Fallback())
        RaiseHere("orvel show-click " + show.placementId, [&] {
            if (auto l = show.listener.Get()) l->OnOrvelAdsShowClick(show.placementId);
        });
    else
        Raise(show.ad->Name() + " clicked", [&] { show.ad->OnAdClicked.Invoke(); });
    return true;
}

bool AdsCore::PressClose() {
    // While the countdown runs the press is refused and the ad stays.
    if (!CountdownOver()) return false;
    const int serial = onScreen_->serial;
    Watched(serial);
    // The reward handler called by Watched may already have removed the ad, and Close without this
    // check could hit a different show.
    if (ShowingNow(serial)) Close(std::nullopt);
    return true;
}

// ---- fallback network

void AdsCore::OrvelInitialize(const std::string& gameId, bool testMode,
                              IOrvelAdsInitializationListener* listener) {
    K("orvel initialize game=" + gameId + " test=" + (testMode ? "on" : "off"));
    // The reason is settled at the call and reported after the latency. A failure set by the
    // driver comes last, so it shows only when support, game ID and network are all in order.
    std::optional<std::pair<OrvelAdsInitializationError, std::string>> failure;
    if (!fallbackSupported)
        failure = {OrvelAdsInitializationError::InternalError, "OrvelAds is not supported on this device"};
    else if (gameId.empty())
        failure = {OrvelAdsInitializationError::InvalidArgument, "Game ID is empty"};
    else if (!host.InternetReachable())
        failure = {OrvelAdsInitializationError::InternalError, "No internet connection"};
    else
        failure = fallbackInitFailure_;
    answers_.After(fallbackInitLatency_, [this, ref = ListenerRef(listener), failure] {
        if (failure) {
            RaiseHere(std::string("orvel initialize-failed ") + OrvelAdsName(failure->first) + " " +
                          failure->second,
                      [&] {
                          if (auto l = ref.Get()) l->OnInitializationFailed(failure->first, failure->second);
                      });
            return;
        }
        // Set with the answer, not at the call, so a load made in between fails with
        // InitializeFailed. It comes before the listener, so a load started from
        // OnInitializationComplete is accepted. A later failed initialization does not clear it.
        fallbackInitialized = true;
        RaiseHere("orvel initialized", [&] {
            if (auto l = ref.Get()) l->OnInitializationComplete();
        });
    });
}

void AdsCore::OrvelLoad(const std::string& placementId, IOrvelAdsLoadListener* listener) {
    K("orvel load " + placementId);
    std::optional<std::pair<OrvelAdsLoadError, std::string>> failure;
    const auto placement = placements_.find(placementId);
    // Stays zero when the network is not initialized or the placement is unknown, so these errors
    // do not wait for the latency of a load.
    double latency = 0;
    if (!fallbackInitialized) {
        failure = {OrvelAdsLoadError::InitializeFailed, "OrvelAds is not initialized"};
    } else if (placement == placements_.end()) {
        failure = {OrvelAdsLoadError::InvalidArgument, "Placement " + placementId + " is not configured"};
    } else {
        const auto& b = Fallback(placement->second);
        latency = b.latency;
        if (!host.InternetReachable())
            failure = {OrvelAdsLoadError::InternalError, "No internet connection"};
        else if (b.fill == AdBehaviour::Fill::NoFill)
            failure = {OrvelAdsLoadError::NoFill, "No fill for placement " + placementId};
        else if (b.fill == AdBehaviour::Fill::Error)
            failure = {b.fallbackError, b.errorMessage};
    }
    answers_.After(latency, [this, placementId, ref = ListenerRef(listener), failure] {
        if (failure) {
            RaiseHere("orvel load-failed " + placementId + " " + OrvelAdsName(failure->first) + " " +
                          failure->second,
                      [&] {
                          if (auto l = ref.Get())
                              l->OnOrvelAdsFailedToLoad(placementId, failure->first, failure->second);
                      });
            return;
        }
        // Recorded before the listener is told, so it can show the placement straight from its
        // callback.
        fallbackLoaded_.insert(placementId);
        RaiseHere("orvel loaded " + placementId, [&] {
            if (auto l = ref.Get()) l->OnOrvelAdsAdLoaded(placementId);
        });
    });
}

void AdsCore::OrvelShow(const std::string& placementId, IOrvelAdsShowListener* listener) {
    K("orvel show " + placementId);
    const auto placement = placements_.find(placementId);
    // As for the primary network, the first reason wins. The order also protects the last test,
    // which may read the placement only after the one before has ruled out an unknown identifier.
    std::optional<std::pair<OrvelAdsShowError, std::string>> failure;
    if (!fallbackInitialized)
        failure = {OrvelAdsShowError::NotInitialized, "OrvelAds is not initialized"};
    else if (onScreen_ || opening_)
        failure = {OrvelAdsShowError::AlreadyShowing, "An ad is already showing"};
    else if (placement == placements_.end() || !fallbackLoaded_.contains(placementId))
        failure = {OrvelAdsShowError::NotReady, "Placement " + placementId + " is not ready"};
    else if (const auto& b = Fallback(placement->second); b.showFails)
        failure = {OrvelAdsShowError::VideoPlayerError, b.showError};
    ListenerRef ref(listener);
    if (failure) {
        answers_.Soon([this, placementId, ref, failure] {
            RaiseHere("orvel show-failure " + placementId + " " + OrvelAdsName(failure->first) + " " +
                          failure->second,
                      [&] {
                          if (auto l = ref.Get())
                              l->OnOrvelAdsShowFailure(placementId, failure->first, failure->second);
                      });
        });
        return;
    }
    // A load pays for one show, even if the placement was loaded twice. Refused shows return
    // above, so they leave the placement loaded.
    fallbackLoaded_.erase(placementId);
    opening_ = true;
    OnScreen show;
    show.serial = ++lastShow_;
    show.kind =
        placement->second == AdKind::Rewarded ? FullScreenKind::Rewarded : FullScreenKind::Interstitial;
    show.placementId = placementId;
    show.listener = ref;
    show.countdown = Fallback(placement->second).countdown;
    answers_.Soon([this, show = std::move(show)] {
        opening_ = false;
        Open(show);
    });
}

// ---- what is on screen

AdsScreen AdsCore::Screen() const {
    // Builds a fresh picture from the current state and changes nothing. Banners are listed even
    // while a full-screen ad covers them.
    AdsScreen screen;
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    for (const auto& weak : banners_) {
        const auto v = weak.lock();
        if (!v || v->destroyed_ || !v->loaded_ || !v->visible_) continue;
        const ScreenRect r = BannerFrame(v->size_, v->position_, w, h);
        screen.banners.push_back({v->id_, v->adUnitId_, r, "Test Ad"});
    }
    if (onScreen_) {
        const auto& s = *onScreen_;
        FullScreenAdOnScreen ad;
        ad.fallbackNetwork = s.Fallback();
        ad.kind = s.kind;
        ad.source = s.Fallback() ? s.placementId : s.ad->GetAdUnitID();
        ad.area = {0, 0, w, h};
        ad.label = "Test Ad";
        ad.title = s.kind == FullScreenKind::Rewarded  ? "Rewarded video"
                   : s.kind == FullScreenKind::AppOpen ? "App open"
                                                       : "Interstitial";
        const double left = s.openedAt + s.countdown - host.RealTime();
        // Rounds up, so 4.2 seconds left reads 5 and zero appears only when the time is over.
        // Taking off 1e-9 keeps a rounding error from turning 3.0000000001 into 4.
        ad.countdown = s.watched || left <= 0 ? 0 : static_cast<int>(std::ceil(left - 1e-9));
        const float size = static_cast<float>(kCloseButtonSize),
                    margin = static_cast<float>(kCloseButtonMargin);
        // Sits in the top right corner: on a screen 800 wide, its left edge is at 800 - 48 - 16 =
        // 736 and its top at 16.
        ad.closeButton = {w - size - margin, margin, size, size};
        ad.closeEnabled = CountdownOver();
        screen.fullScreen = ad;
    }
    return screen;
}

bool AdsCore::ClickAt(float x, float y) {
    // Clicks are tested against the same rectangles that Screen reports, so what is drawn and what
    // is hit agree.
    const auto screen = Screen();
    // A full-screen ad takes every click, even a press on a close button that is not enabled yet,
    // so nothing reaches the banners or the game below it.
    if (screen.fullScreen) {
        if (screen.fullScreen->closeButton.Contains(x, y))
            PressClose();
        else
            Click();
        return true;
    }
    // Goes from the newest banner to the oldest, so where two overlap the later one gets the
    // click.
    for (auto it = screen.banners.rbegin(); it != screen.banners.rend(); ++it) {
        if (!it->rect.Contains(x, y)) continue;
        for (const auto& weak : banners_)
            if (auto v = weak.lock(); v && v->id_ == it->id)
                Raise("banner-" + std::to_string(v->id_) + " clicked", [&] { v->OnAdClicked.Invoke(); });
        return true;
    }
    // False tells the caller that no ad was hit.
    return false;
}

}  // namespace rh::sdk
