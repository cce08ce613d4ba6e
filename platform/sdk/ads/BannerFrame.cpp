/*
 * Turns a banner's dp size and its anchor into a pixel rectangle, scaling the size first and
 * placing it afterwards.
 */
#include "platform/sdk/ads/BannerFrame.h"

namespace rh::sdk {

// A height of zero or less yields 1, which keeps the h / dp division in BannerFrame defined.
float PixelsPerDp(float screenHeight) { return screenHeight > 0 ? screenHeight / kScreenHeightDp : 1.0f; }

ScreenRect BannerFrame(AdSize size, AdPosition position, float w, float h) {
    const float dp = PixelsPerDp(h);
    float bw = static_cast<float>(size.width) * dp, bh = static_cast<float>(size.height) * dp;
    if (size.type == AdSize::Type::SmartBanner) {
        // The smart size's height steps with the screen's height in dp, as the phone SDK's does.
        const float heightDp = h / dp;
        bw = w;
        // At 1920x1080 dp is 1.5 and heightDp is 720, so the banner is 50 dp, or 75 pixels, high.
        bh = (heightDp <= 400 ? 32.0f : heightDp <= 720 ? 50.0f : 90.0f) * dp;
    }
    // Top centre is the start, and each anchor changes only what differs: 320x50 on 1280x720
    // starts at x 480, y 0, and Bottom moves y to 670.
    float x = (w - bw) / 2, y = 0;
    switch (position) {
        case AdPosition::Top:
            break;
        case AdPosition::Bottom:
            y = h - bh;
            break;
        case AdPosition::TopLeft:
            x = 0;
            break;
        case AdPosition::TopRight:
            x = w - bw;
            break;
        case AdPosition::BottomLeft:
            x = 0, y = h - bh;
            break;
        case AdPosition::BottomRight:
            x = w - bw, y = h - bh;
            break;
        case AdPosition::Center:
            y = (h - bh) / 2;
            break;
    }
    return {x, y, bw, bh};
}

}  // namespace rh::sdk
