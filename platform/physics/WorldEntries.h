#pragma once
// What the physics world keeps for each collider and body, and the functions its files share: building
// (PhysicsBuild.cpp), the step (PhysicsStep.cpp), contacts and their events (PhysicsContacts.cpp) and
// queries (PhysicsQueries.cpp). Only those files include it.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/physics/CharacterBody.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/physics/Collider.h"
#include "platform/physics/CollisionGroups.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace rh::physics {

using namespace collision;

inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// Placement of an object in the world, split as Bullet wants it (Bullet bodies carry no scale).
struct Placement {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

inline Placement WorldPlacement(const Transform& t) {
    if (!t.parent()) return {t.localPosition(), t.localRotation(), t.localScale()};
    const glm::mat4 m = t.LocalToWorld();
    Placement p;
    p.position = glm::vec3(m[3]);
    p.scale =
        glm::vec3(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
    glm::mat3 r(glm::vec3(m[0]) / std::max(p.scale.x, 1e-6f), glm::vec3(m[1]) / std::max(p.scale.y, 1e-6f),
                glm::vec3(m[2]) / std::max(p.scale.z, 1e-6f));
    p.rotation = glm::normalize(glm::quat_cast(r));
    return p;
}

inline bool Same(const Placement& a, const Placement& b) {
    return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

// What a collider's Bullet shape was built from; a change of any of it rebuilds the shape.
struct ShapeKey {
    ColliderShape shape = ColliderShape::Box;
    glm::vec3 size{0.0f}, scale{0.0f};
    float radius = 0.0f, height = 0.0f;
    bool operator==(const ShapeKey&) const = default;
};

inline ShapeKey KeyOf(const Collider& c, const glm::vec3& scale) {
    return {c.shape, c.size, glm::abs(scale), c.radius, c.height};
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& k);

// A kinematic body's placement, as Bullet reads it at the start of each step to work out its motion.
struct KinematicMotion final : btMotionState {
    btTransform t = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = t; }
    void setWorldTransform(const btTransform&) override {}
};

inline btTransform MakeTransform(const glm::vec3& p, const glm::quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

struct BodyEntry;

// One registered collider. A trigger has a collision object of its own; static solid geometry is a
// child of the level's compound until it first moves, then it has an object of its own; a solid collider of a
// body is a child of the body's compound shape; a character's capsule is its own object, moved by its motor;
// a camera obstacle has an object of its own that meets nothing.
struct ColliderEntry {
    enum class Kind { Unbuilt, Static, Trigger, BodyPart, Character, Idle, CameraObstacle };
    Collider* collider = nullptr;
    GameObject* owner = nullptr;  // the collider's object
    long long id = 0;             // creation order: contacts are raised in this order
    Kind kind = Kind::Unbuilt;
    BodyEntry* body = nullptr;
    int childIndex = -1;  // in its body's compound, or in the level's
    bool inLevel = false;
    bool movedOut = false;  // static geometry that moved: it stays out of the level's compound
    bool pending = false;   // listed to be looked at in the next step
    bool recheck = false;   // a parent above it changed: it may belong to another body now
    ColliderEntry* nextOnObject = nullptr;  // the next collider of the same object in this world
    ShapeKey key;
    bool trigger = false;
    bool cameraOnly = false;
    glm::vec3 center{0.0f};
    Placement placed;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    CharacterBody* character = nullptr;
    std::vector<ColliderEntry*> parts;
    bool partsDirty = true;
    bool inWorld = false;
    bool kinematic = false;
    int group = kDynamic;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // the shape of a body with no solid collider
    std::unique_ptr<KinematicMotion> motion;
    std::unique_ptr<btRigidBody> body;
    glm::vec3 writtenPosition{0.0f};
    glm::quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 writtenVelocity{0.0f};
    // Shapes of removed parts that Bullet may still reach until the body is rebuilt at the next step.
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    // Character.
    ColliderEntry* capsule = nullptr;
    std::unique_ptr<btCapsuleShape> ownCapsule;
    std::unique_ptr<btCollisionObject> capsuleObject;
    std::unique_ptr<CharacterMotor> motor;
    bool motorActive = false;
    glm::vec3 capsuleOffset{0.0f};
    ShapeKey capsuleKey;
};

struct Contact {
    long long a, b;  // ids, the trigger's first (for two triggers, the lower)
    Collider* trigger;
    Collider* other;
    bool operator<(const Contact& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Contact& o) const { return a == o.a && b == o.b; }
};

// All static solid geometry as the children of one compound object: Bullet's per-object work in each
// step (bounds, islands, activation) then counts the level once, not once per collider. Its tree finds
// the children near a body, a ray or a character.
struct LevelShape final : btCompoundShape {
    LevelShape() : btCompoundShape(true, 0) {}
    // A moved child may reach out of the bounds: they grow to cover it (they never shrink, which costs
    // nothing but a looser fit).
    void Cover(const btVector3& lo, const btVector3& hi) {
        m_localAabbMin.setMin(lo);
        m_localAabbMax.setMax(hi);
    }
};

struct Level {
    LevelShape shape;
    btCollisionObject object;
    std::vector<ColliderEntry*> parts;  // by child index
    bool inWorld = false;
};

// Pairs with a trigger in them are not given to Bullet's contact generation: whether the two touch is
// all a trigger needs, and the exact test of their shapes finds it without a penetration solver.
struct Dispatcher final : btCollisionDispatcher {
    explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
        setNearCallback(&Near);
    }
    static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    PhysicsWorld::Impl* impl = nullptr;
};

// Tags on Bullet's objects: what their user pointer points at.
constexpr int kUserCollider = 1;
constexpr int kUserBody = 2;
constexpr int kUserLevel = 3;

}  // namespace rh::physics

namespace rh {

struct PhysicsWorld::Impl {
    using ColliderEntry = physics::ColliderEntry;
    using BodyEntry = physics::BodyEntry;
    using Contact = physics::Contact;

