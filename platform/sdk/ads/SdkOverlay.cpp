#include "platform/sdk/ads/SdkOverlay.h"

#include "platform/sdk/ads/AdsSdk.h"

namespace rh::sdk {

SdkOverlay CurrentSdkOverlay() {
    SdkOverlay overlay;
    if (auto* ads = AdsSdk::Current()) overlay.ads = ads->Screen();
    if (auto* consent = ConsentSdk::Current()) overlay.consentForm = consent->FormOnScreen();
    return overlay;
}

bool SdkOverlayClick(float x, float y) {
    if (auto* consent = ConsentSdk::Current(); consent && consent->FormOnScreen()) {
        consent->ClickAt(x, y);
        return true;  // the form is modal: a click beside it goes nowhere else
    }
    auto* ads = AdsSdk::Current();
    return ads && ads->ClickAt(x, y);
}

bool SdkOverlayBack() {
    auto* ads = AdsSdk::Current();
    if (!ads || !ads->Screen().fullScreen) return false;
    ads->PressClose();
    return true;  // a full-screen ad swallows the back key even while its close button waits
}

void SetSdkOverlayScreenSize(int width, int height) {
    if (auto* ads = AdsSdk::Current()) ads->SetScreenSize(width, height);
    if (auto* consent = ConsentSdk::Current()) consent->SetScreenSize(width, height);
}

}  // namespace rh::sdk
