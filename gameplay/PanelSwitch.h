#pragma once
// Shows or hides its own object from a button: for the notices that the level controller opens and
// leaves for the player to close.
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

class PanelSwitch : public rh::Component {
public:
    void Show();
    void Hide();
    static void Bind(rh::Binder<PanelSwitch>& b);
};
