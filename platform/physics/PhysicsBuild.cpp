// Building bodies and shapes: the Bullet objects of colliders, rigid bodies and characters, made from
// their components' fields and their objects' placement, and taken down again.
#include <algorithm>
#include <cmath>

#include "platform/physics/WorldEntries.h"

namespace rh::physics {

// Scale is baked into the shape, since the transforms built here carry only position and rotation.
// A sphere takes the largest axis scale, a capsule the larger of x and z for its radius and y for
// its height. The 1e-3 floor keeps radii and box extents above zero.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& k) {
    const glm::vec3 s = k.scale;
    switch (k.shape) {
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(std::max(1e-3f, k.radius * std::max({s.x, s.y, s.z})));
        case ColliderShape::Capsule: {
            const float r = std::max(1e-3f, k.radius * std::max(s.x, s.z));
            // Bullet wants the straight part without the caps: radius 0.5, height 2 and scale (1,
            // 2, 1) give 4 - 1 = 3. A capsule shorter than its two caps becomes a sphere.
            const float h = std::max(0.0f, k.height * s.y - 2.0f * r);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ColliderShape::Box:
        default: {
            // The absolute value lets a mirrored scale work: size 1 at scale -2 gives a half
            // extent of 1.
            const glm::vec3 half = glm::max(glm::abs(k.size * s) * 0.5f, glm::vec3(1e-3f));
            return std::make_unique<btBoxShape>(ToBt(half));
        }
    }
}

// Removes by swapping with the last, so parts stays index for index with the compound's children.
// Taking A out of A, B, C moves C to index 0 and sets its childIndex to 0.
void RemoveFromLevel(World& m, ColliderEntry& e) {
    Level& level = m.level;
    const auto i = static_cast<size_t>(e.childIndex);
    level.shape.removeChildShapeByIndex(e.childIndex);  // the last child takes its place, here as there
    level.parts[i] = level.parts.back();
    level.parts[i]->childIndex = e.childIndex;
    level.parts.pop_back();
    e.inLevel = false;
    // Must come after the swap: when e is itself the last part, the swap has just written its old
    // index back.
    e.childIndex = -1;
}

// The shape goes last, because the level's compound and the collision object point at it without
// owning it.
void DropObject(World& m, ColliderEntry& e) {
    if (e.inLevel) RemoveFromLevel(m, e);
    if (e.object) m.world.removeCollisionObject(e.object.get());
    e.object.reset();
    e.shape.reset();
}

// Takes a collider off its body but leaves the body's compound as it is until the next build. That
// compound still points at the part's shape, so the shape moves to retired instead of being freed.
// A trigger or camera obstacle was never in the compound and keeps its shape for DropObject.
void DetachPart(ColliderEntry& e) {
    if (BodyEntry* b = e.body) {
        if (e.shape && e.kind != ColliderEntry::Kind::Trigger &&
            e.kind != ColliderEntry::Kind::CameraObstacle)
            b->retired.push_back(std::move(e.shape));
        std::erase(b->parts, &e);
        if (b->capsule == &e) b->capsule = nullptr;
        b->partsDirty = true;
        e.childIndex = -1;
    }
    e.body = nullptr;
}

// A body registered with another world, or with none, counts as no body; the test comes first
// because its slot is an index into this world's table only.
BodyEntry* BodyOf(PhysicsWorld* world, World& m, const Collider& c) {
    Rigidbody* rb = c.attachedRigidbody();
    if (!rb || World::WorldOf(*rb) != world) return nullptr;
    return m.bodies[static_cast<size_t>(World::Slot(*rb))].get();
}

void SetUser(btCollisionObject& o, void* entry, int kind) {
    o.setUserPointer(entry);
    o.setUserIndex(kind);
}
// The centre is scaled, then rotated, then moved: centre (0, 1, 0) at scale 2, turned 90 degrees
// about z, lies at (-2, 0, 0) from the object.
btTransform PlacedTransform(const ColliderEntry& e) {
    const glm::vec3 offset = e.placed.rotation * (e.center * e.placed.scale);
    return MakeTransform(e.placed.position + offset, e.placed.rotation);
}

void AddToLevel(World& m, ColliderEntry& e) {
    Level& level = m.level;
    level.shape.addChildShape(PlacedTransform(e), e.shape.get());
    // Read before push_back, so it is the index of the child just appended to the compound.
    e.childIndex = static_cast<int>(level.parts.size());
    e.inLevel = true;
    level.parts.push_back(&e);
    if (level.inWorld) {
        m.levelBoundsDirty = true;  // registered once, after all of this step's additions
        return;
    }
    // Reached with the first part only: the level's single object enters the world once its
    // compound has a child.
    level.object.setCollisionShape(&level.shape);
    level.object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    level.object.setActivationState(ISLAND_SLEEPING);
    SetUser(level.object, &level, kUserLevel);
    m.world.addCollisionObject(&level.object, kStatic, MaskOf(kStatic));
    level.inWorld = true;
}

// Static geometry, triggers and camera obstacles: a child of the level's compound (standing geometry),
// or a collision object that follows the collider's object (triggers, camera obstacles, and geometry that
// has moved).
void BuildOwnObject(World& m, ColliderEntry& e, bool moving) {
    Collider& c = *e.collider;
    // PlacedTransform reads placed and center, and MakeShape reads key, so these are filled in
    // before a shape or object is made.
    e.placed = WorldPlacement(c.transform());
    e.key = KeyOf(c, e.placed.scale);
    e.center = c.center;
    e.trigger = IsTrigger(c);
    e.cameraOnly = c.cameraOnly;
    e.shape = MakeShape(e.key);
    if (e.cameraOnly) {
        // Outside the level's compound, which the character's queries and the bodies see. Its group pairs
        // with nothing, so asleep it costs only its place in the broadphase; its bounds are refreshed when
        // it moves.
        e.object = std::make_unique<btCollisionObject>();
        e.object->setCollisionShape(e.shape.get());
        e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
        e.object->setActivationState(ISLAND_SLEEPING);
        e.object->setWorldTransform(PlacedTransform(e));
        SetUser(*e.object, &e, kUserCollider);
        m.world.addCollisionObject(e.object.get(), kCameraObstacle, MaskOf(kCameraObstacle));
        e.kind = ColliderEntry::Kind::CameraObstacle;
        return;
    }
    // Geometry in the level gets no object of its own; e.object stays null and inLevel tells
    // DropObject how to take it out.
    if (!e.trigger && !e.movedOut) {
        AddToLevel(m, e);
        e.kind = ColliderEntry::Kind::Static;
        return;
    }
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.shape.get());
    if (!e.trigger) {
        e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        e.object->setActivationState(ISLAND_SLEEPING);  // its bounds are refreshed when it moves
        e.object->setWorldTransform(PlacedTransform(e));
        SetUser(*e.object, &e, kUserCollider);
        // Same group as the level's compound, so geometry that has moved out still blocks
        // characters and dynamic bodies as before.
        m.world.addCollisionObject(e.object.get(), kStatic, MaskOf(kStatic));
        e.kind = ColliderEntry::Kind::Static;
        return;
    }
    e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Asleep, Bullet leaves its bounds alone each step; we refresh them when the object moves. A trigger
    // riding on a body stays awake so it meets other triggers.
    e.object->setActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    e.object->setWorldTransform(PlacedTransform(e));
    SetUser(*e.object, &e, kUserCollider);
    // By MaskOf, a moving trigger meets standing triggers but not another moving one, and two
    // standing triggers never meet.
    const int group = moving ? kMovingTrigger : kStaticTrigger;
    m.world.addCollisionObject(e.object.get(), group, MaskOf(group));
    e.kind = ColliderEntry::Kind::Trigger;
}

