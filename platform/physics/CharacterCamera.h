#pragma once
// An orbit camera behind a character: it follows the target, turns with the player's camera drag, and
// pulls in along its line of sight so that neither level geometry nor decor comes between it and the
// target. It lives on the camera object (or its rig) and can be switched off, after which the object
// stays where it is.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace rh {

class GameObject;

class CharacterCamera : public Component {
public:
    Ref<GameObject> target;
    float distance = 5.0f;
    float pivotHeight = 1.5f;  // the point looked at, above the target's origin
    float yaw = 0.0f;          // degrees about world up; 0 looks along +Z
    float pitch = 15.0f;       // degrees down
    float minPitch = -20.0f, maxPitch = 70.0f;
    float dragSpeed = 0.2f;     // degrees per pixel of camera drag
    float probeRadius = 0.2f;   // kept clear of walls
    float followSharpness = 0;  // 0: stay exactly on the orbit; else how quickly the rig catches up
    // Swinging back behind a running target once the player has left the camera alone for a while:
    // degrees per second (0: never), after how many seconds without a drag, from what ground speed.
    float recenterSpeed = 0.0f;
    float recenterDelay = 1.5f;
    float recenterMinSpeed = 1.0f;
    // Where what stands behind the target would bring the camera nearer than minReach (into the rider's
    // back: a pole it falls beside, a trunk it stands against), the view cuts round it, up to swingLimit
    // degrees to either side, and swings back at swingSpeed degrees a second once the player's view is
    // clear. Only the view turns: the stick keeps to yaw.
    float minReach = 1.5f;  // 0: never swing
    float swingLimit = 90.0f;
    float swingSpeed = 360.0f;

    // The horizontal forward of the view, which the stick is relative to.
    glm::vec3 Forward() const;

    void LateUpdate() override;
    static void Bind(Binder<CharacterCamera>& b);

private:
    void Recenter(const glm::vec3& targetAt, bool dragged);
    float Reach(const glm::vec3& pivot, float viewYaw) const;
    float Swing(const glm::vec3& pivot, bool dragged);
    float sinceDrag_ = 0.0f;
    float swing_ = 0.0f;  // degrees the view stands turned from yaw, round something behind the target
    glm::vec3 lastTarget_{0.0f};
    bool hasLast_ = false;
};

}  // namespace rh
