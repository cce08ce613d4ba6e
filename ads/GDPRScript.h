#pragma once
// Drives the consent SDK by itself: fresh consent information at start, a consent form loaded whenever
// one is available, and shown while consent is required, with a fresh form after each dismissal. The
// test device in its request is the consent SDK's `testdevice` setting. Independent of the ad manager.
#include <memory>
#include <optional>

#include "platform/engine/Component.h"
#include "platform/sdk/consent/ConsentTypes.h"

namespace rh {
template <class T>
class Binder;
namespace sdk {
class ConsentForm;
}
}  // namespace rh

class GDPRScript : public rh::Component {
public:
    void Start() override;

    static void Bind(rh::Binder<GDPRScript>&) {}

private:
    void OnConsentInfoUpdated(std::optional<rh::sdk::FormError> error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<rh::sdk::ConsentForm> consentForm,
                           std::optional<rh::sdk::FormError> error);
    void OnShowForm(std::optional<rh::sdk::FormError> error);

    std::shared_ptr<rh::sdk::ConsentForm> _consentForm;
};