// Can be repeated on an entry that is already attached. DetachPart has to run before DropObject,
// which would otherwise free a shape the body's compound still uses.
void Attach(PhysicsWorld* world, World& m, ColliderEntry& e) {
    DetachPart(e);
    DropObject(m, e);
    Collider& c = *e.collider;
    BodyEntry* b = BodyOf(world, m, c);
    if (c.isTrigger || c.cameraOnly || !b) {
        BuildOwnObject(m, e, b != nullptr);
        e.body = nullptr;
        if (b) e.body = b;  // a trigger riding on a body: kept for same-body filtering, not a part
        return;
    }
    e.trigger = false;
    e.cameraOnly = false;
    e.center = c.center;
    e.body = b;
    b->parts.push_back(&e);
    // No shape is made for a part here; BuildCompound or BuildCharacter makes it when the body is
    // next built.
    b->partsDirty = true;
    if (b->character) {
        // Only a capsule on the body's own object can be the character's, and the first one
        // attached keeps the role. Other solid colliders of a character are Idle and
        // BuildCharacter gives them no shape.
        const bool isCapsule = c.shape == ColliderShape::Capsule && &c.gameObject() == &b->rb->gameObject();
        if (isCapsule && !b->capsule) b->capsule = &e;
        e.kind = b->capsule == &e ? ColliderEntry::Kind::Character : ColliderEntry::Kind::Idle;
    } else {
        e.kind = ColliderEntry::Kind::BodyPart;
    }
}

