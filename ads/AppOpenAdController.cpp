/*
 * Keeps one app-open ad in stock: the SDK's start triggers the first load, a finished load stores
 * the ad and hooks its events, and closing it loads the next. A failed load leaves appOpenAd null,
 * and nothing here retries until LoadAppOpenAd is called again.
 */
#include "ads/AppOpenAdController.h"

#include "ads/AppOpenEvents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/sdk/ads/AppOpenAd.h"
#include "platform/sdk/ads/MobileAds.h"

using rh::Debug;
using rh::Ref;
using rh::sdk::AppOpenAd;

void AppOpenAdController::Start() {
    rh::sdk::MobileAds::Initialize(
        [self = Ref<AppOpenAdController>(this)](const rh::sdk::InitializationStatus&) {
            if (auto* controller = self.get()) controller->LoadAppOpenAd();
        });
}

void AppOpenAdController::LoadAppOpenAd() {
    // The old ad goes before the request is made, so none is available until the new load
    // succeeds.
    if (appOpenAd) {
        appOpenAd->Destroy();
        appOpenAd.reset();
    }
    Debug::Log("Loading the app open ad.");
    ads::LoadAppOpen(_adUnitId, [self = Ref<AppOpenAdController>(this)](std::shared_ptr<AppOpenAd> ad) {
        if (!self) return;
        self->appOpenAd = ad;
        self->RegisterEventHandlers(ad);
    });
}

void AppOpenAdController::ShowAppOpenAd() {
    // A held ad can still be unshowable, so having one is not enough. This path only logs and
    // starts no load.
    if (!appOpenAd || !appOpenAd->CanShowAd()) {
        Debug::LogError("App open ad is not ready yet.");
        return;
    }
    Debug::Log("Showing app open ad.");
    appOpenAd->Show();
}

void AppOpenAdController::RegisterEventHandlers(const std::shared_ptr<AppOpenAd>& ad) {
    ads::AppOpenHooks hooks;
    hooks.closed = [self = Ref<AppOpenAdController>(this)] {
        if (self) self->LoadAppOpenAd();
    };
    ads::AttachAppOpenHandlers(*ad, std::move(hooks));
}

void AppOpenAdController::Bind(rh::Binder<AppOpenAdController>& b) {
    b.Field("_adUnitId", &AppOpenAdController::_adUnitId)
        .Op("LoadAppOpenAd", &AppOpenAdController::LoadAppOpenAd)
        .Op("ShowAppOpenAd", &AppOpenAdController::ShowAppOpenAd);
}

RH_REGISTER(AppOpenAdController);
