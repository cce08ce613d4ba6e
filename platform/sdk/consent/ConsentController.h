#pragma once
// The consent-gathering component that ships with the ads SDK, for a scene to hold: asks whether ads may
// be requested, and gathers consent (fresh consent information, the form when one is required) once per
// call. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/sdk/consent/ConsentGatherer.h"

namespace rh {
template <class T>
class Binder;
}

namespace rh::sdk {

class ConsentController : public Component {
public:
    // The consent status is obtained or not required.
    bool CanRequestAds() const { return gatherer_.CanRequestAds(); }
    // onComplete runs once: with the message of the first failure, or with no text when all went well.
    void GatherConsent(std::function<void(std::optional<std::string> error)> onComplete) {
        gatherer_.GatherConsent(std::move(onComplete));
    }

    static void Bind(Binder<ConsentController>&) {}

private:
    ConsentGatherer gatherer_;
};

}  // namespace rh::sdk
