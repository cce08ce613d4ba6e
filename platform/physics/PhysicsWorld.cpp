#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace rh {

struct PhysicsWorld::Impl {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
};

PhysicsWorld::PhysicsWorld(Engine& engine) : PhysicsWorld(engine, Settings{}) {}
PhysicsWorld::PhysicsWorld(Engine& engine, Settings settings) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->gravity = settings.gravity;
    engine_.SetPhysics(this);
}
PhysicsWorld::~PhysicsWorld() {
    if (engine_.physics() == this) engine_.SetPhysics(nullptr);
}
PhysicsWorld* PhysicsWorld::Of(const Engine& engine) { return dynamic_cast<PhysicsWorld*>(engine.physics()); }
void PhysicsWorld::Step(float) {}
bool PhysicsWorld::Raycast(const glm::vec3&, const glm::vec3&, float, RaycastHit&, bool, const GameObject*) const {
    return false;
}
bool PhysicsWorld::SphereCast(const glm::vec3&, float, const glm::vec3&, float, RaycastHit&, const GameObject*) const {
    return false;
}
GameObject* PhysicsWorld::Pick(glm::vec2) const { return nullptr; }
glm::vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::SetGravity(const glm::vec3& g) { impl_->gravity = g; }
int PhysicsWorld::openContacts() const { return 0; }
void PhysicsWorld::Add(Collider&) {}
void PhysicsWorld::Remove(Collider&, bool) {}
void PhysicsWorld::Add(Rigidbody&) {}
void PhysicsWorld::Remove(Rigidbody&) {}

}  // namespace rh
