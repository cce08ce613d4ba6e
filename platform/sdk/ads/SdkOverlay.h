#pragma once
// What the ads and consent stand-ins put over the game, for the desktop client: it draws the overlay after
// the game's frame, hands clicks and the back key to it first, and tells it the screen size. Main thread.
#include <optional>

#include "platform/sdk/ads/AdsScreen.h"
#include "platform/sdk/consent/ConsentSdk.h"

namespace rh::sdk {

struct SdkOverlay {
    // Drawn in this order: banners, then the full-screen ad, then the consent form on top.
    AdsScreen ads;
    std::optional<ConsentFormOnScreen> consentForm;
};

// Empty when the stand-ins are not running.
SdkOverlay CurrentSdkOverlay();
// The consent form takes a click first, then the full-screen ad, then the banners. True when the
// overlay took it; the game should not see it then.
bool SdkOverlayClick(float x, float y);
// The back key: closes the full-screen ad once its close button works. True when it was used.
bool SdkOverlayBack();
void SetSdkOverlayScreenSize(int width, int height);

}  // namespace rh::sdk