    btDefaultCollisionConfiguration config;
    physics::Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    physics::Level level;
    bool levelBoundsDirty = false;  // children were added: its bounds are registered again once
    long long nextId = 1;
    bool attachmentsDirty = false;  // bodies came or went: every collider may belong to another
    // Colliders to look at in the next step: new, edited, or moved (themselves or through a parent).
    std::vector<ColliderEntry*> pending;
    void Look(ColliderEntry& e, bool recheck) {
        e.recheck |= recheck;
        if (e.pending) return;
        e.pending = true;
        pending.push_back(&e);
    }
    std::unordered_map<const GameObject*, ColliderEntry*> byObject;  // an object's first collider here
    std::vector<TransformChanges::Entry> changed;                    // as taken from the engine
    std::vector<btCollisionObject*> moved;  // collision objects placed anew in this step
    std::vector<Contact> contacts;          // open (their enter raised), sorted
    std::vector<Contact> found;             // touching in this step, as the dispatcher met them
    struct Queued {
        Contact contact;
        bool enter;
        bool dropped = false;  // one side went away before it was raised
        // A destroyed side reads as empty here: its contacts end without a leave, as a scene unload does.
        Ref<Collider> trigger, other;
    };
    void Push(const Contact& k, bool enter) { queue.push_back({k, enter, false, k.trigger, k.other}); }
    std::vector<Queued> queue;  // enters and leaves waiting to be raised, in order
    bool raising = false;

    // The world's own bookkeeping in the components (PhysicsWorld is their friend).
    static int Slot(const Collider& c) { return c.slot_; }
    static PhysicsWorld* WorldOf(const Rigidbody& r) { return r.world_; }
    static int Slot(const Rigidbody& r) { return r.slot_; }
    static glm::vec3& Force(Rigidbody& r) { return r.pendingForce_; }
    static glm::vec3& Impulse(Rigidbody& r) { return r.pendingImpulse_; }
    static float& JumpRequest(CharacterBody& c) { return c.jumpRequest_; }
    static bool& Grounded(CharacterBody& c) { return c.grounded_; }

    Impl() {
        dispatcher.impl = this;
        world.setForceUpdateAllAabbs(false);  // static geometry is refreshed only when it moves
    }
};

}  // namespace rh

namespace rh::physics {

using World = PhysicsWorld::Impl;

// Building and taking down (PhysicsBuild.cpp).
inline bool IsTrigger(const Collider& c) { return c.isTrigger && !c.cameraOnly; }
BodyEntry* BodyOf(PhysicsWorld* world, World& m, const Collider& c);
void SetUser(btCollisionObject& o, void* entry, int kind);
btTransform PlacedTransform(const ColliderEntry& e);
btTransform PartTransform(const Placement& body, const Placement& part, const glm::vec3& center);
void AddToLevel(World& m, ColliderEntry& e);
void RemoveFromLevel(World& m, ColliderEntry& e);
void DropObject(World& m, ColliderEntry& e);
void DetachPart(ColliderEntry& e);
void Attach(PhysicsWorld* world, World& m, ColliderEntry& e);
void BuildOwnObject(World& m, ColliderEntry& e, bool moving);
void PlaceBody(World& m, BodyEntry& b);
void BuildRigidBody(World& m, BodyEntry& b);
void BuildCharacter(World& m, BodyEntry& b);

// Contacts (PhysicsContacts.cpp).
Collider* ColliderOf(const btCollisionObject* o, int childIndex);
const ColliderEntry* TriggerEntry(const btCollisionObject* o);

}  // namespace rh::physics
