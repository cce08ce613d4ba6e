#pragma once
// The consent SDK's consent information: what the game asks before it requests ads. Main thread only;
// the answers of Update arrive on the main thread. Reaches the running ConsentSdk stand-in.
#include <functional>
#include <optional>

#include "platform/sdk/consent/ConsentTypes.h"

namespace rh::sdk {

class ConsentInformation {
public:
    // Asks for fresh consent information; onUpdated gets no error when the status and the form
    // availability were updated.
    static void Update(const ConsentRequestParameters& request,
                       std::function<void(std::optional<FormError> error)> onUpdated);
    // The status from the last update, or the one stored by an earlier run until then.
    static ConsentStatus GetConsentStatus();
    // Whether the last update found a form to load.
    static bool IsConsentFormAvailable();
    // The status is obtained or not required.
    static bool CanRequestAds();
    // Forgets the stored status and answer, as a fresh install.
    static void Reset();
};

}  // namespace rh::sdk
