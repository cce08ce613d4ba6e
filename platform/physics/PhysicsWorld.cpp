#include "platform/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Ui.h"
#include "platform/physics/CharacterBody.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace rh {
namespace {

btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// Which kinds of object meet in the broadphase. Static geometry never meets static geometry or static
// triggers, so a large level costs nothing while it stands still.
enum Group : int {
    kStatic = 1 << 1,
    kStaticTrigger = 1 << 6,
    kKinematic = 1 << 2,
    kMovingTrigger = 1 << 7,
    kDynamic = 1 << 0,
    kCharacter = 1 << 5,
    kNothing = 1 << 8,
};
constexpr int MaskOf(int group) {
    switch (group) {
        case kStatic: return kDynamic | kCharacter;
        case kStaticTrigger: return kDynamic | kKinematic | kCharacter | kMovingTrigger;
        case kKinematic: return kDynamic | kCharacter | kStaticTrigger;
        case kMovingTrigger: return kDynamic | kCharacter | kStaticTrigger;
        case kDynamic: return kStatic | kStaticTrigger | kKinematic | kMovingTrigger | kDynamic | kCharacter;
        case kCharacter: return kStatic | kStaticTrigger | kKinematic | kMovingTrigger | kDynamic;
        default: return 0;
    }
}

// Placement of an object in the world, split as Bullet wants it (Bullet bodies carry no scale).
struct Placement {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

Placement WorldPlacement(const Transform& t) {
    if (!t.parent()) return {t.localPosition, t.localRotation, t.localScale};
    const glm::mat4 m = t.LocalToWorld();
    Placement p;
    p.position = glm::vec3(m[3]);
    p.scale = glm::vec3(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
    glm::mat3 r(glm::vec3(m[0]) / std::max(p.scale.x, 1e-6f), glm::vec3(m[1]) / std::max(p.scale.y, 1e-6f),
                glm::vec3(m[2]) / std::max(p.scale.z, 1e-6f));
    p.rotation = glm::normalize(glm::quat_cast(r));
    return p;
}

bool Same(const Placement& a, const Placement& b) {
    return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

// What a collider's Bullet shape was built from; a change of any of it rebuilds the shape.
struct ShapeKey {
    ColliderShape shape = ColliderShape::Box;
    glm::vec3 size{0.0f}, scale{0.0f};
    float radius = 0.0f, height = 0.0f;
    bool operator==(const ShapeKey&) const = default;
};

ShapeKey KeyOf(const Collider& c, const glm::vec3& scale) {
    return {c.shape, c.size, glm::abs(scale), c.radius, c.height};
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& k) {
    const glm::vec3 s = k.scale;
    switch (k.shape) {
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(std::max(1e-3f, k.radius * std::max({s.x, s.y, s.z})));
        case ColliderShape::Capsule: {
            const float r = std::max(1e-3f, k.radius * std::max(s.x, s.z));
            const float h = std::max(0.0f, k.height * s.y - 2.0f * r);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ColliderShape::Box:
        default: {
            const glm::vec3 half = glm::max(glm::abs(k.size * s) * 0.5f, glm::vec3(1e-3f));
            return std::make_unique<btBoxShape>(ToBt(half));
        }
    }
}

// A kinematic body's placement, as Bullet reads it at the start of each step to work out its motion.
struct KinematicMotion final : btMotionState {
    btTransform t = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = t; }
    void setWorldTransform(const btTransform&) override {}
};

btTransform MakeTransform(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

}  // namespace

struct BodyEntry;

// One registered collider. A static collider or a trigger has a collision object of its own; a solid
// collider of a body is a child of the body's compound shape; a character's capsule is its ghost.
struct ColliderEntry {
    enum class Kind { Unbuilt, Static, Trigger, BodyPart, Character, Idle };
    Collider* collider = nullptr;
    long long id = 0;  // creation order: contacts are raised in this order
    Kind kind = Kind::Unbuilt;
    GameObject* parent = nullptr;  // the object's parent when built; a change re-attaches
    BodyEntry* body = nullptr;
    int childIndex = -1;
    ShapeKey key;
    bool trigger = false;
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
    std::unique_ptr<btPairCachingGhostObject> ghost;
    std::unique_ptr<btKinematicCharacterController> controller;
    bool controllerActive = false;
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

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostCallback;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    long long nextId = 1;
    bool attachmentsDirty = false;
    std::vector<Contact> contacts;  // open (their enter raised), sorted
    std::vector<Contact> found;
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
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
        world.setForceUpdateAllAabbs(false);  // static geometry is refreshed only when it moves
    }
};

// ---- construction ----

PhysicsWorld::PhysicsWorld(Engine& engine) : PhysicsWorld(engine, Settings{}) {}

PhysicsWorld::PhysicsWorld(Engine& engine, Settings settings) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(ToBt(settings.gravity));
    engine_.SetPhysics(this);
    if (settings.pickWithPointer) engine_.ui().worldPicker = [this](glm::vec2 p) { return Pick(p); };
    // Objects that were placed before the world existed join it now.
    for (auto& o : engine_.objects()) {
        if (!o->activeInHierarchy() || o->destroyed()) continue;
        for (auto* rb : o->GetComponents<Rigidbody>())
            if (rb->enabled()) Add(*rb);
        for (auto* c : o->GetComponents<Collider>())
            if (c->enabled()) Add(*c);
    }
}

PhysicsWorld::~PhysicsWorld() {
    Impl& m = *impl_;
    for (auto& e : m.colliders) {
        if (e->object) m.world.removeCollisionObject(e->object.get());
        e->collider->world_ = nullptr;
        e->collider->slot_ = -1;
    }
    for (auto& b : m.bodies) {
        if (b->controller && b->controllerActive) m.world.removeAction(b->controller.get());
        if (b->ghost) m.world.removeCollisionObject(b->ghost.get());
        if (b->body && b->inWorld) m.world.removeRigidBody(b->body.get());
        b->rb->world_ = nullptr;
        b->rb->slot_ = -1;
    }
    if (engine_.physics() == this) {
        engine_.SetPhysics(nullptr);
        engine_.ui().worldPicker = nullptr;
    }
}

PhysicsWorld* PhysicsWorld::Of(const Engine& engine) { return dynamic_cast<PhysicsWorld*>(engine.physics()); }

glm::vec3 PhysicsWorld::gravity() const { return ToGlm(impl_->world.getGravity()); }
void PhysicsWorld::SetGravity(const glm::vec3& g) { impl_->world.setGravity(ToBt(g)); }
int PhysicsWorld::openContacts() const { return static_cast<int>(impl_->contacts.size()); }

// ---- registration ----

namespace {

void DropObject(PhysicsWorld::Impl& m, ColliderEntry& e) {
    if (e.object) m.world.removeCollisionObject(e.object.get());
    e.object.reset();
    e.shape.reset();
}

// Removes entry `slot` by moving the last entry into its place and telling that one its new slot.
template <class E, class SlotOf>
void SwapRemove(std::vector<std::unique_ptr<E>>& entries, size_t slot, SlotOf slotOf) {
    if (slot + 1 != entries.size()) {
        entries[slot] = std::move(entries.back());
        slotOf(*entries[slot]) = static_cast<int>(slot);
    }
    entries.pop_back();
}

void DetachPart(ColliderEntry& e) {
    if (BodyEntry* b = e.body) {
        if (e.shape && e.kind != ColliderEntry::Kind::Trigger) b->retired.push_back(std::move(e.shape));
        std::erase(b->parts, &e);
        if (b->capsule == &e) b->capsule = nullptr;
        b->partsDirty = true;
    }
    e.body = nullptr;
    e.childIndex = -1;
}

}  // namespace

void PhysicsWorld::Add(Collider& c) {
    if (c.world_ == this) return;
    Impl& m = *impl_;
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &c;
    e->id = m.nextId++;
    c.world_ = this;
    c.slot_ = static_cast<int>(m.colliders.size());
    m.colliders.push_back(std::move(e));
}

void PhysicsWorld::Remove(Collider& c, bool sendLeave) {
    if (c.world_ != this) return;
    Impl& m = *impl_;
    const size_t slot = static_cast<size_t>(c.slot_);
    ColliderEntry& e = *m.colliders[slot];
    DetachPart(e);
    DropObject(m, e);
    c.world_ = nullptr;
    c.slot_ = -1;
    SwapRemove(m.colliders, slot, [](ColliderEntry& moved) -> int& { return moved.collider->slot_; });
    // Its open contacts end here, with a leave on both sides when the collider is switched off.
    std::vector<Contact> ended;
    std::erase_if(m.contacts, [&](const Contact& k) {
        if (k.trigger != &c && k.other != &c) return false;
        ended.push_back(k);
        return true;
    });
    // Entries waiting to be raised are marked, not erased: the queue may be being raised right now.
    for (auto& q : m.queue)
        if ((q.enter || !sendLeave) && (q.contact.trigger == &c || q.contact.other == &c)) q.dropped = true;
    if (!sendLeave) return;
    // The leave is raised in the fixed step: the next one, or this one when a contact handler did this.
    for (auto& k : ended) m.Push(k, false);
}

void PhysicsWorld::Add(Rigidbody& rb) {
    if (rb.world_ == this) return;
    Impl& m = *impl_;
    auto b = std::make_unique<BodyEntry>();
    b->rb = &rb;
    b->character = dynamic_cast<CharacterBody*>(&rb);
    rb.world_ = this;
    rb.slot_ = static_cast<int>(m.bodies.size());
    m.bodies.push_back(std::move(b));
    m.attachmentsDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& rb) {
    if (rb.world_ != this) return;
    Impl& m = *impl_;
    const size_t slot = static_cast<size_t>(rb.slot_);
    BodyEntry& b = *m.bodies[slot];
    for (auto& e : m.colliders)
        if (e->body == &b) {
            DetachPart(*e);
            DropObject(m, *e);
            e->kind = ColliderEntry::Kind::Unbuilt;
        }
    if (b.controller && b.controllerActive) m.world.removeAction(b.controller.get());
    if (b.ghost) m.world.removeCollisionObject(b.ghost.get());
    if (b.body && b.inWorld) m.world.removeRigidBody(b.body.get());
    rb.world_ = nullptr;
    rb.slot_ = -1;
    SwapRemove(m.bodies, slot, [](BodyEntry& moved) -> int& { return moved.rb->slot_; });
    m.attachmentsDirty = true;
}

// ---- building ----

namespace {

BodyEntry* BodyOf(PhysicsWorld* world, PhysicsWorld::Impl& m, const Collider& c) {
    Rigidbody* rb = c.attachedRigidbody();
    if (!rb || PhysicsWorld::Impl::WorldOf(*rb) != world) return nullptr;
    return m.bodies[static_cast<size_t>(PhysicsWorld::Impl::Slot(*rb))].get();
}

void SetUser(btCollisionObject& o, void* entry, int kind) {
    o.setUserPointer(entry);
    o.setUserIndex(kind);
}
constexpr int kUserCollider = 1;
constexpr int kUserBody = 2;

// Static geometry and triggers: a collision object that follows the collider's object.
void BuildOwnObject(PhysicsWorld::Impl& m, ColliderEntry& e, bool moving) {
    Collider& c = *e.collider;
    e.placed = WorldPlacement(c.transform());
    e.key = KeyOf(c, e.placed.scale);
    e.center = c.center;
    e.trigger = c.isTrigger;
    e.shape = MakeShape(e.key);
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e.object->setCollisionFlags(flags);
    // Asleep, Bullet leaves its bounds alone each step; we refresh them when the object moves. A trigger
    // riding on a body stays awake so it meets other triggers.
    e.object->setActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    const glm::vec3 offset = e.placed.rotation * (c.center * e.placed.scale);
    e.object->setWorldTransform(MakeTransform(e.placed.position + offset, e.placed.rotation));
    SetUser(*e.object, &e, kUserCollider);
    const int group = e.trigger ? (moving ? kMovingTrigger : kStaticTrigger) : kStatic;
    m.world.addCollisionObject(e.object.get(), group, MaskOf(group));
    e.kind = e.trigger ? ColliderEntry::Kind::Trigger : ColliderEntry::Kind::Static;
}

void Attach(PhysicsWorld* world, PhysicsWorld::Impl& m, ColliderEntry& e) {
    DetachPart(e);
    DropObject(m, e);
    Collider& c = *e.collider;
    e.parent = c.gameObject().parent();
    BodyEntry* b = BodyOf(world, m, c);
    if (c.isTrigger || !b) {
        BuildOwnObject(m, e, b != nullptr);
        e.body = nullptr;
        if (b) e.body = b;  // a trigger riding on a body: kept for same-body filtering, not a part
        return;
    }
    e.trigger = false;
    e.center = c.center;
    e.body = b;
    b->parts.push_back(&e);
    b->partsDirty = true;
    if (b->character) {
        const bool isCapsule = c.shape == ColliderShape::Capsule && &c.gameObject() == &b->rb->gameObject();
        if (isCapsule && !b->capsule) b->capsule = &e;
        e.kind = b->capsule == &e ? ColliderEntry::Kind::Character : ColliderEntry::Kind::Idle;
    } else {
        e.kind = ColliderEntry::Kind::BodyPart;
    }
}

// The placement of a part relative to its body's object, as a compound child transform.
btTransform PartTransform(const Placement& body, const Placement& part, const glm::vec3& center) {
    const glm::quat inv = glm::inverse(body.rotation);
    const glm::vec3 worldCenter = part.position + part.rotation * (center * part.scale);
    return MakeTransform(inv * (worldCenter - body.position), inv * part.rotation);
}

void AddBodyToWorld(PhysicsWorld::Impl& m, BodyEntry& b) {
    if (b.inWorld) m.world.removeRigidBody(b.body.get());
    const bool hasShape = b.compound->getNumChildShapes() > 0 &&
                          !(b.placeholder && b.compound->getChildShape(0) == b.placeholder.get());
    b.group = b.kinematic ? kKinematic : kDynamic;
    const int group = hasShape ? b.group : kNothing;
    m.world.addRigidBody(b.body.get(), group, hasShape ? MaskOf(group) : 0);
    b.inWorld = true;
}

void ApplyMass(BodyEntry& b) {
    btRigidBody& body = *b.body;
    Rigidbody& rb = *b.rb;
    if (b.kinematic) {
        body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                               ~btCollisionObject::CF_STATIC_OBJECT);
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setActivationState(DISABLE_DEACTIVATION);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                            btCollisionObject::CF_STATIC_OBJECT));
        const float mass = std::max(rb.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        b.compound->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
        body.setLinearVelocity(ToBt(rb.velocity));
        body.setAngularVelocity(ToBt(rb.angularVelocity));
    }
    body.updateInertiaTensor();
}

void BuildCompound(BodyEntry& b) {
    const Placement bodyAt = WorldPlacement(b.rb->transform());
    b.compound = std::make_unique<btCompoundShape>(false);
    int index = 0;
    for (ColliderEntry* p : b.parts) {
        Collider& c = *p->collider;
        p->placed = WorldPlacement(c.transform());
        p->key = KeyOf(c, p->placed.scale);
        p->center = c.center;
        p->shape = MakeShape(p->key);
        b.compound->addChildShape(PartTransform(bodyAt, p->placed, c.center), p->shape.get());
        p->childIndex = index++;
    }
    if (b.parts.empty()) {
        // A body without a solid collider still falls, but meets nothing.
        b.placeholder = std::make_unique<btSphereShape>(0.05f);
        b.compound->addChildShape(btTransform::getIdentity(), b.placeholder.get());
    }
}

// Puts the body where its object is, in its current mode (kinematic or dynamic), and into the world.
void PlaceBody(PhysicsWorld::Impl& m, BodyEntry& b) {
    const Placement at = WorldPlacement(b.rb->transform());
    const btTransform t = MakeTransform(at.position, at.rotation);
    b.motion->t = t;
    b.body->setMotionState(b.kinematic ? b.motion.get() : nullptr);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    ApplyMass(b);
    AddBodyToWorld(m, b);
    b.writtenPosition = at.position;
    b.writtenRotation = at.rotation;
    b.writtenVelocity = b.rb->velocity;
}

void BuildRigidBody(PhysicsWorld::Impl& m, BodyEntry& b) {
    if (b.body && b.inWorld) m.world.removeRigidBody(b.body.get());
    b.inWorld = false;
    BuildCompound(b);
    b.retired.clear();
    if (!b.motion) b.motion = std::make_unique<KinematicMotion>();
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.compound.get());
        b.body = std::make_unique<btRigidBody>(info);
        SetUser(*b.body, &b, kUserBody);
        b.kinematic = b.rb->isKinematic;
    } else {
        b.body->setCollisionShape(b.compound.get());
    }
    PlaceBody(m, b);
}

