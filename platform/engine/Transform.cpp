/*
 * Keeps an object's placement relative to its parent and works out world placement on request by
 * walking up the parents. No world value is stored, so a query costs one step per ancestor and
 * sees a moved parent at once. World setters turn their argument into the parent's space and end
 * in the local setters, which drop an equal value and otherwise mark the object in the engine's
 * change list. Euler angles are converted to and from quaternions at the edges; only the
 * quaternion is kept.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace rh {

glm::quat QuatFromEuler(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

// Undoes QuatFromEuler, giving angles in 0..360: a pitch of -90 comes back as 270. Different
// angles can name one rotation, so the result may differ from the angles once put in.
glm::vec3 EulerFromQuat(const glm::quat& qIn) {
    const glm::quat q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q);
    // m = Ry * Rx * Rz; m[2][1] is -sin(x) (column 2, row 1)
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near a pitch of 90 or -90 degrees yaw and roll turn about the same axis and can't be told
    // apart; the whole turn is then given to yaw and roll is 0.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        // Rounding can leave -0.0001, which the line above makes 359.9999; it is reported as 0.
        if (deg >= 359.9995f) deg = 0.0f;
        return deg;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

void Transform::Changed() { owner_.engine().transformChanges().Mark(owner_, TransformChanges::kPlacement); }

void Transform::SetLocalPosition(const glm::vec3& p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    Changed();
}

void Transform::SetLocalRotation(const glm::quat& q) {
    if (q == localRotation_) return;
    localRotation_ = q;
    Changed();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    if (s == localScale_) return;
    localScale_ = s;
    Changed();
}

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform : nullptr;
}

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::LocalToWorld() const {
    const Transform* p = parent();
    return p ? p->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

// Uses the parent's matrix only, since an object's own rotation and scale don't move its origin.
glm::vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? glm::vec3(p->LocalToWorld() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

// Needs non-zero scales in all the parents, because a flattened matrix has no inverse.
void Transform::SetPosition(const glm::vec3& world) {
    const Transform* p = parent();
    SetLocalPosition(p ? glm::vec3(glm::inverse(p->LocalToWorld()) * glm::vec4(world, 1.0f)) : world);
}

glm::quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const glm::quat& world) {
    const Transform* p = parent();
    SetLocalRotation(p ? glm::normalize(glm::inverse(p->rotation()) * world) : glm::normalize(world));
}

// Multiplies axis by axis and ignores rotation: a child turned 90 degrees about z under a parent
// scaled (2, 1, 1) still reports 2 on x.
glm::vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::eulerAngles() const { return EulerFromQuat(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(QuatFromEuler(d)); }
glm::vec3 Transform::localEulerAngles() const { return EulerFromQuat(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(QuatFromEuler(d)); }

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(world, 1.0f));
}
void Transform::Rotate(const glm::vec3& d) {
    SetLocalRotation(glm::normalize(localRotation_ * QuatFromEuler(d)));
}
void Transform::Translate(const glm::vec3& world) { SetPosition(position() + world); }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    owner_.SetParent(newParent ? &newParent->gameObject() : nullptr, worldPositionStays);
}

}  // namespace rh
