/*
 * Walks a chain of consent steps in which each callback starts the next: update the information,
 * load a form, show it if consent is required, and load again once it is dismissed. The chain ends
 * when no form is available, when the status is not Required, or at the first error, which is
 * logged and not retried.
 */
#include "ads/GDPRScript.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/sdk/consent/ConsentForm.h"
#include "platform/sdk/consent/ConsentInformation.h"
#include "platform/sdk/consent/ConsentSdk.h"

using rh::Debug;
using rh::Ref;
using namespace rh::sdk;

void GDPRScript::Start() {
    ConsentDebugSettings debugSettings;
    debugSettings.debugGeography = DebugGeography::EEA;
    if (const auto* sdk = ConsentSdk::Current())
        debugSettings.testDeviceHashedIds = {sdk->TestDeviceHashedId()};
    ConsentRequestParameters request;
    request.consentDebugSettings = debugSettings;
    request.tagForUnderAgeOfConsent = false;
    ConsentInformation::Update(request, [self = Ref<GDPRScript>(this)](std::optional<FormError> error) {
        if (self) self->OnConsentInfoUpdated(std::move(error));
    });
}

void GDPRScript::OnConsentInfoUpdated(std::optional<FormError> error) {
    if (error) {
        Debug::LogError(error->message);
        return;
    }
    if (ConsentInformation::IsConsentFormAvailable()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
    ConsentForm::Load(
        [self = Ref<GDPRScript>(this)](std::shared_ptr<ConsentForm> form, std::optional<FormError> error) {
            if (self) self->OnLoadConsentForm(std::move(form), std::move(error));
        });
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<ConsentForm> consentForm, std::optional<FormError> error) {
    if (error) {
        Debug::LogError(error->message);
        return;
    }
    // The form is kept even when it is not shown: once consent is given, the one loaded after the
    // dismissal stays here unshown.
    _consentForm = std::move(consentForm);
    if (ConsentInformation::GetConsentStatus() == ConsentStatus::Required)
        _consentForm->Show([self = Ref<GDPRScript>(this)](std::optional<FormError> showError) {
            if (self) self->OnShowForm(std::move(showError));
        });
}

void GDPRScript::OnShowForm(std::optional<FormError> error) {
    if (error) {
        Debug::LogError(error->message);
        return;
    }
    // A dismissal does not prove that consent was given. The reload leads back to the status test,
    // which shows the fresh form while the status is still Required.
    LoadConsentForm();
}

RH_REGISTER(GDPRScript);
