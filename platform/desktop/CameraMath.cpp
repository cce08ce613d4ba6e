/*
 * Builds the view and projection matrices for a camera and tests spheres against the frustum of
 * their product. FrustumOf expects projection times view, so that its planes are in world space.
 */
#include "platform/desktop/CameraMath.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace rh::desktop {

glm::mat4 ViewMatrix(const CameraView& camera) {
    // Normalised first, because only a unit quaternion gives a pure rotation.
    const glm::mat3 axes = glm::mat3_cast(glm::normalize(camera.rotation));
    const glm::vec3 right = axes[0], up = axes[1], forward = axes[2];
    // Rows: camera right, up, and backwards (GL looks down -Z). This mirrors, so front faces turn clockwise.
    glm::mat4 view(1.0f);
    for (int i = 0; i < 3; ++i) {
        view[i][0] = right[i];
        view[i][1] = up[i];
        view[i][2] = -forward[i];
    }
    view[3] = glm::vec4(-glm::dot(right, camera.position), -glm::dot(up, camera.position),
                        glm::dot(forward, camera.position), 1.0f);
    return view;
}

glm::mat4 ProjectionMatrix(const CameraView& camera, float aspect) {
    // The limits keep the projection finite: near stays above zero and far at least twice as far.
    const float nearPlane = std::max(camera.nearPlane, 1e-3f);
    const float farPlane = std::max(camera.farPlane, nearPlane * 2.0f);
    return glm::perspective(glm::radians(std::clamp(camera.fovDegrees, 1.0f, 170.0f)),
                            std::max(aspect, 1e-3f), nearPlane, farPlane);
}

Frustum FrustumOf(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);  // rows of m as columns of t
    Frustum f;
    // A point is in view when -w <= x <= w, and likewise for y and z, so each plane is the w row
    // plus or minus another row.
    f.planes[0] = t[3] + t[0];
    f.planes[1] = t[3] - t[0];
    f.planes[2] = t[3] + t[1];
    f.planes[3] = t[3] - t[1];
    f.planes[4] = t[3] + t[2];
    f.planes[5] = t[3] - t[2];
    // Unit normals make the dot product a true distance, which SphereVisible compares with the
    // radius.
    for (auto& p : f.planes) p /= glm::length(glm::vec3(p));
    return f;
}

bool Frustum::SphereVisible(glm::vec3 centre, float radius) const {
    for (const auto& p : planes) {
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    }
    return true;
}

}  // namespace rh::desktop
