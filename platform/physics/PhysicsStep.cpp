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
    if (Same(at, e.placed) && c.center == e.center && key == e.key) return;
    e.placed = at;
    e.center = c.center;
    if (e.inLevel) {
        Level& level = m.level;
        if (!(key == e.key)) {
            RemoveFromLevel(m, e);
            e.key = key;
            e.shape = MakeShape(key);
            AddToLevel(m, e);
            return;
        }
        const btTransform t = PlacedTransform(e);
        level.shape.updateChildTransform(e.childIndex, t, false);
        btVector3 lo, hi;
        e.shape->getAabb(t, lo, hi);
        level.shape.Cover(lo, hi);
        m.world.updateSingleAabb(&level.object);
        return;
    }
    if (!(key == e.key)) {
        e.key = key;
        e.shape = MakeShape(key);
        e.object->setCollisionShape(e.shape.get());
    }
    e.object->setWorldTransform(PlacedTransform(e));
    m.world.updateSingleAabb(e.object.get());
}

// Builds what is new, re-attaches what changed body, and gives static geometry and triggers the
// placement and shape of their objects. Most of a level stands still: a collider whose fields, parent and
// object's local placement (and its parents') are as they were is passed over without reading its entry.
void Refresh(PhysicsWorld* world, World& m) {
    m.watch.BeginStep();
    const size_t n = m.watched.size();
    for (size_t i = 0; i < n; ++i) {
        Watched& w = m.watched[i];
        if (i + 12 < n) {  // what the check reads is spread over the objects: ask for it ahead
            const Watched& ahead = m.watched[i + 12];
            __builtin_prefetch(&ahead.collider->center);
            __builtin_prefetch(&ahead.collider->isTrigger);
            __builtin_prefetch(&ahead.object->transform.localPosition);
            __builtin_prefetch(&ahead.object->transform.localScale);
        }
        Collider& c = *w.collider;
        GameObject* parent = w.object->parent();
        if (w.settled && !m.attachmentsDirty && parent == w.parent && w.fields.Same(c) &&
            (!w.ownObject || m.watch.Unchanged(*w.object, w.seen)))
            continue;
        ColliderEntry& e = *w.entry;
        const bool reparented = parent != w.parent;
        bool built = false;
        if (e.kind == ColliderEntry::Kind::Unbuilt || c.isTrigger != e.trigger) {
            Attach(world, m, e);
            built = true;
        } else if ((reparented || m.attachmentsDirty) && BodyOf(world, m, c) != e.body) {
            // A new parent matters only when it puts the collider under another body (a character
            // stepping onto a platform keeps its own body and its motion).
            Attach(world, m, e);
            built = true;
        }
        w.parent = parent;
        w.fields = FieldsOf(c);
        w.ownObject = e.object || e.inLevel;
        w.settled = true;
        if (!w.ownObject) {
            PlacementWatch::Forget(w.seen);
            continue;
        }
        if (!built) SyncOwnObject(m, e);
        m.watch.Take(*w.object, w.seen);
    }
    m.attachmentsDirty = false;
    m.watch.EndStep(n);
    for (auto& b : m.bodies) {
        if (!b->partsDirty) continue;
        b->partsDirty = false;
        if (b->character) BuildCharacter(m, *b);
        else BuildRigidBody(m, *b);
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
        if (b->character) PrepareCharacter(m, *b, dt);
        else if (b->body) PrepareBody(m, *b);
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