// The placement of a part relative to its body's object, as a compound child transform.
btTransform PartTransform(const Placement& body, const Placement& part, const glm::vec3& center) {
    // With the body at (5, 0, 0) turned 180 degrees about y, a part centred at (6, 0, 0) gets the
    // local position (-1, 0, 0).
    const glm::quat inv = glm::inverse(body.rotation);
    const glm::vec3 worldCenter = part.position + part.rotation * (center * part.scale);
    return MakeTransform(inv * (worldCenter - body.position), inv * part.rotation);
}

namespace {

void AddBodyToWorld(World& m, BodyEntry& b) {
    // Bullet takes group and mask when a body is added, so a change of mode needs a removal and a
    // new add.
    if (b.inWorld) m.world.removeRigidBody(b.body.get());
    // The placeholder is not reset when real parts return, so its existence proves nothing; only
    // finding it as child 0 shows that the body has no solid part.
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
        // Bullet stops reading the motion state of a kinematic body that sleeps, so it is kept
        // awake.
        body.setActivationState(DISABLE_DEACTIVATION);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                            btCollisionObject::CF_STATIC_OBJECT));
        // Bullet takes zero mass to mean immovable, so a mass of zero or less is raised to a tiny
        // one and the body still falls.
        const float mass = std::max(rb.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        b.compound->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        // Forced, because setActivationState does not replace DISABLE_DEACTIVATION; a body that
        // had been kinematic would never sleep again.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
        body.setLinearVelocity(ToBt(rb.velocity));
        body.setAngularVelocity(ToBt(rb.angularVelocity));
    }
    // Uses the body's current rotation, so the world transform must be set before ApplyMass is
    // called.
    body.updateInertiaTensor();
}

void BuildCompound(BodyEntry& b) {
    const Placement bodyAt = WorldPlacement(b.rb->transform());
    // Destroys the old compound before the loop replaces the shapes it points at.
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

}  // namespace

// Puts the body where its object is, in its current mode (kinematic or dynamic), and into the world.
void PlaceBody(World& m, BodyEntry& b) {
    const Placement at = WorldPlacement(b.rb->transform());
    const btTransform t = MakeTransform(at.position, at.rotation);
    // Set before setMotionState, which makes Bullet read the transform from the motion state at
    // once.
    b.motion->t = t;
    b.body->setMotionState(b.kinematic ? b.motion.get() : nullptr);
    b.body->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the difference between this and the world
    // transform; left at the old place, a jump would count as speed.
    b.body->setInterpolationWorldTransform(t);
    // Mass and flags come before the add, because Bullet looks at both when it gives an added body
    // the world's gravity.
    ApplyMass(b);
    AddBodyToWorld(m, b);
    b.writtenPosition = at.position;
    b.writtenRotation = at.rotation;
    b.writtenVelocity = b.rb->velocity;
}

