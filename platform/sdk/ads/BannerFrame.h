#pragma once
// Where a banner of a given size and anchor sits on a screen, as a phone places it: sizes are in dp and a
// dp grows with the screen's height by the same rule as the game's user interface, so a banner covers the
// same share of the layout at every window size.
#include "platform/sdk/ads/AdTypes.h"
#include "platform/sdk/consent/ScreenRect.h"

namespace rh::sdk {

// A screen is this many dp tall, whatever its pixels (1280x720 is one pixel per dp).
inline constexpr float kScreenHeightDp = 720.0f;

// Screen pixels per dp on a screen of this height.
float PixelsPerDp(float screenHeight);

// The banner's rectangle in screen pixels (origin top left); a smart banner takes the screen's width.
ScreenRect BannerFrame(AdSize size, AdPosition position, float screenWidth, float screenHeight);

}  // namespace rh::sdk
