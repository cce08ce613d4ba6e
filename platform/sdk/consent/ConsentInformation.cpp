/*
 * Passes each call straight to the running Core and keeps no state of its own, so the queries too
 * throw std::logic_error when no ConsentSdk is running.
 */
#include "platform/sdk/consent/ConsentInformation.h"

#include "platform/sdk/consent/ConsentCore.h"

namespace rh::sdk {

void ConsentInformation::Update(const ConsentRequestParameters& request,
                                std::function<void(std::optional<FormError>)> onUpdated) {
    ConsentSdk::Running().Update(request, std::move(onUpdated));
}

ConsentStatus ConsentInformation::GetConsentStatus() { return ConsentSdk::Running().status; }

bool ConsentInformation::IsConsentFormAvailable() { return ConsentSdk::Running().formAvailable; }

bool ConsentInformation::CanRequestAds() { return ConsentSdk::Running().CanRequestAds(); }

void ConsentInformation::Reset() { ConsentSdk::Running().Reset(); }

}  // namespace rh::sdk
