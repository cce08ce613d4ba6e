#pragma once
// The primary ads SDK's global calls: the option to raise ad events on the main thread, initialization,
// and the event executor that brings work to the main thread. Reaches the running AdsSdk stand-in.
#include <functional>

#include "platform/sdk/ads/AdTypes.h"

namespace rh::sdk {

class MobileAds {
public:
    // With the option on, every ad event and load completion is raised on the main thread; with it off (the
    // default) they are raised on the SDK's own event thread while the main thread waits for them.
    static void SetRaiseAdEventsOnMainThread(bool on);
    static bool RaisesAdEventsOnMainThread();
    // Starts initialization. onComplete runs on a thread of the SDK, never the main thread, once it is done,
    // every time this is called; work it hands to MobileAdsEventExecutor from there runs on the main thread
    // right after it, at a fixed frame.
    static void Initialize(std::function<void(const InitializationStatus& status)> onComplete);
};

class MobileAdsEventExecutor {
public:
    // Runs action on the main thread during the next frame. Thread-safe.
    static void ExecuteInUpdate(std::function<void()> action);
};

}  // namespace rh::sdk
