/*
 * Chains an information update to the form step and reduces the outcome to an optional message. An
 * update error ends the chain before the form is considered.
 */
#include "platform/sdk/consent/ConsentGatherer.h"

#include "platform/sdk/consent/ConsentForm.h"
#include "platform/sdk/consent/ConsentInformation.h"

namespace rh::sdk {

bool ConsentGatherer::CanRequestAds() const { return ConsentInformation::CanRequestAds(); }

void ConsentGatherer::GatherConsent(std::function<void(std::optional<std::string> error)> onComplete) {
    auto finish = [onComplete = std::move(onComplete)](std::optional<FormError> error) {
        if (!onComplete) return;
        if (error)
            onComplete(error->message);
        else
            onComplete(std::nullopt);
    };
    // The callback keeps its own copy of finish, because the answer arrives after this method has
    // returned.
    ConsentInformation::Update(request, [finish](std::optional<FormError> updateError) {
        if (updateError) {
            finish(updateError);
            return;
        }
        ConsentForm::LoadAndShowConsentFormIfRequired(finish);
    });
}

}  // namespace rh::sdk
