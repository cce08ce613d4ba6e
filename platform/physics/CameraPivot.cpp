#include "platform/physics/CameraPivot.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Rendering.h"
#include "platform/physics/PhysicsWorld.h"

namespace rh {

RH_REGISTER(CameraPivot);

void CameraPivot::Bind(Binder<CameraPivot>& b) {
    b.Field("ignore", &CameraPivot::ignore)
        .Field("probeRadius", &CameraPivot::probeRadius)
        .Field("returnSharpness", &CameraPivot::returnSharpness);
}

void CameraPivot::LateUpdate() {
    // A camera is held from the first frame it hangs here, where it hangs then, until it leaves.
    std::erase_if(held_, [&](const Held& h) {
        const GameObject* c = h.camera.get();
        return !c || c->parent() != &gameObject();
    });
    for (GameObject* child : gameObject().children()) {
        if (!child->GetComponent<Camera>()) continue;
        const bool known =
            std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.camera.get() == child; });
        if (!known) held_.push_back({child, child->transform.localPosition(), 1.0f});
    }

    PhysicsWorld* world = PhysicsWorld::Of(gameObject().engine());
    const glm::vec3 pivot = transform().position();
    const float k = returnSharpness > 0.0f ? 1.0f - std::exp(-returnSharpness * Time::deltaTime()) : 1.0f;
    for (Held& h : held_) {
        const glm::vec3 out = transform().TransformPoint(h.rest) - pivot;
        const float length = glm::length(out);
        float clear = 1.0f;
        RaycastHit hit;
        if (world && length > 0.0f && world->CameraCast(pivot, probeRadius, out, length, hit, ignore.get()))
            clear = std::clamp(hit.distance / length, 0.0f, 1.0f);
        // In at once, so nothing ever comes between; out gently, so a trunk passed does not make it jump.
        h.reach = clear < h.reach ? clear : h.reach + (clear - h.reach) * k;
        h.camera->transform.SetLocalPosition(h.rest * h.reach);
    }
}

}  // namespace rh
