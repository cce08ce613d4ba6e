#pragma once
// Opens the menu's privacy-policy panel when its object is shown, until the player has accepted the
// policy once, so that it is read before the first play. The menu shows the object with its interface.
// One prompt at a time: while the consent form is on screen the panel waits for it to be answered.
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

class PolicyPrompt : public rh::Component {
public:
    void OnEnable() override;
    void Update() override;

private:
    void Prompt();
    bool waiting_ = false;
};