// The body leaves the world before its compound is replaced, and inWorld is cleared so that
// AddBodyToWorld does not remove it a second time.
void BuildRigidBody(World& m, BodyEntry& b) {
    if (b.body && b.inWorld) m.world.removeRigidBody(b.body.get());
    b.inWorld = false;
    BuildCompound(b);
    // The old compound is gone by now, so nothing in it points at the retired shapes.
    b.retired.clear();
    if (!b.motion) b.motion = std::make_unique<KinematicMotion>();
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.compound.get());
        b.body = std::make_unique<btRigidBody>(info);
        SetUser(*b.body, &b, kUserBody);
        // Read from the component only when the body is first made; a rebuild keeps the mode held
        // in b.kinematic.
        b.kinematic = b.rb->isKinematic;
    } else {
        b.body->setCollisionShape(b.compound.get());
    }
    PlaceBody(m, b);
}

// Takes the old character down from user to used: the motor refers to the capsule object, which
// points at the shape. The new motor starts off the ground with no vertical speed, so a rebuild
// ends a jump or fall in progress.
void BuildCharacter(World& m, BodyEntry& b) {
    CharacterBody& ch = *b.character;
    if (b.motor && b.motorActive) m.world.removeAction(b.motor.get());
    if (b.capsuleObject) m.world.removeCollisionObject(b.capsuleObject.get());
    b.motorActive = false;
    b.motor.reset();
    b.capsuleObject.reset();
    b.retired.clear();
    const Placement at = WorldPlacement(ch.transform());
    btConvexShape* shape = nullptr;
    if (ColliderEntry* cap = b.capsule) {
        Collider& c = *cap->collider;
        cap->placed = at;
        cap->key = KeyOf(c, at.scale);
        cap->center = c.center;
        cap->shape = MakeShape(cap->key);
        // The cast relies on Attach choosing only colliders of capsule shape.
        shape = static_cast<btConvexShape*>(cap->shape.get());
        b.capsuleOffset = c.center.value() * at.scale;
        b.capsuleKey = cap->key;
    } else {
        const float r = std::max(1e-3f, ch.radius * std::max(at.scale.x, at.scale.z));
        const float h = std::max(0.0f, ch.height * at.scale.y - 2.0f * r);
        b.ownCapsule = std::make_unique<btCapsuleShape>(r, h);
        shape = b.ownCapsule.get();
        // Puts the feet at the object's origin: height 2, radius 0.5 and scale 1 give a straight
        // part of 1 and a centre 1 up, so the bottom is at 1 - 0.5 - 0.5 = 0.
        b.capsuleOffset = glm::vec3(0.0f, ch.height * at.scale.y * 0.5f, 0.0f);
        b.capsuleKey = {ColliderShape::Capsule, glm::vec3(0.0f), at.scale, ch.radius, ch.height};
    }
    b.capsuleObject = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *b.capsuleObject;
    object.setCollisionShape(shape);
    object.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    object.setActivationState(DISABLE_DEACTIVATION);
    // The identity rotation keeps the capsule upright however the object is turned, as the motor's
    // own capsule is.
    object.setWorldTransform(MakeTransform(at.position + b.capsuleOffset, glm::quat(1, 0, 0, 0)));
    if (b.capsule)
        SetUser(object, b.capsule, kUserCollider);
    else
        SetUser(object, nullptr, 0);
    m.world.addCollisionObject(&object, kCharacter, MaskOf(kCharacter));
    const auto* capsule = static_cast<const btCapsuleShape*>(shape);
    // The motor looks for static and kinematic solids itself, since the character's mask leaves
    // them out. getHalfHeight is half the straight part without the cap, as the motor expects.
    b.motor = std::make_unique<CharacterMotor>(object, capsule->getRadius(), capsule->getHalfHeight(),
                                               kStatic | kKinematic | kDynamic);
    b.kinematic = ch.isKinematic;
    // A kinematic character still has its capsule in the world to meet triggers, but its motor is
    // not added, so the world does not step it.
    if (!b.kinematic) {
        m.world.addAction(b.motor.get());
        b.motorActive = true;
    }
    b.writtenPosition = at.position;
    b.writtenRotation = at.rotation;
}

}  // namespace rh::physics
