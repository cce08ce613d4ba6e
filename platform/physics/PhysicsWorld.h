#pragma once
// The 3D physics world (Bullet) that the engine steps at 50 Hz of game time. Colliders and bodies join
// it when enabled; each step it takes the placement of static geometry, triggers and kinematic bodies
// from their objects, simulates, writes dynamic bodies and characters back, and raises trigger enter
// and leave on both objects of each contact, once per contact, in a stable order.
//
// The game creates one through its "physics" service; a test makes one for a bare engine:
//   rh::Engine engine(settings);  rh::PhysicsWorld world(engine);
#include <glm/glm.hpp>
#include <memory>

#include "platform/engine/Engine.h"

namespace rh {

class Collider;
class Rigidbody;
class GameObject;

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

class PhysicsWorld final : public PhysicsHook {
public:
    struct Settings {
        glm::vec3 gravity{0.0f, -9.81f, 0.0f};
        bool pickWithPointer = true;  // a press over a collider reaches its object's OnMouseDown/Drag/Up
    };

    explicit PhysicsWorld(Engine& engine);
    PhysicsWorld(Engine& engine, Settings settings);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world the engine steps, or nullptr when it has none.
    static PhysicsWorld* Of(const Engine& engine);

    void Step(float dt) override;

    // The nearest collider along a ray. Triggers are skipped unless asked for; colliders of `ignore`
    // (and its children) are skipped too.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                 bool hitTriggers = false, const GameObject* ignore = nullptr) const;
    // A sphere swept along a ray against solid colliders.
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                    RaycastHit& hit, const GameObject* ignore = nullptr) const;
    // A camera's probe: SphereCast that also meets the camera-only colliders (decor), so that a view kept
    // clear with it has neither walls nor trees between the camera and what it looks at.
    bool CameraCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                    RaycastHit& hit, const GameObject* ignore = nullptr) const;
    // The object under a screen point, seen through the main camera (triggers included).
    GameObject* Pick(glm::vec2 screen) const;

    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& g);
    Engine& engine() const { return engine_; }
    // Trigger contacts currently open (for tests and the benchmark).
    int openContacts() const;

    // Called by colliders and bodies as they are enabled, disabled and destroyed.
    void Add(Collider& c);
    void Edited(Collider& c);  // a field changed: its shape or placement is built again in the next step
    void Remove(Collider& c, bool sendLeave);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);

    struct Impl;

private:
    void FindContacts();
    void RaiseQueued();
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rh
