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
        .Field("recenterMinSpeed", &CharacterCamera::recenterMinSpeed);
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

void CharacterCamera::LateUpdate() {
    GameObject* t = target.get();
    if (!t) return;
    const glm::vec2 drag = Input::LookDelta();
    yaw = std::remainder(yaw + drag.x * dragSpeed, 360.0f);
    pitch = std::clamp(pitch + drag.y * dragSpeed, minPitch, maxPitch);
    Recenter(t->transform.position(), drag != glm::vec2(0.0f));

    const glm::quat view = QuatFromEuler(glm::vec3(pitch, yaw, 0.0f));
    const glm::vec3 forward = view * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 pivot = t->transform.position() + glm::vec3(0.0f, pivotHeight, 0.0f);
    float reach = distance;
    // Pull in where level geometry or decor stands between the target and the camera.
    if (PhysicsWorld* world = PhysicsWorld::Of(gameObject().engine())) {
        RaycastHit hit;
        if (world->CameraCast(pivot, probeRadius, -forward, distance, hit, t))
            reach = std::max(0.0f, hit.distance);
    }
    glm::vec3 at = pivot - forward * reach;
    if (followSharpness > 0.0f) {
        const float k = 1.0f - std::exp(-followSharpness * Time::deltaTime());
        at = glm::mix(transform().position(), at, k);
    }
    transform().SetPosition(at);
    transform().SetRotation(view);
}

}  // namespace rh