void BuildCharacter(PhysicsWorld::Impl& m, BodyEntry& b) {
    CharacterBody& ch = *b.character;
    if (b.controller && b.controllerActive) m.world.removeAction(b.controller.get());
    if (b.ghost) m.world.removeCollisionObject(b.ghost.get());
    b.controllerActive = false;
    b.controller.reset();
    b.ghost.reset();
    b.retired.clear();
    const Placement at = WorldPlacement(ch.transform());
    btConvexShape* shape = nullptr;
    if (ColliderEntry* cap = b.capsule) {
        Collider& c = *cap->collider;
        cap->placed = at;
        cap->key = KeyOf(c, at.scale);
        cap->center = c.center;
        cap->shape = MakeShape(cap->key);
        shape = static_cast<btConvexShape*>(cap->shape.get());
        b.capsuleOffset = c.center * at.scale;
        b.capsuleKey = cap->key;
    } else {
        const float r = std::max(1e-3f, ch.radius * std::max(at.scale.x, at.scale.z));
        const float h = std::max(0.0f, ch.height * at.scale.y - 2.0f * r);
        b.ownCapsule = std::make_unique<btCapsuleShape>(r, h);
        shape = b.ownCapsule.get();
        b.capsuleOffset = glm::vec3(0.0f, ch.height * at.scale.y * 0.5f, 0.0f);
        b.capsuleKey = {ColliderShape::Capsule, glm::vec3(0.0f), at.scale, ch.radius, ch.height};
    }
    b.ghost = std::make_unique<btPairCachingGhostObject>();
    b.ghost->setCollisionShape(shape);
    b.ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    b.ghost->setWorldTransform(MakeTransform(at.position + b.capsuleOffset, glm::quat(1, 0, 0, 0)));
    if (b.capsule) SetUser(*b.ghost, b.capsule, kUserCollider);
    else SetUser(*b.ghost, nullptr, 0);
    m.world.addCollisionObject(b.ghost.get(), kCharacter, MaskOf(kCharacter));
    b.controller = std::make_unique<btKinematicCharacterController>(b.ghost.get(), shape, ch.stepHeight,
                                                                    btVector3(0, 1, 0));
    // The controller turns its ghost as if the capsule stood along Z; ours stands along Y, as built.
    b.ghost->setWorldTransform(MakeTransform(at.position + b.capsuleOffset, glm::quat(1, 0, 0, 0)));
    b.controller->setUseGhostSweepTest(false);  // sweep against the whole world: ledges beyond the pair cache
    b.controller->setMaxPenetrationDepth(0.0f);  // push out of any overlap, so feet rest on the surface
    b.kinematic = ch.isKinematic;
    if (!b.kinematic) {
        m.world.addAction(b.controller.get());
        b.controllerActive = true;
    }
    b.writtenPosition = at.position;
    b.writtenRotation = at.rotation;
}

}  // namespace

