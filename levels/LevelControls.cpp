/*
 * Switches off each object listed in `hidden` at Start, passing over references that are empty.
 */
#include "levels/LevelControls.h"

#include "platform/engine/Registry.h"

RH_REGISTER(LevelControls);

void LevelControls::Bind(rh::Binder<LevelControls>& b) { b.Field("hidden", &LevelControls::hidden); }

void LevelControls::Start() {
    for (auto& control : hidden)
        if (control) control->SetActive(false);
}
