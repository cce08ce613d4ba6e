#pragma once
// A level's own sky and fog, put in place when the level is switched on: every level reads differently.
#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

class LevelLook : public rh::Component {
public:
    glm::vec4 skyTint{1.0f};
    float exposure = 1.0f;
    float skyRotation = 0.0f;
    glm::vec3 fogColor{0.75f, 0.85f, 0.95f};
    float fogStart = 40.0f;
    float fogEnd = 220.0f;
    int backdrop = 0;  // what stands far around the level: 0 hills, 1 mountains, 2 sea, 3 abyss

    void OnEnable() override;
    static void Bind(rh::Binder<LevelLook>& b);
};
