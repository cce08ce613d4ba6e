#pragma once
// The consent gatherer that ships with the ads SDK: asks for fresh consent information, shows the consent
// form when the SDK requires one, and reports once. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "platform/sdk/consent/ConsentTypes.h"

namespace rh::sdk {

class ConsentGatherer {
public:
    // The request it sends: debug geography EEA, no test devices, the under-age tag off.
    ConsentRequestParameters request{false, {DebugGeography::EEA, {}}};

    // Ads may be requested: the consent status is obtained or not required.
    bool CanRequestAds() const;
    // Updates the consent information, shows the form if required, then calls onComplete once: with the
    // message of the first failure, or with no text when all went well.
    void GatherConsent(std::function<void(std::optional<std::string> error)> onComplete);
};

}  // namespace rh::sdk
