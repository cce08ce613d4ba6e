#include "platform/physics/CharacterCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/physics/PhysicsWorld.h"

namespace rh {

RH_REGISTER(CharacterCamera);

void CharacterCamera::Bind(Binder<CharacterCamera>& b) {
    b.Field("target", &CharacterCamera::target)
        .Field("distance", &CharacterCamera::distance)
        .Field("pivotHeight", &CharacterCamera::pivotHeight)
        .Field("yaw", &CharacterCamera::yaw)
        .Field("pitch", &CharacterCamera::pitch)
        .Field("minPitch", &CharacterCamera::minPitch)
        .Field("maxPitch", &CharacterCamera::maxPitch)
        .Field("dragSpeed", &CharacterCamera::dragSpeed)
        .Field("probeRadius", &CharacterCamera::probeRadius)
        .Field("followSharpness", &CharacterCamera::followSharpness)
        .Field("recenterSpeed", &CharacterCamera::recenterSpeed)
        .Field("recenterDelay", &CharacterCamera::recenterDelay)
        .Field("recenterMinSpeed", &CharacterCamera::recenterMinSpeed)
        .Field("minReach", &CharacterCamera::minReach)
        .Field("swingLimit", &CharacterCamera::swingLimit)
        .Field("swingSpeed", &CharacterCamera::swingSpeed);
}

void CharacterCamera::Recenter(const glm::vec3& targetAt, bool dragged) {
    const float dt = Time::deltaTime();
    const glm::vec3 moved = hasLast_ ? targetAt - lastTarget_ : glm::vec3(0.0f);
    lastTarget_ = targetAt;
    hasLast_ = true;
    sinceDrag_ = dragged ? 0.0f : sinceDrag_ + dt;
    if (recenterSpeed <= 0.0f || dt <= 0.0f || sinceDrag_ < recenterDelay) return;
    const glm::vec2 ground(moved.x, moved.z);
    if (glm::length(ground) / dt < recenterMinSpeed) return;
    const float heading = glm::degrees(std::atan2(ground.x, ground.y));
    const float off = std::remainder(heading - yaw, 360.0f);
    // Running back towards the camera is the player's choice of view, not a cue to spin round.
    if (std::abs(off) > 135.0f) return;
    const float step = recenterSpeed * dt;
    yaw = std::remainder(yaw + std::clamp(off, -step, step), 360.0f);
}

glm::vec3 CharacterCamera::Forward() const {
    const float y = glm::radians(yaw);
    return glm::vec3(std::sin(y), 0.0f, std::cos(y));
}

// How far out from the pivot the camera can stand, looking along this yaw at the current pitch, before
// level geometry or decor comes between it and the target.
float CharacterCamera::Reach(const glm::vec3& pivot, float viewYaw) const {
    const glm::vec3 forward = QuatFromEuler(glm::vec3(pitch, viewYaw, 0.0f)) * glm::vec3(0.0f, 0.0f, 1.0f);
    PhysicsWorld* world = PhysicsWorld::Of(gameObject().engine());
    RaycastHit hit;
    if (world && world->CameraCast(pivot, probeRadius, -forward, distance, hit, target.get()))
        return std::max(0.0f, hit.distance);
    return distance;
}

// The view's turn from yaw this frame. While the player's own view is blocked too near, it cuts to the
// nearest side that leaves the camera room (a cut, so the rider is never left behind the pole), and holds
// there; once the player's view is clear again it swings back.
float CharacterCamera::Swing(const glm::vec3& pivot, bool dragged) {
    const float want = std::min(minReach, distance);
    float goal = 0.0f;
    bool cut = false;
    if (minReach > 0.0f && swingLimit > 0.0f && !dragged && Reach(pivot, yaw) < want) {
        if (swing_ != 0.0f && Reach(pivot, yaw + swing_) >= want) {
            goal = swing_;
        } else {
            cut = true;
            constexpr float kStep = 15.0f;
            // The side it already leans to first, so that it does not flip between two.
            const float side = swing_ < 0.0f ? -1.0f : 1.0f;
            for (float off = kStep; off <= swingLimit + 1e-3f && goal == 0.0f; off += kStep) {
                if (Reach(pivot, yaw + side * off) >= want)
                    goal = side * off;
                else if (Reach(pivot, yaw - side * off) >= want)
                    goal = -side * off;
            }
        }
    }
    const float step = swingSpeed * Time::deltaTime();
    swing_ = cut || swingSpeed <= 0.0f ? goal : swing_ + std::clamp(goal - swing_, -step, step);
    return swing_;
}

void CharacterCamera::LateUpdate() {
    GameObject* t = target.get();
    if (!t) return;
    const glm::vec2 drag = Input::LookDelta();
    yaw = std::remainder(yaw + drag.x * dragSpeed, 360.0f);
    pitch = std::clamp(pitch + drag.y * dragSpeed, minPitch, maxPitch);
    const bool dragged = drag != glm::vec2(0.0f);
    Recenter(t->transform.position(), dragged);

    const glm::vec3 pivot = t->transform.position() + glm::vec3(0.0f, pivotHeight, 0.0f);
    const float viewYaw = yaw + Swing(pivot, dragged);
    const glm::quat view = QuatFromEuler(glm::vec3(pitch, viewYaw, 0.0f));
    const glm::vec3 forward = view * glm::vec3(0.0f, 0.0f, 1.0f);
    // Pull in where level geometry or decor stands between the target and the camera.
    const float reach = Reach(pivot, viewYaw);
    glm::vec3 at = pivot - forward * reach;
    if (followSharpness > 0.0f) {
        const float k = 1.0f - std::exp(-followSharpness * Time::deltaTime());
        at = glm::mix(transform().position(), at, k);
    }
    transform().SetPosition(at);
    transform().SetRotation(view);
}

}  // namespace rh
