/*
 * Gives the fallback SDK's enums their transcript words and forwards its static calls to the
 * running ads core. OrvelAds has no state of its own: the initialized and supported flags are read
 * from the core at each call, and listeners are passed on as raw pointers.
 */
#include "platform/sdk/ads/OrvelAds.h"

#include "platform/sdk/ads/AdsCore.h"

namespace rh::sdk {

const char* OrvelAdsName(OrvelAdsInitializationError e) {
    switch (e) {
        case OrvelAdsInitializationError::InternalError:
            return "internal-error";
        case OrvelAdsInitializationError::InvalidArgument:
            return "invalid-argument";
        case OrvelAdsInitializationError::AdBlockerDetected:
            return "ad-blocker-detected";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers that check
    // enum switches can point out an enumerator without a word.
    return "?";
}

// Shares "internal-error" and "invalid-argument" with the initialization and show overloads, so a
// word alone does not tell which enum it came from.
const char* OrvelAdsName(OrvelAdsLoadError e) {
    switch (e) {
        case OrvelAdsLoadError::InitializeFailed:
            return "initialize-failed";
        case OrvelAdsLoadError::InternalError:
            return "internal-error";
        case OrvelAdsLoadError::InvalidArgument:
            return "invalid-argument";
        case OrvelAdsLoadError::NoFill:
            return "no-fill";
        case OrvelAdsLoadError::Timeout:
            return "timeout";
    }
    return "?";
}

const char* OrvelAdsName(OrvelAdsShowError e) {
    switch (e) {
        case OrvelAdsShowError::NotInitialized:
            return "not-initialized";
        case OrvelAdsShowError::NotReady:
            return "not-ready";
        case OrvelAdsShowError::VideoPlayerError:
            return "video-player-error";
        case OrvelAdsShowError::InvalidArgument:
            return "invalid-argument";
        case OrvelAdsShowError::NoConnection:
            return "no-connection";
        case OrvelAdsShowError::AlreadyShowing:
            return "already-showing";
        case OrvelAdsShowError::InternalError:
            return "internal-error";
    }
    return "?";
}

// "unknown" is a real state that a show can end with, unlike the "?" below it, which stands for no
// enumerator.
const char* OrvelAdsName(OrvelAdsShowCompletionState s) {
    switch (s) {
        case OrvelAdsShowCompletionState::Skipped:
            return "skipped";
        case OrvelAdsShowCompletionState::Completed:
            return "completed";
        case OrvelAdsShowCompletionState::Unknown:
            return "unknown";
    }
    return "?";
}

bool OrvelAds::isInitialized() { return RunningAds().fallbackInitialized; }

bool OrvelAds::isSupported() { return RunningAds().fallbackSupported; }

void OrvelAds::Initialize(const std::string& gameId, bool testMode,
                          IOrvelAdsInitializationListener* listener) {
    RunningAds().OrvelInitialize(gameId, testMode, listener);
}

// The placement id is the only link between a load and its later show; no ad object is handed
// back.
void OrvelAds::Load(const std::string& placementId, IOrvelAdsLoadListener* listener) {
    RunningAds().OrvelLoad(placementId, listener);
}

void OrvelAds::Show(const std::string& placementId, IOrvelAdsShowListener* listener) {
    RunningAds().OrvelShow(placementId, listener);
}

}  // namespace rh::sdk
