/*
 * Ties a body's place in the physics world to its component: enabling adds it, disabling or
 * destroying removes it, and forces asked for in between gather in fields the world reaches as a
 * friend.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace rh {

RH_REGISTER(Rigidbody);

void Rigidbody::Bind(Binder<Rigidbody>& b) {
    b.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("freezeRotation", &Rigidbody::freezeRotation)
        .Field("velocity", &Rigidbody::velocity)
        .Field("angularVelocity", &Rigidbody::angularVelocity)
        .Op("SetKinematic", &Rigidbody::SetKinematic);
}

// Calls add up: two of (0, 5, 0) leave (0, 10, 0) pending.
void Rigidbody::AddForce(const glm::vec3& force) { pendingForce_ += force; }
void Rigidbody::AddImpulse(const glm::vec3& impulse) { pendingImpulse_ += impulse; }

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Of(gameObject().engine())) w->Add(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Remove(*this);
}

// Covers a body destroyed while world_ is still set, so that the world keeps no pointer to it.
Rigidbody::~Rigidbody() {
    if (world_) world_->Remove(*this);
}

}  // namespace rh
