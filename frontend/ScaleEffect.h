#pragma once
// Makes its element pulse for ever: a back-and-forth scale towards (scaleX, scaleY, 0) every 0.5 s.
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

class ScaleEffect : public rh::Component {
public:
    float scaleX = 1.0f;
    float scaleY = 1.0f;

    void Start() override;
    static void Bind(rh::Binder<ScaleEffect>& b);
};
