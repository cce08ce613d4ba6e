/*
 * Keeps each collider registered with the physics world for as long as it is enabled. OnEnable
 * hands it over, OnDisable and the destructor take it out, and NoteEdited passes on field changes
 * in between.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace rh {

RH_REGISTER(Collider);
RH_REGISTER(BoxCollider);
RH_REGISTER(SphereCollider);
RH_REGISTER(CapsuleCollider);

void Collider::Bind(Binder<Collider>& b) {
    b.Field("shape", &Collider::shape)
        .Field("center", &Collider::center)
        .Field("size", &Collider::size)
        .Field("radius", &Collider::radius)
        .Field("height", &Collider::height)
        .Field("isTrigger", &Collider::isTrigger)
        .Field("cameraOnly", &Collider::cameraOnly);
}
void BoxCollider::Bind(Binder<BoxCollider>& b) { b.Base<Collider>(); }
void SphereCollider::Bind(Binder<SphereCollider>& b) { b.Base<Collider>(); }
void CapsuleCollider::Bind(Binder<CapsuleCollider>& b) { b.Base<Collider>(); }

// SphereCollider's constructor already assigns shape, before a world has been set, so the null
// test is needed.
void NoteEdited(Collider& c) {
    if (c.world_) c.world_->Edited(c);
}

// The search starts at the collider's own object and passes over disabled bodies, so a part can
// end up with one further up.
Rigidbody* Collider::attachedRigidbody() const {
    for (GameObject* o = &gameObject(); o; o = o->parent())
        for (auto* rb : o->GetComponents<Rigidbody>())
            if (rb->enabled()) return rb;
    return nullptr;
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Of(gameObject().engine())) w->Add(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(*this, true);
}

// Passes false where OnDisable passes true: destruction ends contacts without a leave.
Collider::~Collider() {
    if (world_) world_->Remove(*this, false);
}

}  // namespace rh
