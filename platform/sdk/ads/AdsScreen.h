#pragma once
// What the ads stand-in has on screen, for the desktop client to draw: banners at their anchors and the
// full-screen test creative. Screen pixels, origin at the top left.
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/consent/ScreenRect.h"

namespace rh::sdk {

struct BannerOnScreen {
    int id = 0;  // the N of "banner-N" in the transcript
    std::string adUnitId;
    ScreenRect rect;
    std::string label;  // "Test Ad"
};

enum class FullScreenKind { Interstitial, Rewarded, AppOpen };

struct FullScreenAdOnScreen {
    bool fallbackNetwork = false;
    FullScreenKind kind = FullScreenKind::Interstitial;
    std::string source;  // the ad unit (primary network) or the placement (fallback network)
    ScreenRect area;     // the whole screen
    std::string label;   // "Test Ad"
    std::string title;   // "Interstitial", "Rewarded video", "App open"
    int countdown =
        0;  // whole seconds until the close button works (and a rewarded ad is earned); 0 once over
    ScreenRect closeButton;
    bool closeEnabled = false;
};

struct AdsScreen {
    std::vector<BannerOnScreen> banners;  // in creation order
    std::optional<FullScreenAdOnScreen> fullScreen;
};

}  // namespace rh::sdk
