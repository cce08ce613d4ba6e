#pragma once
// The consent stand-in's state and behaviour, shared by ConsentSdk, ConsentInformation and ConsentForm.
// Not for the game: it reaches the SDK through those three.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/consent/AnswerScheduler.h"
#include "platform/sdk/consent/ConsentSdk.h"

namespace rh::sdk {

struct ConsentSdk::Core : std::enable_shared_from_this<ConsentSdk::Core> {
    explicit Core(SdkHost& host);

    void Update(const ConsentRequestParameters& request,
                std::function<void(std::optional<FormError>)> onUpdated);
    void LoadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded);
    void ShowForm(ConsentForm& form, ConsentForm::Completion onDismissed);
    bool Answer(ConsentChoice choice);
    bool Command(const std::vector<std::string>& args, std::string& error);
    void Reset();

    bool CanRequestAds() const {
        return status == ConsentStatus::Obtained || status == ConsentStatus::NotRequired;
    }

    SdkHost& host;
    ConsentStatus status = ConsentStatus::Unknown;
    std::optional<ConsentStatus> forced;  // what updates report, when the driver says so
    std::string answer;                   // the player's stored answer: "", "consent" or "decline"
    bool formAvailable = false;           // as the last update found
    bool formOffered = true;              // whether updates find a form
    bool inEea = false;                   // where the device is without debug geography
    double latency = 0.0;
    std::optional<FormError> updateError, loadError, showError;
    std::string testDevice;  // the setting; empty for this machine's own identifier
    int nextFormId = 1;
    struct Showing {
        int formId = 0;
        ConsentForm::Completion onDismissed;
    };
    std::optional<Showing> showing;
    int screenWidth = 1280, screenHeight = 720;
    AnswerScheduler answers;  // declared last, so that answers stop before the rest goes

private:
    void K(const std::string& text) { host.Transcript('K', text); }
    void SetStatus(ConsentStatus next);
    void Save();
    void LoadStored();
};

}  // namespace rh::sdk
