/*
 * Asks the menu to open its policy panel while the stored policy value is not 1, either at once or
 * on the first update after the consent form has left the screen.
 */
#include "frontend/PolicyPrompt.h"

#include "frontend/MenuScript.h"
#include "platform/engine/Registry.h"
#include "platform/sdk/consent/ConsentSdk.h"
#include "state/_PlayerPrefs.h"

RH_REGISTER(PolicyPrompt);

namespace {
bool ConsentFormUp() {
    const auto* consent = rh::sdk::ConsentSdk::Current();
    return consent != nullptr && consent->FormOnScreen().has_value();
}
}  // namespace

void PolicyPrompt::OnEnable() {
    waiting_ = false;
    if (_PlayerPrefs::GetPolicy() == 1) return;
    if (ConsentFormUp()) {
        waiting_ = true;
        return;
    }
    Prompt();
}

void PolicyPrompt::Update() {
    if (!waiting_ || ConsentFormUp()) return;
    waiting_ = false;
    // Read again here, since the stored value may have changed during the wait.
    if (_PlayerPrefs::GetPolicy() != 1) Prompt();
}

void PolicyPrompt::Prompt() {
    if (MenuScript* menu = MenuScript::instance.get()) menu->BtnPrivacyPolicy();
}
