#pragma once
// The consent SDK's consent form: loaded, then shown once; the player's answer dismisses it. Main thread
// only; every completion arrives on the main thread.
#include <functional>
#include <memory>
#include <optional>

#include "platform/sdk/consent/ConsentTypes.h"

namespace rh::sdk {

class ConsentSdk;

class ConsentForm {
    struct Key {};

public:
    using Completion = std::function<void(std::optional<FormError> error)>;

    // onLoaded gets a form or an error, never both.
    static void Load(
        std::function<void(std::shared_ptr<ConsentForm> form, std::optional<FormError> error)> onLoaded);
    // Loads a form and shows it when the status is required; otherwise completes at once without error.
    static void LoadAndShowConsentFormIfRequired(Completion onDismissed);

    // Puts the form on screen; onDismissed runs when the player has answered. A form shows only once.
    void Show(Completion onDismissed);
    int Id() const { return id_; }

    ConsentForm(Key, int id, std::weak_ptr<void> owner) : id_(id), owner_(std::move(owner)) {}

private:
    friend class ConsentSdk;
    int id_;
    bool shown_ = false;
    std::weak_ptr<void> owner_;  // the stand-in that loaded it; empty once that is gone
};

}  // namespace rh::sdk
