/*
 * Forwards form requests to a Core, which does the loading, showing and answering. The static
 * calls use whichever Core is running and throw std::logic_error when there is none, while Show
 * goes back to the Core that loaded the form.
 */
#include "platform/sdk/consent/ConsentForm.h"

#include "platform/sdk/consent/ConsentCore.h"

namespace rh::sdk {

void ConsentForm::Load(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded) {
    ConsentSdk::Running().LoadForm(std::move(onLoaded));
}

void ConsentForm::LoadAndShowConsentFormIfRequired(Completion onDismissed) {
    auto& core = ConsentSdk::Running();
    if (core.status != ConsentStatus::Required) {
        // Queued even though the outcome is known, so that the completion does not run inside the
        // caller's own call.
        core.answers.Soon([onDismissed = std::move(onDismissed)] {
            if (onDismissed) onDismissed(std::nullopt);
        });
        return;
    }
    core.LoadForm([onDismissed = std::move(onDismissed)](std::shared_ptr<ConsentForm> form,
                                                         std::optional<FormError> error) {
        if (error) {
            if (onDismissed) onDismissed(error);
            return;
        }
        form->Show(onDismissed);
    });
}

void ConsentForm::Show(Completion onDismissed) {
    auto owner = std::static_pointer_cast<ConsentSdk::Core>(owner_.lock());
    if (!owner) return;  // the stand-in that loaded it has stopped; nothing can show it
    owner->ShowForm(*this, std::move(onDismissed));
}

}  // namespace rh::sdk
