/*
 * Publishes one process-wide ads core and forwards the driver's and the desktop client's calls to
 * it. The constructor registers the core, then sends the ads.cfg settings through the same
 * HandleCommand path that the driver's commands take.
 */
#include "platform/sdk/ads/AdsSdk.h"

#include <atomic>
#include <cassert>
#include <stdexcept>

#include "platform/sdk/ads/AdsCore.h"
#include "platform/sdk/consent/SdkCommands.h"

namespace rh::sdk {

namespace {
std::atomic<AdsSdk*> runningSdk{nullptr};
std::atomic<AdsCore*> runningCore{nullptr};
}  // namespace

// Throws instead of returning null, so callers can use the reference unchecked; it stays valid
// only while the AdsSdk that owns the core lives.
AdsCore& RunningAds() {
    AdsCore* core = runningCore.load();
    if (!core) throw std::logic_error("the ads SDK is not running");
    return *core;
}

AdsSdk::AdsSdk(SdkHost& host) : core_(std::make_shared<AdsCore>(host)) {
    AdsSdk* none = nullptr;
    [[maybe_unused]] const bool first = runningSdk.compare_exchange_strong(none, this);
    assert(first && "one ads SDK stand-in at a time");
    runningCore.store(core_.get());
    ApplySettingsFile(host, "ads.cfg", [this](const std::vector<std::string>& args, std::string& error) {
        return HandleCommand(args, error);
    });
}

AdsSdk::~AdsSdk() {
    // Both pointers are cleared before core_ is released, because members go after the destructor
    // body: a late RunningAds() throws and doesn't hand out a dying core.
    runningCore.store(nullptr);
    runningSdk.store(nullptr);
}

AdsSdk* AdsSdk::Current() { return runningSdk.load(); }

bool AdsSdk::HandleCommand(const std::vector<std::string>& args, std::string& error) {
    return core_->Command(args, error);
}

void AdsSdk::SetScreenSize(int width, int height) {
    core_->screenWidth = width;
    core_->screenHeight = height;
}

AdsScreen AdsSdk::Screen() const { return core_->Screen(); }

bool AdsSdk::ClickAt(float x, float y) { return core_->ClickAt(x, y); }

bool AdsSdk::PressClose() { return core_->PressClose(); }

}  // namespace rh::sdk