// ---- the step ----

namespace {

void RefreshAttachments(PhysicsWorld* world, PhysicsWorld::Impl& m) {
    for (auto& e : m.colliders) {
        Collider& c = *e->collider;
        if (e->kind == ColliderEntry::Kind::Unbuilt || c.isTrigger != e->trigger) {
            Attach(world, m, *e);
            continue;
        }
        // A new parent matters only when it puts the collider under another body (a character stepping
        // onto a platform keeps its own body and its motion).
        const bool moved = e->parent != c.gameObject().parent();
        e->parent = c.gameObject().parent();
        if ((moved || m.attachmentsDirty) && BodyOf(world, m, c) != e->body) Attach(world, m, *e);
    }
    m.attachmentsDirty = false;
    for (auto& b : m.bodies) {
        if (!b->partsDirty) continue;
        b->partsDirty = false;
        if (b->character) BuildCharacter(m, *b);
        else BuildRigidBody(m, *b);
    }
}

// Static geometry and triggers take their placement from their objects; shape edits rebuild them.
void SyncOwnObject(PhysicsWorld::Impl& m, ColliderEntry& e) {
    Collider& c = *e.collider;
    const Placement at = WorldPlacement(c.transform());
    if (Same(at, e.placed) && c.center == e.center && KeyOf(c, at.scale) == e.key) return;
    const ShapeKey key = KeyOf(c, at.scale);
    if (!(key == e.key)) {
        e.key = key;
        e.shape = MakeShape(key);
        e.object->setCollisionShape(e.shape.get());
    }
    e.placed = at;
    e.center = c.center;
    const glm::vec3 offset = at.rotation * (c.center * at.scale);
    e.object->setWorldTransform(MakeTransform(at.position + offset, at.rotation));
    m.world.updateSingleAabb(e.object.get());
}

// A body's parts moved by their own objects (a child tweened up and down) or reshaped.
void SyncParts(BodyEntry& b, const Placement& bodyAt) {
    bool changed = false;
    for (ColliderEntry* p : b.parts) {
        Collider& c = *p->collider;
        const Placement at = WorldPlacement(c.transform());
        const ShapeKey key = KeyOf(c, at.scale);
        if (!(key == p->key)) {
            b.partsDirty = true;  // rebuilt at the next step with the new shape
            continue;
        }
        const btTransform local = PartTransform(bodyAt, at, c.center);
        const btTransform& old = b.compound->getChildTransform(p->childIndex);
        if (!(old.getOrigin() == local.getOrigin()) || !(old.getRotation() == local.getRotation())) {
            b.compound->updateChildTransform(p->childIndex, local, false);
            changed = true;
        }
        p->placed = at;
    }
    if (changed) b.compound->recalculateLocalAabb();
}

void PrepareBody(PhysicsWorld::Impl& m, BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    if (rb.isKinematic != b.kinematic) {
        b.kinematic = rb.isKinematic;  // handed to gravity and collisions, or taken back from them
        PlaceBody(m, b);
    }
    const Placement at = WorldPlacement(rb.transform());
    btRigidBody& body = *b.body;
    if (b.kinematic) {
        b.motion->t = MakeTransform(at.position, at.rotation);
    } else {
        if (at.position != b.writtenPosition || at.rotation != b.writtenRotation) {
            // Moved by the game: the body jumps there.
            const btTransform t = MakeTransform(at.position, at.rotation);
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
            body.activate(true);
        }
        if (rb.velocity != b.writtenVelocity) {
            body.setLinearVelocity(ToBt(rb.velocity));
            body.activate(true);
        }
        body.setAngularVelocity(ToBt(rb.angularVelocity));
        body.setGravity(rb.useGravity ? m.world.getGravity() : btVector3(0, 0, 0));
        body.setDamping(std::clamp(rb.drag, 0.0f, 1.0f), std::clamp(rb.angularDrag, 0.0f, 1.0f));
        body.setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
        glm::vec3& force = PhysicsWorld::Impl::Force(rb);
        glm::vec3& impulse = PhysicsWorld::Impl::Impulse(rb);
        if (force != glm::vec3(0.0f)) {
            body.applyCentralForce(ToBt(force));
            body.activate(true);
        }
        if (impulse != glm::vec3(0.0f)) {
            body.applyCentralImpulse(ToBt(impulse));
            body.activate(true);
        }
    }
    PhysicsWorld::Impl::Force(rb) = PhysicsWorld::Impl::Impulse(rb) = glm::vec3(0.0f);
    SyncParts(b, at);
}

void PrepareCharacter(PhysicsWorld::Impl& m, BodyEntry& b, float dt) {
    CharacterBody& ch = *b.character;
    const Placement at = WorldPlacement(ch.transform());
    const bool kinematic = ch.isKinematic;
    if (kinematic != b.kinematic) {
        b.kinematic = kinematic;
        if (kinematic && b.controllerActive) {
            m.world.removeAction(b.controller.get());
            b.controllerActive = false;
        } else if (!kinematic && !b.controllerActive) {
            b.controller->reset(&m.world);
            m.world.addAction(b.controller.get());
            b.controllerActive = true;
        }
    }
    if (at.position != b.writtenPosition || kinematic) {
        // Carried by a parent, placed by the game, or kinematic: the capsule goes where the object is.
        b.controller->warp(ToBt(at.position + b.capsuleOffset));
        m.world.updateSingleAabb(b.ghost.get());
        b.writtenPosition = at.position;
    }
    if (kinematic) return;
    b.controller->setGravity(btVector3(0, -ch.gravity, 0));
    b.controller->setFallSpeed(ch.maxFallSpeed);
    b.controller->setMaxSlope(glm::radians(ch.maxSlope));
    b.controller->setStepHeight(ch.stepHeight);
    const glm::vec3 v(ch.moveVelocity().x, 0.0f, ch.moveVelocity().z);
    b.controller->setWalkDirection(ToBt(v * dt));
    float& jump = PhysicsWorld::Impl::JumpRequest(ch);
    if (jump > 0.0f && b.controller->canJump()) b.controller->jump(btVector3(0, jump, 0));
    jump = 0.0f;
}

void WriteBack(BodyEntry& b, float dt) {
    if (b.character) {
        CharacterBody& ch = *b.character;
        if (b.kinematic) {
            PhysicsWorld::Impl::Grounded(ch) = false;
            ch.velocity = glm::vec3(0.0f);
            return;
        }
        const glm::vec3 p = ToGlm(b.ghost->getWorldTransform().getOrigin()) - b.capsuleOffset;
        ch.velocity = dt > 0.0f ? (p - b.writtenPosition) / dt : glm::vec3(0.0f);
        ch.transform().SetPosition(p);
        b.writtenPosition = WorldPlacement(ch.transform()).position;
        PhysicsWorld::Impl::Grounded(ch) = b.controller->onGround();
        return;
    }
    if (b.kinematic) return;
    const btTransform& t = b.body->getWorldTransform();
    Transform& tr = b.rb->transform();
    tr.SetPosition(ToGlm(t.getOrigin()));
    tr.SetRotation(ToGlm(t.getRotation()));
    const Placement at = WorldPlacement(tr);
    b.writtenPosition = at.position;
    b.writtenRotation = at.rotation;
    b.rb->velocity = b.writtenVelocity = ToGlm(b.body->getLinearVelocity());
    b.rb->angularVelocity = ToGlm(b.body->getAngularVelocity());
}

Collider* ColliderOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kUserCollider) {
        auto* e = static_cast<ColliderEntry*>(o->getUserPointer());
        return e ? e->collider : nullptr;
    }
    if (o->getUserIndex() == kUserBody) {
        auto* b = static_cast<BodyEntry*>(o->getUserPointer());
        if (childIndex >= 0 && childIndex < static_cast<int>(b->parts.size()))
            return b->parts[static_cast<size_t>(childIndex)]->collider;
        return b->parts.empty() ? nullptr : b->parts.front()->collider;
    }
    return nullptr;
}

