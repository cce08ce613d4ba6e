#include "frontend/PolicyPrompt.h"

#include "frontend/MenuScript.h"
#include "platform/engine/Registry.h"
#include "state/_PlayerPrefs.h"

RH_REGISTER(PolicyPrompt);

void PolicyPrompt::OnEnable() {
    if (_PlayerPrefs::GetPolicy() == 1) return;
    if (MenuScript* menu = MenuScript::instance.get()) menu->BtnPrivacyPolicy();
}
