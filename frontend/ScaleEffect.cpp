#include "frontend/ScaleEffect.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerSettings.h"
#include "platform/engine/Registry.h"
#include "platform/motion/Tween.h"

RH_REGISTER(ScaleEffect);

void ScaleEffect::Bind(rh::Binder<ScaleEffect>& b) {
    b.Field("scaleX", &ScaleEffect::scaleX).Field("scaleY", &ScaleEffect::scaleY);
}

void ScaleEffect::Start() {
    if (rh::PlayerSettings::ReducedMotion()) return;  // no pulsing
    // The target's Z is 0, not 1: flat elements never show it.
    rh::tween::Scale(transform(), {scaleX, scaleY, 0.0f}, 0.5f).SetLoops(-1, rh::LoopType::Yoyo);
}