const ColliderEntry* TriggerEntry(const btCollisionObject* o) {
    if (o->getUserIndex() != kUserCollider) return nullptr;
    auto* e = static_cast<const ColliderEntry*>(o->getUserPointer());
    return e && e->trigger ? e : nullptr;
}

}  // namespace

void PhysicsWorld::Step(float dt) {
    Impl& m = *impl_;
    RaiseQueued();  // leaves of colliders switched off since the last step
    RefreshAttachments(this, m);
    for (auto& e : m.colliders)
        if (e->object) SyncOwnObject(m, *e);
    for (auto& b : m.bodies) {
        if (b->character) PrepareCharacter(m, *b, dt);
        else if (b->body) PrepareBody(m, *b);
    }
    m.world.stepSimulation(dt, 0);
    for (auto& b : m.bodies)
        if (b->body || b->ghost) WriteBack(*b, dt);
    FindContacts();
    RaiseQueued();
}

void PhysicsWorld::FindContacts() {
    Impl& m = *impl_;
    m.found.clear();
    const int n = m.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* mf = m.dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = mf->getBody0();
        const btCollisionObject* o1 = mf->getBody1();
        const ColliderEntry* t0 = TriggerEntry(o0);
        const ColliderEntry* t1 = TriggerEntry(o1);
        if (!t0 && !t1) continue;
        for (int k = 0; k < mf->getNumContacts(); ++k) {
            const btManifoldPoint& pt = mf->getContactPoint(k);
            if (pt.getDistance() > 0.0f) continue;
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const ColliderEntry& e0 = *m.colliders[static_cast<size_t>(Impl::Slot(*c0))];
            const ColliderEntry& e1 = *m.colliders[static_cast<size_t>(Impl::Slot(*c1))];
            if (e0.body && e0.body == e1.body) continue;  // one body's own pieces
            Contact ct{};
            if (t0 && (!t1 || e0.id < e1.id)) ct = {e0.id, e1.id, c0, c1};
            else ct = {e1.id, e0.id, c1, c0};
            m.found.push_back(ct);
        }
    }
    std::sort(m.found.begin(), m.found.end());
    m.found.erase(std::unique(m.found.begin(), m.found.end()), m.found.end());
    // Leaves first, then enters, each in collider creation order.
    std::vector<Contact> left, entered;
    std::set_difference(m.contacts.begin(), m.contacts.end(), m.found.begin(), m.found.end(), std::back_inserter(left));
    std::set_difference(m.found.begin(), m.found.end(), m.contacts.begin(), m.contacts.end(),
                        std::back_inserter(entered));
    // A contact opens when its enter is raised; one that ended is closed now.
    std::vector<Contact> kept;
    std::set_intersection(m.contacts.begin(), m.contacts.end(), m.found.begin(), m.found.end(),
                          std::back_inserter(kept));
    m.contacts = std::move(kept);
    for (auto& k : left) m.Push(k, false);
    for (auto& k : entered) m.Push(k, true);
}

