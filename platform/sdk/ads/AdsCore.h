#pragma once
// The ads stand-in's state and behaviour, shared by AdsSdk and the SDK classes the game calls (MobileAds,
// BannerView, the full-screen ads, OrvelAds). Not for the game.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/SdkHost.h"
#include "platform/engine/Worker.h"
#include "platform/sdk/ads/AdTypes.h"
#include "platform/sdk/ads/AdsScreen.h"
#include "platform/sdk/ads/BannerView.h"
#include "platform/sdk/ads/FullScreenAd.h"
#include "platform/sdk/ads/OrvelAds.h"
#include "platform/sdk/consent/AnswerScheduler.h"

namespace rh::sdk {

enum class AdKind { Banner, Interstitial, Rewarded, AppOpen };
// "banner", "interstitial", "rewarded", "appopen": the words of transcripts and commands.
const char* AdKindWord(AdKind kind);

// How loads and shows of one kind on one network go.
struct AdBehaviour {
    enum class Fill { Fill, NoFill, Error };
    Fill fill = Fill::Fill;
    int errorCode = AdErrorCode::Internal;                               // primary network
    OrvelAdsLoadError fallbackError = OrvelAdsLoadError::InternalError;  // fallback network
    std::string errorMessage;
    double latency = 0.0;
    double countdown = 0.0;
    bool showFails = false;
    std::string showError;
};

// A listener of the fallback network, with a way to tell that it is gone.
template <typename Listener>
struct ListenerRef {
    ListenerRef() = default;
    explicit ListenerRef(Listener* l) : listener(l), alive(l ? l->LifeToken() : std::weak_ptr<void>()) {}
    Listener* Get() const { return listener && alive.lock() ? listener : nullptr; }
    Listener* listener = nullptr;
    std::weak_ptr<void> alive;
};

class AdsCore : public std::enable_shared_from_this<AdsCore> {
public:
    explicit AdsCore(SdkHost& host);
    ~AdsCore();

    // Primary network.
    void SetEventsOnMainThread(bool on);
    void Initialize(std::function<void(const InitializationStatus&)> onComplete);
    void ExecuteInUpdate(std::function<void()> action);
    std::shared_ptr<BannerView> CreateBanner(std::string adUnitId, AdSize size, AdPosition position);
    void LoadBanner(BannerView& view);
    void SetBannerVisible(BannerView& view, bool visible);
    void DestroyBanner(BannerView& view);
    template <typename Ad>
    void LoadFullScreen(const std::string& adUnitId,
                        std::function<void(std::shared_ptr<Ad>, std::optional<LoadAdError>)> onLoaded);
    void ShowFullScreen(FullScreenAd& ad, std::function<void(const Reward&)> onReward);
    void DestroyFullScreen(FullScreenAd& ad);

    // Fallback network.
    void OrvelInitialize(const std::string& gameId, bool testMode, IOrvelAdsInitializationListener* listener);
    void OrvelLoad(const std::string& placementId, IOrvelAdsLoadListener* listener);
    void OrvelShow(const std::string& placementId, IOrvelAdsShowListener* listener);

    // The driver and the player.
    bool Command(const std::vector<std::string>& args, std::string& error);
    AdsScreen Screen() const;
    bool ClickAt(float x, float y);
    bool PressClose();

    SdkHost& host;
    bool eventsOnMainThread = false;
    bool fallbackSupported = true;
    bool fallbackInitialized = false;
    int screenWidth = 1280, screenHeight = 720;

private:
    struct OnScreen {
        int serial = 0;
        FullScreenKind kind = FullScreenKind::Interstitial;
        std::shared_ptr<FullScreenAd> ad;  // primary network
        std::function<void(const Reward&)> onReward;
        std::string placementId;  // fallback network
        ListenerRef<IOrvelAdsShowListener> listener;
        double openedAt = 0, countdown = 0;
        bool watched = false;
        bool Fallback() const { return ad == nullptr; }
    };

    void K(const std::string& text) { host.Transcript('K', text); }
    // Raises a primary-network event: writes its line, then runs it on the thread the option says.
    void Raise(const std::string& line, const std::function<void()>& fire);
    // Raises a fallback-network callback on the main thread.
    void RaiseHere(const std::string& line, const std::function<void()>& fire);
    void Guarded(const std::function<void()>& fire);

    AdBehaviour& Primary(AdKind kind) { return primary_[static_cast<int>(kind)]; }
    AdBehaviour& Fallback(AdKind kind) { return fallback_[kind == AdKind::Rewarded ? 1 : 0]; }
    std::optional<AdError> LoadOutcome(const AdBehaviour& b) const;
    int NextId(AdKind kind) { return ++lastId_[static_cast<int>(kind)]; }

    void Open(OnScreen show);
    bool ShowingNow(int serial) const { return onScreen_ && onScreen_->serial == serial; }
    void Watched(int serial);
    bool Close(std::optional<OrvelAdsShowCompletionState> state);
    void Foreground();
    bool CountdownOver() const;
    bool Click();
    bool BehaviourCommand(bool fallback, const std::vector<std::string>& args, std::string& error);
    bool InitCommand(bool fallback, const std::vector<std::string>& args, std::string& error);

    AdBehaviour primary_[4];
    AdBehaviour fallback_[2];  // interstitial, rewarded
    double initLatency_ = 0.0, initStall_ = 0.0, fallbackInitLatency_ = 0.0;
    std::optional<std::pair<OrvelAdsInitializationError, std::string>> fallbackInitFailure_;
    std::map<std::string, AdKind> placements_;
    std::set<std::string> fallbackLoaded_;
    std::optional<double> autoClose_;
    bool resumeBeforeClosed_ = true;
    int lastId_[4] = {};
    std::vector<std::weak_ptr<BannerView>> banners_;
    std::optional<OnScreen> onScreen_;
    bool opening_ = false;  // a show was accepted and opens at the next frame
    int lastShow_ = 0;

    // The SDK's initialization work, answered after its latency (and stall).
    Worker initWork_;
    // The primary SDK's own event thread, where ad events go when the game has not asked for them on the
    // main thread; the main thread waits while an event runs there, so the order of events stays fixed.
    Worker events_;
    AnswerScheduler answers_;  // declared last, so that no answer runs once the rest starts to go
};

// The running stand-in's core; throws std::logic_error when none is running.
AdsCore& RunningAds();

}  // namespace rh::sdk
