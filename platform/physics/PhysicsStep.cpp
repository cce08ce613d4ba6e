// The fixed step: colliders and bodies take their placement from their objects, Bullet simulates, and
// dynamic bodies and characters are written back; contacts are then found and raised.
#include <algorithm>
#include <cmath>

#include "platform/physics/WorldEntries.h"

namespace rh {

namespace physics {
namespace {

// Static geometry and triggers take their placement from their objects; shape edits rebuild them.
void SyncOwnObject(World& m, ColliderEntry& e) {
    Collider& c = *e.collider;
    const Placement at = WorldPlacement(c.transform());
    const ShapeKey key = KeyOf(c, at.scale);
    if (Same(at, e.placed) && c.center.value() == e.center && key == e.key) return;
    if (e.inLevel) {
        // Geometry that moves leaves the level's compound for an object of its own, for good: moving a
        // child of the compound costs a removal and insertion in its tree, and the whole level's bounds.
        DropObject(m, e);
        e.movedOut = true;
        BuildOwnObject(m, e, false);
        m.moved.push_back(e.object.get());
        return;
    }
    // Most moves only slide the object: its basis stays as it is.
    const bool slid = at.rotation == e.placed.rotation && at.scale == e.placed.scale &&
                      c.center.value() == e.center && key == e.key;
    e.placed = at;
    e.center = c.center;
    if (!(key == e.key)) {
        e.key = key;
        e.shape = MakeShape(key);
        e.object->setCollisionShape(e.shape.get());
    }
    if (slid) {
        const glm::vec3 offset = e.center == glm::vec3(0.0f) ? e.center : at.rotation * (e.center * at.scale);
        e.object->getWorldTransform().setOrigin(ToBt(at.position + offset));
    } else {
        e.object->setWorldTransform(PlacedTransform(e));
    }
    m.moved.push_back(e.object.get());
}

// Bullet wakes a sleeping body for what moves into it, but not for static geometry: a platform raised
// under a crate at rest, or grown into it, wakes the crate here, once its new bounds are registered. A
// camera obstacle touches no body, so it wakes none.
void WakeBodiesNear(World& m) {
    for (auto& b : m.bodies) {
        if (!b->body || !b->inWorld || b->kinematic || b->body->isActive()) continue;
        const btBroadphaseProxy* body = b->body->getBroadphaseHandle();
        if (!body) continue;
        for (const btCollisionObject* o : m.moved) {
            const btBroadphaseProxy* p = o->getBroadphaseHandle();
            if (p && p->m_collisionFilterGroup != kCameraObstacle &&
                TestAabbAgainstAabb2(body->m_aabbMin, body->m_aabbMax, p->m_aabbMin, p->m_aabbMax)) {
                b->body->activate(true);
                break;
            }
        }
    }
}

// Puts the colliders of `o` and of everything below it on the list to look at.
void LookBelow(World& m, const GameObject& o, bool recheck) {
    if (auto it = m.byObject.find(&o); it != m.byObject.end())
        for (ColliderEntry* e = it->second; e; e = e->nextOnObject) m.Look(*e, recheck);
    for (const GameObject* child : o.children()) LookBelow(m, *child, recheck);
}

// Builds what is new, re-attaches what changed body, and gives static geometry and triggers the
// placement and shape of their objects. Only what changed is looked at: colliders added or edited, and
// those on objects the engine noted as moved, reparented or switched (or below one); standing geometry
// costs nothing.
void Refresh(PhysicsWorld* world, World& m) {
    world->engine().transformChanges().Take(m.changed);
    for (const TransformChanges::Entry& ch : m.changed)
        LookBelow(m, *ch.object,
                  (ch.kinds & (TransformChanges::kParent | TransformChanges::kActivation)) != 0);
    if (m.attachmentsDirty)
        for (auto& e : m.colliders) m.Look(*e, true);
    m.attachmentsDirty = false;
    for (size_t i = 0; i < m.pending.size(); ++i) {
        ColliderEntry& e = *m.pending[i];
        e.pending = false;
        const bool recheck = e.recheck;
        e.recheck = false;
        Collider& c = *e.collider;
        if (e.kind == ColliderEntry::Kind::Unbuilt || IsTrigger(c) != e.trigger ||
            c.cameraOnly != e.cameraOnly || (recheck && BodyOf(world, m, c) != e.body)) {
            // A new parent matters only when it puts the collider under another body (a character
            // stepping onto a platform keeps its own body and its motion).
            Attach(world, m, e);
            continue;
        }
        if (e.object || e.inLevel) SyncOwnObject(m, e);
    }
    m.pending.clear();
    // Bounds are registered once a step for each object that moved, and once for the level.
    for (btCollisionObject* o : m.moved) m.world.updateSingleAabb(o);
    if (!m.moved.empty()) WakeBodiesNear(m);
    m.moved.clear();
    if (m.levelBoundsDirty && m.level.inWorld) m.world.updateSingleAabb(&m.level.object);
    m.levelBoundsDirty = false;
    for (auto& b : m.bodies) {
        if (!b->partsDirty) continue;
        b->partsDirty = false;
        if (b->character)
            BuildCharacter(m, *b);
        else
            BuildRigidBody(m, *b);
    }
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

void PrepareBody(World& m, BodyEntry& b) {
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
        glm::vec3& force = World::Force(rb);
        glm::vec3& impulse = World::Impulse(rb);
        if (force != glm::vec3(0.0f)) {
            body.applyCentralForce(ToBt(force));
            body.activate(true);
        }
        if (impulse != glm::vec3(0.0f)) {
            body.applyCentralImpulse(ToBt(impulse));
            body.activate(true);
        }
    }
    World::Force(rb) = World::Impulse(rb) = glm::vec3(0.0f);
    SyncParts(b, at);
}

void PrepareCharacter(World& m, BodyEntry& b, float dt) {
    CharacterBody& ch = *b.character;
    const Placement at = WorldPlacement(ch.transform());
    const bool kinematic = ch.isKinematic;
    if (kinematic != b.kinematic) {
        b.kinematic = kinematic;
        if (kinematic && b.motorActive) {
            m.world.removeAction(b.motor.get());
            b.motorActive = false;
        } else if (!kinematic && !b.motorActive) {
            b.motor->Reset();
            m.world.addAction(b.motor.get());
            b.motorActive = true;
        }
    }
    if (at.position != b.writtenPosition || kinematic) {
        // Carried by a parent, placed by the game, or kinematic: the capsule goes where the object is.
        const glm::vec3 centre = at.position + b.capsuleOffset;
        b.capsuleObject->setWorldTransform(MakeTransform(centre, glm::quat(1, 0, 0, 0)));
        m.world.updateSingleAabb(b.capsuleObject.get());
        b.writtenPosition = at.position;
    }
    if (kinematic) return;
    CharacterMotor& motor = *b.motor;
    motor.gravity = ch.gravity;
    motor.fallSpeed = ch.maxFallSpeed;
    motor.maxSlopeCos = std::cos(glm::radians(ch.maxSlope));
    motor.stepHeight = ch.stepHeight;
    motor.walk = glm::vec3(ch.moveVelocity().x, 0.0f, ch.moveVelocity().z) * dt;
    float& jump = World::JumpRequest(ch);
    if (jump > 0.0f) motor.Jump(jump);
    jump = 0.0f;
}

void WriteBack(BodyEntry& b, float dt) {
    if (b.character) {
        CharacterBody& ch = *b.character;
        if (b.kinematic) {
            World::Grounded(ch) = false;
            ch.velocity = glm::vec3(0.0f);
            return;
        }
        const glm::vec3 p = ToGlm(b.capsuleObject->getWorldTransform().getOrigin()) - b.capsuleOffset;
        ch.velocity = dt > 0.0f ? (p - b.writtenPosition) / dt : glm::vec3(0.0f);
        ch.transform().SetPosition(p);
        b.writtenPosition = WorldPlacement(ch.transform()).position;
        World::Grounded(ch) = b.motor->grounded();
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

// A step of a world where nothing falls or is pushed: Bullet's step without its solver, islands and
// integration, which would find nothing to do. Kinematic bodies take their placement, contacts are
// found, then the characters move, in the order Bullet's own step keeps.
void StepWithoutDynamics(World& m, float dt) {
    for (auto& b : m.bodies)
        if (b->body && b->inWorld) b->body->saveKinematicState(dt);
    m.world.getDispatchInfo().m_timeStep = dt;
    m.world.performDiscreteCollisionDetection();
    for (auto& b : m.bodies)
        if (b->motor && b->motorActive) b->motor->updateAction(&m.world, dt);
}

}  // namespace
}  // namespace physics

using namespace physics;

void PhysicsWorld::Step(float dt) {
    Impl& m = *impl_;
    RaiseQueued();  // leaves of colliders switched off since the last step
    Refresh(this, m);
    for (auto& b : m.bodies) {
        if (b->character)
            PrepareCharacter(m, *b, dt);
        else if (b->body)
            PrepareBody(m, *b);
    }
    m.found.clear();
    const auto falls = [](const auto& b) { return b->body && b->inWorld && !b->kinematic; };
    if (std::any_of(m.bodies.begin(), m.bodies.end(), falls))
        m.world.stepSimulation(dt, 0);
    else
        StepWithoutDynamics(m, dt);
    for (auto& b : m.bodies)
        if (b->body || b->capsuleObject) WriteBack(*b, dt);
    FindContacts();
    RaiseQueued();
}

}  // namespace rh
