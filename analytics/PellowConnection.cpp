#include "analytics/PellowConnection.h"

#include "platform/engine/AppServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/sdk/analytics/AnalyticsService.h"

using rh::sdk::AnalyticsService;

void PellowConnection::Awake() {
    rh::DontDestroyOnLoad(&gameObject());
    if (instance) {
        rh::Destroy(&gameObject());
        return;
    }
    instance = this;
}

void PellowConnection::Start() {
    BannerHandlerRight = "true";
    BannerHandlerLeft = "true";
    CustomBannerHandler = "true";
    InterstitialHandler = "true";
    OpenAppHandler = "true";
    StartCoroutine(EstablishRemoteConnection());
}

void PellowConnection::Update() {
    rh::sdk::AnalyticsSdk* sdk = AnalyticsService::Current();
    if (!sdk || sdk->IsInitialized()) return;
    if (rh::Application::internetReachability() != rh::NetworkReachability::NotReachable) sdk->Initialize();
}

rh::Routine PellowConnection::EstablishRemoteConnection() {
    co_await rh::WaitForSeconds{2.0};
    rh::sdk::AnalyticsSdk* sdk = AnalyticsService::Current();
    if (sdk && sdk->IsInitialized()) {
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
    }
    StopAllCoroutines();
}

bool PellowConnection::Allows(const std::string& handler) const {
    if (!isUsingRemoteConfig || !connectionBuild) return true;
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
