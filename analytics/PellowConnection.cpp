/*
 * Brings the analytics SDK up once there is a network, fetches its remote configuration and
 * answers from it which ads may show and how they are paced. Update handles initialization while a
 * coroutine asks for the configuration in rounds; the reply lands in OnRemoteConfigUpdated, which
 * stores the values and ends the rounds. Until connectionBuild is set, or with isUsingRemoteConfig
 * off, the answers are permissive: all switches are on and the pacing is the default.
 */
#include "analytics/PellowConnection.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "platform/engine/AppServices.h"
#include "platform/engine/Compat.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/sdk/analytics/AnalyticsService.h"

using rh::sdk::AnalyticsService;

void PellowConnection::Awake() {
    rh::DontDestroyOnLoad(&gameObject());
    // The first copy wins. A later one destroys its whole game object and returns before it can
    // take over instance.
    if (instance) {
        rh::Destroy(&gameObject());
        return;
    }
    instance = this;
}

void PellowConnection::Start() {
    // These assignments overwrite whatever the scene set in the same bound fields.
    BannerHandlerRight = "true";
    BannerHandlerLeft = "true";
    CustomBannerHandler = "true";
    InterstitialHandler = "true";
    OpenAppHandler = "true";
    StartCoroutine(EstablishRemoteConnection());
}

void PellowConnection::Update() {
    rh::sdk::AnalyticsSdk* sdk = AnalyticsService::Current();
    // Once the SDK is initialized each frame ends here, so reachability is queried only while
    // initialization is outstanding.
    if (!sdk || sdk->IsInitialized()) return;
    if (rh::Application::internetReachability() != rh::NetworkReachability::NotReachable) sdk->Initialize();
}

// One round of asking: a request after 2 seconds, then a 15 second wait before a new round.
// Unanswered requests thus go out at about 2, 19 and 36 seconds. A round that finds the SDK
// uninitialized skips its request but keeps the timing.
rh::Routine PellowConnection::EstablishRemoteConnection() {
    co_await rh::WaitForSeconds{2.0};
    rh::sdk::AnalyticsSdk* sdk = AnalyticsService::Current();
    if (sdk && sdk->IsInitialized()) {
        // The reply may come after this component is gone, so the callback holds a Ref and tests
        // it instead of capturing a bare this.
        sdk->UpdateRemoteConfig([self = rh::Ref<PellowConnection>(this)] {
            if (self) self->OnRemoteConfigUpdated();
        });
    }
    if (connectionBuild) co_return;
    co_await rh::WaitForSeconds{15.0};
    StartCoroutine(EstablishRemoteConnection());
}

void PellowConnection::OnRemoteConfigUpdated() {
    connectionBuild = true;
    if (rh::sdk::AnalyticsSdk* sdk = AnalyticsService::Current()) {
        BannerHandlerRight = sdk->GetRemoteValue("bannerRightDisplay", "true");
        BannerHandlerLeft = sdk->GetRemoteValue("bannerLeftDisplay", "true");
        CustomBannerHandler = sdk->GetRemoteValue("customBannerDisplay", "true");
        InterstitialHandler = sdk->GetRemoteValue("interstitialDisplay", "true");
        OpenAppHandler = sdk->GetRemoteValue("openAppDisplay", "true");
        ReadAdPacing(*sdk);
    }
    // The rounds test connectionBuild before their long wait, not after it. Without this stop, a
    // reply arriving during the wait would still be followed by another request.
    StopAllCoroutines();
}

namespace {

// A count or a number of seconds as the owner writes it: digits with an optional fraction, nothing else.
std::optional<double> ParseAmount(const std::string& text, bool whole) {
    // Signs, exponents and spaces are refused here, so "-5", "1e3" and " 30" all fail.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = rh::FromChars(text.data(), end, value);
    // The whole text must be consumed: "1.2.3" parses as 1.2 and stops early, so it is rejected.
    if (error != std::errc() || stop != end || !std::isfinite(value) || value < 0.0) return std::nullopt;
    // A count may be written "3.0", but "2.5" is refused.
    if (whole && value != std::floor(value)) return std::nullopt;
    return value;
}

}  // namespace

void PellowConnection::ReadAdPacing(rh::sdk::AnalyticsSdk& sdk) {
    const AdPacingValues defaults;
    const auto read = [&](const char* key, bool whole, auto& into, auto fallback) {
        // Only a key the configuration holds is asked for, so the defaults add nothing to the exchange.
        if (!sdk.HasRemoteValue(key)) {
            into = fallback;
            return;
        }
        const std::string text = sdk.GetRemoteValue(key, "");
        const std::optional<double> value = ParseAmount(text, whole);
        // The limit of 1000000 keeps a count small enough for the cast below to fit a 32-bit
        // integer. A bad value affects its own key only.
        if (!value || (whole && *value > 1e6)) {
            rh::Debug::LogError(std::string("Remote value of ") + key + " is not " +
                                (whole ? "a count" : "a number of seconds") + ": \"" + text +
                                "\"; the default stays");
            into = fallback;
            return;
        }
        into = static_cast<std::remove_reference_t<decltype(into)>>(*value);
    };
    read("adMinGapSeconds", false, pacing_.adMinGapSeconds, defaults.adMinGapSeconds);
    read("adMaxPerSession", true, pacing_.adMaxPerSession, defaults.adMaxPerSession);
    read("appOpenGapSeconds", false, pacing_.appOpenGapSeconds, defaults.appOpenGapSeconds);
    read("adGraceSeconds", false, pacing_.adGraceSeconds, defaults.adGraceSeconds);
}

AdPacingValues PellowConnection::returnAdPacing() const {
    if (!isUsingRemoteConfig || !connectionBuild) return AdPacingValues{};
    return pacing_;
}

bool PellowConnection::Allows(const std::string& handler) const {
    if (!isUsingRemoteConfig || !connectionBuild) return true;
    // The match is exact, so "True" or "1" switches the ad off.
    return handler == "true";
}

bool PellowConnection::returnBannerRightState() { return Allows(BannerHandlerRight); }
bool PellowConnection::returnBannerLeftState() { return Allows(BannerHandlerLeft); }
bool PellowConnection::returnCustomBannerState() { return Allows(CustomBannerHandler); }
bool PellowConnection::returnInterstitial() { return Allows(InterstitialHandler); }
bool PellowConnection::returnOpenApp() { return Allows(OpenAppHandler); }

void PellowConnection::Bind(rh::Binder<PellowConnection>& b) {
    b.Field("isUsingRemoteConfig", &PellowConnection::isUsingRemoteConfig)
        .Field("BannerHandlerRight", &PellowConnection::BannerHandlerRight)
        .Field("BannerHandlerLeft", &PellowConnection::BannerHandlerLeft)
        .Field("CustomBannerHandler", &PellowConnection::CustomBannerHandler)
        .Field("InterstitialHandler", &PellowConnection::InterstitialHandler)
        .Field("OpenAppHandler", &PellowConnection::OpenAppHandler);
}

RH_REGISTER(PellowConnection);
