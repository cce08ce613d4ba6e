#pragma once
// A body that physics moves. Kinematic: it follows its object's transform (an animation, a path, the
// game) and pushes what it meets. Dynamic: gravity and collisions move it, and it writes its placement
// back to its object. Switching isKinematic off hands the body to gravity and collisions at the next
// fixed step. The fields are read and written by the world in each fixed step.
#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace rh {

class PhysicsWorld;

class Rigidbody : public Component {
public:
    float mass = 1.0f;
    float drag = 0.0f;  // linear damping, 0..1 per second
    float angularDrag = 0.05f;
    bool isKinematic = false;
    bool useGravity = true;
    bool freezeRotation = false;
    glm::vec3 velocity{0.0f};         // world units per second; written back after each step
    glm::vec3 angularVelocity{0.0f};  // radians per second

    void AddForce(const glm::vec3& force);  // applied over the next fixed step
    void AddImpulse(const glm::vec3& impulse);
    void SetKinematic(bool on) { isKinematic = on; }  // bindable

    void OnEnable() override;
    void OnDisable() override;
    ~Rigidbody() override;
    static void Bind(Binder<Rigidbody>& b);

protected:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    int slot_ = -1;
    glm::vec3 pendingForce_{0.0f}, pendingImpulse_{0.0f};
};

}  // namespace rh
