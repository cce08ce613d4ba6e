/*
 * Collects the tagged objects anew in each update and turns to them in list order, so the last
 * usable one decides the final rotation.
 */
#include "gameplay/wayPointArrow.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Registry.h"

RH_REGISTER(wayPointArrow);

void wayPointArrow::FindDestinations() {
    Destinations.clear();
    for (rh::GameObject* o : gameObject().engine().FindAllWithTag("CheckPoints"))
        Destinations.emplace_back(o);
}

void wayPointArrow::Start() {
    // A missing DemoPlayed entry reads as 0 too, so a new player starts without the arrow.
    if (rh::PlayerPrefs::GetInt("DemoPlayed") == 0) {
        gameObject().SetActive(false);
        return;
    }
    FindDestinations();
}

void wayPointArrow::Update() {
    FindDestinations();
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    for (const auto& target : Destinations) {
        if (!target) continue;
        const glm::vec3 to = target->transform.position() - transform().position();
        const float length = glm::length(to);
        if (length < 1e-5f) continue;  // standing on it: no direction to face
        const glm::vec3 dir = to / length;
        // With the direction parallel to up, their cross product is zero and the look rotation has
        // no sideways axis to build on.
        if (glm::length(glm::cross(up, dir)) < 1e-5f) continue;  // straight above or below
        // The left-handed variant points the local +z axis along dir.
        transform().SetRotation(glm::quatLookAtLH(dir, up));
    }
}
