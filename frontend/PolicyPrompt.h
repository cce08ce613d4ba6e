#pragma once
// Opens the menu's privacy-policy panel when its object is shown, until the player has accepted the
// policy once, so that it is read before the first play. The menu shows the object with its interface.
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

class PolicyPrompt : public rh::Component {
public:
    void OnEnable() override;
};
