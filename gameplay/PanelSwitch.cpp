/*
 * Sets the active flag of its own object through two operations that Bind registers by name for
 * scene data.
 */
#include "gameplay/PanelSwitch.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

RH_REGISTER(PanelSwitch);

void PanelSwitch::Bind(rh::Binder<PanelSwitch>& b) {
    b.Op("Show", &PanelSwitch::Show).Op("Hide", &PanelSwitch::Hide);
}

void PanelSwitch::Show() { gameObject().SetActive(true); }
void PanelSwitch::Hide() { gameObject().SetActive(false); }
