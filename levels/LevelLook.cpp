/*
 * Copies the component's sky and fog fields into the engine's render settings whenever it is
 * enabled. Those settings belong to the engine, not to the level, so the look enabled last is the
 * one that stands.
 */
#include "levels/LevelLook.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/engine/RenderSettings.h"

RH_REGISTER(LevelLook);

void LevelLook::Bind(rh::Binder<LevelLook>& b) {
    b.Field("skyTint", &LevelLook::skyTint)
        .Field("exposure", &LevelLook::exposure)
        .Field("skyRotation", &LevelLook::skyRotation)
        .Field("fogColor", &LevelLook::fogColor)
        .Field("fogStart", &LevelLook::fogStart)
        .Field("fogEnd", &LevelLook::fogEnd)
        .Field("backdrop", &LevelLook::backdrop);
}

void LevelLook::OnEnable() {
    rh::RenderSettings& rs = gameObject().engine().renderSettings();
    rs.skybox.SetColor("_Tint", skyTint);
    rs.skybox.SetFloat("_Exposure", exposure);
    rs.skybox.SetFloat("_Rotation", skyRotation);
    // The skybox parameter is a float, so the whole-number choice is converted: 2 arrives as 2.0.
    rs.skybox.SetFloat("_Backdrop", static_cast<float>(backdrop));
    rs.fog = true;
    rs.fogColor = fogColor;
    rs.fogStart = fogStart;
    rs.fogEnd = fogEnd;
}
