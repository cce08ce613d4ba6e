/*
 * Moves an object without the physics world: each fixed step damps the velocity, advances the
 * position read from the object, holds it within the limits and writes it back.
 */
#include "platform/physics/Rigidbody2D.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ui.h"

namespace rh {

RH_REGISTER(Rigidbody2D);

void Rigidbody2D::Bind(Binder<Rigidbody2D>& b) {
    b.Field("velocity", &Rigidbody2D::velocity)
        .Field("linearDamping", &Rigidbody2D::linearDamping)
        .Field("useLimits", &Rigidbody2D::useLimits)
        .Field("min", &Rigidbody2D::min)
        .Field("max", &Rigidbody2D::max);
}

glm::vec2 Rigidbody2D::position() const {
    if (auto* rt = GetComponent<RectTransform>()) return rt->anchoredPosition;
    return glm::vec2(transform().localPosition());
}

void Rigidbody2D::SetPosition(glm::vec2 p) {
    if (auto* rt = GetComponent<RectTransform>()) {
        rt->anchoredPosition = p;
        return;
    }
    const glm::vec3& at = transform().localPosition();
    transform().SetLocalPosition({p.x, p.y, at.z});
}

void Rigidbody2D::FixedUpdate() {
    const float dt = Time::fixedDeltaTime();
    // The floor at zero keeps strong damping from reversing the motion: 60 with a step of 0.02
    // gives 1 - 1.2, so the velocity becomes 0.
    velocity *= std::max(0.0f, 1.0f - linearDamping * dt);
    glm::vec2 p = position() + velocity * dt;
    if (useLimits) {
        // A limit acts as a wall: the body stops against it on that axis.
        for (int axis = 0; axis < 2; ++axis) {
            // The limits may be given in either order, but std::clamp needs lo <= hi.
            const float lo = std::min(min[axis], max[axis]), hi = std::max(min[axis], max[axis]);
            if (p[axis] < lo || p[axis] > hi) {
                p[axis] = std::clamp(p[axis], lo, hi);
                // Only the blocked axis stops, so the body can still slide along the limit.
                velocity[axis] = 0.0f;
            }
        }
    }
    SetPosition(p);
}

}  // namespace rh
