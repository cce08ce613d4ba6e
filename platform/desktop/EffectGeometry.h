#pragma once
// Trails and particles turned into camera-facing triangles on the CPU, so all of them go out in one draw.
#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/RenderFrame.h"

namespace rh::desktop {

struct EffectVertex {
    glm::vec3 position;
    glm::vec2 uv;  // ribbon: (along 0..1, across -1..1); particle: -1..1 over the quad
    glm::vec4 color;
    float shape;  // 0 ribbon, 1 round particle
};

// A ribbon along the trail's points facing the camera, fading and narrowing towards its oldest end.
void AppendTrail(const TrailDraw& trail, glm::vec3 cameraPosition, std::vector<EffectVertex>& out);

// A square facing the camera (right and up are the camera's axes in the world).
void AppendParticle(const ParticleDraw& particle, glm::vec3 cameraRight, glm::vec3 cameraUp,
                    std::vector<EffectVertex>& out);

}  // namespace rh::desktop
