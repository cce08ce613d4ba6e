#pragma once
// The physics body of a walking character: a capsule moved by the physics world's character step.
// It walks on boxes, steps up small ledges, slides along walls, stands on moving and kinematic
// platforms and falls under gravity. The capsule is the CapsuleCollider on the same object (or the
// radius and height here when there is none); with its center at half its height the object's origin is
// at the feet. While isKinematic is set, physics no longer moves it: it
// follows its transform like any kinematic body. Being a Rigidbody, GetComponent<Rigidbody>() finds it.
//
// When its object is moved from outside (a parent platform, a respawn), the body follows at the next
// fixed step, so a character parented to a platform is carried by it.
#include <glm/glm.hpp>

#include "platform/physics/Rigidbody.h"

namespace rh {

class CharacterBody : public Rigidbody {
public:
    float radius = 0.35f;  // used without a CapsuleCollider
    float height = 1.8f;
    float stepHeight = 0.35f;  // ledges up to this height are climbed while walking
    float maxSlope = 50.0f;    // degrees
    float gravity = 25.0f;     // downward acceleration while in the air
    float maxFallSpeed = 40.0f;

    // Horizontal velocity wanted for the coming steps (world units per second); y is ignored.
    void Move(const glm::vec3& velocity) { moveVelocity_ = velocity; }
    const glm::vec3& moveVelocity() const { return moveVelocity_; }
    // Leaves the ground upwards at this speed, if standing on something.
    void Jump(float speed);
    bool isGrounded() const { return grounded_; }
    // The capsule's radius and full height in world units, after the object's scale.
    float WorldRadius() const;
    float WorldHeight() const;

    static void Bind(Binder<CharacterBody>& b);

private:
    friend class PhysicsWorld;
    glm::vec3 moveVelocity_{0.0f};
    float jumpRequest_ = 0.0f;
    bool grounded_ = false;
};

}  // namespace rh
