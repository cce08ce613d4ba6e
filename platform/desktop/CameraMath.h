#pragma once
// The frame's camera as GL matrices. The game's world is left-handed like its scene files: looking along +Z
// with Y up, +X is on the right of the screen.
#include <glm/glm.hpp>

#include "platform/engine/RenderFrame.h"

namespace rh::desktop {

glm::mat4 ViewMatrix(const CameraView& camera);
glm::mat4 ProjectionMatrix(const CameraView& camera, float aspect);

// The six planes of a view-projection's frustum, normals pointing in (a point p is inside plane k when
// dot(planes[k], vec4(p, 1)) >= 0).
struct Frustum {
    glm::vec4 planes[6];
    bool SphereVisible(glm::vec3 centre, float radius) const;
};
Frustum FrustumOf(const glm::mat4& viewProjection);

}  // namespace rh::desktop
