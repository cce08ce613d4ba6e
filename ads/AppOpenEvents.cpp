/*
 * Wraps loading an app-open ad and wiring its events, so that callers supply only what should
 * follow. A load reports through onLoaded on success alone; the caller then passes the ad to
 * AttachAppOpenHandlers, once per ad, as each call adds another set of handlers and log lines.
 */
#include "ads/AppOpenEvents.h"

#include "platform/engine/Engine.h"

using rh::Debug;
using rh::sdk::AdError;
using rh::sdk::AdValue;
using rh::sdk::AppOpenAd;
using rh::sdk::LoadAdError;

namespace ads {

void LoadAppOpen(const std::string& adUnitId, std::function<void(std::shared_ptr<AppOpenAd>)> onLoaded) {
    AppOpenAd::Load(
        adUnitId, rh::sdk::AdRequest{},
        [onLoaded = std::move(onLoaded)](std::shared_ptr<AppOpenAd> ad, std::optional<LoadAdError> error) {
            // A null ad without an error counts as a failure too; the line then carries no error
            // text.
            if (error || !ad) {
                Debug::LogError("app open ad failed to load an ad with error : " +
                                (error ? error->GetMessage() : std::string()));
                return;
            }
            // The response is read before the ad is moved away.
            Debug::Log("App open ad loaded with response : " + ad->GetResponseInfo().ToString());
            if (onLoaded) onLoaded(std::move(ad));
        });
}

void AttachAppOpenHandlers(AppOpenAd& ad, AppOpenHooks hooks) {
    ad.OnAdPaid += [](const AdValue& value) {
        Debug::Log("App open ad paid " + std::to_string(value.value) + " " + value.currencyCode + ".");
    };
    ad.OnAdImpressionRecorded += [] { Debug::Log("App open ad recorded an impression."); };
    ad.OnAdClicked += [] { Debug::Log("App open ad was clicked."); };
    ad.OnAdFullScreenContentOpened += [opened = std::move(hooks.opened)] {
        if (opened) opened();
        Debug::Log("App open ad full screen content opened.");
    };
    // closed comes last because its users start the next load there, which destroys this ad.
    ad.OnAdFullScreenContentClosed += [closing = std::move(hooks.closing), closed = std::move(hooks.closed)] {
        if (closing) closing();
        Debug::Log("App open ad full screen content closed.");
        if (closed) closed();
    };
    // A failed show only writes its line; no hook hears of it.
    ad.OnAdFullScreenContentFailed += [](const AdError& error) {
        Debug::LogError("App open ad failed to open full screen content with error : " + error.GetMessage());
    };
}

}  // namespace ads
