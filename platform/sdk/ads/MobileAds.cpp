/*
 * Passes the primary SDK's global calls on to the running ads core, which holds the event-thread
 * option and takes the queued work, so these classes keep no state.
 */
#include "platform/sdk/ads/MobileAds.h"

#include "platform/sdk/ads/AdsCore.h"

namespace rh::sdk {

void MobileAds::SetRaiseAdEventsOnMainThread(bool on) { RunningAds().SetEventsOnMainThread(on); }

bool MobileAds::RaisesAdEventsOnMainThread() { return RunningAds().eventsOnMainThread; }

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    RunningAds().Initialize(std::move(onComplete));
}

void MobileAdsEventExecutor::ExecuteInUpdate(std::function<void()> action) {
    RunningAds().ExecuteInUpdate(std::move(action));
}

}  // namespace rh::sdk