namespace {

void Raise(Engine& engine, GameObject& to, Collider& other, bool enter) {
    const auto& list = to.components();
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        // A leave also reaches the components of an object that was just switched off, so a rider can
        // be let go when its platform disappears.
        if (enter ? !c->isActiveAndEnabled() : !c->enabled()) continue;
        engine.Guard([&] {
            if (enter) c->OnTriggerEnter(other);
            else c->OnTriggerExit(other);
        });
    }
}

}  // namespace

void PhysicsWorld::RaiseQueued() {
    Impl& m = *impl_;
    if (m.raising) return;
    m.raising = true;
    for (size_t i = 0; i < m.queue.size(); ++i) {
        if (m.queue[i].dropped || !m.queue[i].trigger || !m.queue[i].other) continue;
        const Contact k = m.queue[i].contact;
        const bool enter = m.queue[i].enter;
        if (enter) m.contacts.insert(std::upper_bound(m.contacts.begin(), m.contacts.end(), k), k);
        Raise(engine_, k.trigger->gameObject(), *k.other, enter);
        Raise(engine_, k.other->gameObject(), *k.trigger, enter);
    }
    m.queue.clear();
    m.raising = false;
}

// ---- queries ----

namespace {

bool Under(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

GameObject* OwnerObject(const btCollisionObject* o) {
    if (o->getUserIndex() == kUserCollider) {
        auto* e = static_cast<ColliderEntry*>(o->getUserPointer());
        return e ? &e->collider->gameObject() : nullptr;
    }
    if (o->getUserIndex() == kUserBody) return &static_cast<BodyEntry*>(o->getUserPointer())->rb->gameObject();
    return nullptr;
}

bool Wanted(const btCollisionObject* o, bool triggers, const GameObject* ignore) {
    if (!o->getUserPointer()) return false;
    if (!triggers && TriggerEntry(o)) return false;
    if (o->getUserIndex() == kUserBody) {
        auto* b = static_cast<BodyEntry*>(o->getUserPointer());
        if (b->parts.empty()) return false;
    }
    return !(ignore && Under(OwnerObject(o), ignore));
}

struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, bool t, const GameObject* i)
        : ClosestRayResultCallback(from, to), triggers(t), ignore(i) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Wanted(static_cast<const btCollisionObject*>(proxy->m_clientObject), triggers, ignore);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    bool triggers;
    const GameObject* ignore;
    int child = -1;
};

struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const GameObject* i)
        : ClosestConvexResultCallback(from, to), ignore(i) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Wanted(static_cast<const btCollisionObject*>(proxy->m_clientObject), false, ignore);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    const GameObject* ignore;
    int child = -1;
};

bool Fill(RaycastHit& hit, const btCollisionObject* object, int child, const btVector3& point, const btVector3& normal,
          float distance) {
    hit.collider = ColliderOf(object, child);
    hit.point = ToGlm(point);
    hit.normal = ToGlm(normal);
    hit.distance = distance;
    return hit.collider != nullptr;
}

}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                           bool hitTriggers, const GameObject* ignore) const {
    const float len = glm::length(direction);
    if (len <= 0.0f || maxDistance <= 0.0f) return false;
    const glm::vec3 to = origin + direction / len * maxDistance;
    RayCallback cb(ToBt(origin), ToBt(to), hitTriggers, ignore);
    impl_->world.rayTest(ToBt(origin), ToBt(to), cb);
    if (!cb.hasHit()) return false;
    return Fill(hit, cb.m_collisionObject, cb.child, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                cb.m_closestHitFraction * maxDistance);
}

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                              RaycastHit& hit, const GameObject* ignore) const {
    const float len = glm::length(direction);
    if (len <= 0.0f || maxDistance <= 0.0f || radius <= 0.0f) return false;
    const glm::vec3 to = origin + direction / len * maxDistance;
    btSphereShape sphere(radius);
    SweepCallback cb(ToBt(origin), ToBt(to), ignore);
    impl_->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), ToBt(origin)),
                                 btTransform(btQuaternion::getIdentity(), ToBt(to)), cb);
    if (!cb.hasHit()) return false;
    return Fill(hit, cb.m_hitCollisionObject, cb.child, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                cb.m_closestHitFraction * maxDistance);
}

GameObject* PhysicsWorld::Pick(glm::vec2 screen) const {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    glm::vec3 origin, dir;
    cam->ScreenRay(screen, origin, dir);
    RaycastHit hit;
    if (!Raycast(origin, dir, cam->farClipPlane, hit, true)) return nullptr;
    return &hit.collider->gameObject();
}

}  // namespace rh
