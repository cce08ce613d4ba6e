#pragma once
// What the ad manager and the stand-alone app-open component share about an app-open ad: the load with
// its two log lines, and the six event handlers with theirs.
#include <functional>
#include <memory>
#include <string>

#include "platform/sdk/ads/AppOpenAd.h"

namespace ads {

// Loads an app-open ad with a fresh, empty request. A failure writes "app open ad failed to load an ad
// with error : " and the error's text; a success writes "App open ad loaded with response : " and the
// response information, then hands the ad to onLoaded.
void LoadAppOpen(const std::string& adUnitId,
                 std::function<void(std::shared_ptr<rh::sdk::AppOpenAd>)> onLoaded);

// Hooks into the opened and closed handlers: opened runs before the opened line, closing before the
// closed line and closed after it.
struct AppOpenHooks {
    std::function<void()> opened;
    std::function<void()> closing;
    std::function<void()> closed;
};
// Attaches the paid, impression, clicked, opened, closed and failed-to-open handlers with their lines.
void AttachAppOpenHandlers(rh::sdk::AppOpenAd& ad, AppOpenHooks hooks);

}  // namespace ads
