/*
 * Sets up and tears down the physics world and keeps its lists of colliders and bodies. Each
 * component stores its world and its slot in the list, and both must change together with the
 * list. Adding or editing only queues work, and the next step builds the shapes and pairs
 * colliders with bodies. Removing takes things out of Bullet at once, because the component may be
 * gone by the next step.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/engine/Ui.h"
#include "platform/physics/WorldEntries.h"

namespace rh {

using namespace physics;

PhysicsWorld::PhysicsWorld(Engine& engine) : PhysicsWorld(engine, Settings{}) {}

PhysicsWorld::PhysicsWorld(Engine& engine, Settings settings)
    : engine_(engine), impl_(std::make_unique<Impl>()) {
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
    if (m.level.inWorld) m.world.removeCollisionObject(&m.level.object);
    for (auto& e : m.colliders) {
        if (e->object) m.world.removeCollisionObject(e->object.get());
        e->collider->world_ = nullptr;
        e->collider->slot_ = -1;
    }
    for (auto& b : m.bodies) {
        if (b->motor && b->motorActive) m.world.removeAction(b->motor.get());
        if (b->capsuleObject) m.world.removeCollisionObject(b->capsuleObject.get());
        if (b->body && b->inWorld) m.world.removeRigidBody(b->body.get());
        b->rb->world_ = nullptr;
        b->rb->slot_ = -1;
    }
    // Another world may have taken the engine over since, and its hook must stay. The picker
    // captured `this`, so it goes together with this world.
    if (engine_.physics() == this) {
        engine_.SetPhysics(nullptr);
        engine_.ui().worldPicker = nullptr;
    }
}

PhysicsWorld* PhysicsWorld::Of(const Engine& engine) { return dynamic_cast<PhysicsWorld*>(engine.physics()); }

glm::vec3 PhysicsWorld::gravity() const { return ToGlm(impl_->world.getGravity()); }
void PhysicsWorld::SetGravity(const glm::vec3& g) { impl_->world.setGravity(ToBt(g)); }
// A contact counts once its enter is raised, not while the enter still waits in the queue.
int PhysicsWorld::openContacts() const { return static_cast<int>(impl_->contacts.size()); }

// ---- registration ----

namespace {

// Removes entry `slot` by moving the last entry into its place and telling that one its new slot.
template <class E, class SlotOf>
void SwapRemove(std::vector<std::unique_ptr<E>>& entries, size_t slot, SlotOf slotOf) {
    // With five entries, removing slot 1 moves entry 4 there and sets its slot to 1; removing the
    // last one only pops. The entries are held by pointer, so the moved one keeps its address and
    // raw pointers to it stay good, while the removed one is destroyed here.
    if (slot + 1 != entries.size()) {
        entries[slot] = std::move(entries.back());
        slotOf(*entries[slot]) = static_cast<int>(slot);
    }
    entries.pop_back();
}

}  // namespace

void PhysicsWorld::Add(Collider& c) {
    if (c.world_ == this) return;
    Impl& m = *impl_;
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &c;
    e->owner = &c.gameObject();
    // Ids only grow and stay with the entry, unlike slots, so contacts can be ordered by them.
    e->id = m.nextId++;
    c.world_ = this;
    c.slot_ = static_cast<int>(m.colliders.size());
    ColliderEntry*& first = m.byObject[e->owner];
    e->nextOnObject = first;
    first = e.get();
    m.Look(*e, false);
    m.colliders.push_back(std::move(e));
}

void PhysicsWorld::Edited(Collider& c) {
    if (c.world_ == this) impl_->Look(*impl_->colliders[static_cast<size_t>(c.slot_)], false);
}

void PhysicsWorld::Remove(Collider& c, bool sendLeave) {
    if (c.world_ != this) return;
    Impl& m = *impl_;
    const size_t slot = static_cast<size_t>(c.slot_);
    ColliderEntry& e = *m.colliders[slot];
    // The body's parts, the pending list and the object's chain can hold raw pointers to this
    // entry, so all of them must let go before SwapRemove frees it. Nothing after that may use
    // `e`.
    DetachPart(e);
    DropObject(m, e);
    if (e.pending) std::erase(m.pending, &e);
    if (auto it = m.byObject.find(e.owner); it != m.byObject.end()) {
        ColliderEntry** link = &it->second;
        while (*link && *link != &e) link = &(*link)->nextOnObject;
        if (*link) *link = e.nextOnObject;
        if (!it->second) m.byObject.erase(it);
    }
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
    // With a leave wanted, leaves already queued stay and only enters are dropped. A contact whose
    // enter was never raised is not in `contacts`, so it gets no leave either.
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
    // Makes the next step check each collider's body again, since the new body may take over
    // colliders that were built without it.
    m.attachmentsDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& rb) {
    if (rb.world_ != this) return;
    Impl& m = *impl_;
    const size_t slot = static_cast<size_t>(rb.slot_);
    BodyEntry& b = *m.bodies[slot];
    for (auto& entry : m.colliders) {
        ColliderEntry& e = *entry;
        if (e.body != &b) continue;
        DetachPart(e);
        DropObject(m, e);
        // Unbuilt makes the next step attach the collider afresh, whichever body it then finds.
        // The entry keeps its id and open contacts, so a trigger it still touches sees no leave
        // and new enter.
        e.kind = ColliderEntry::Kind::Unbuilt;
        m.Look(e, true);
    }
    // Bullet has to give up the motor, capsule and body before SwapRemove destroys the entry that
    // owns them.
    if (b.motor && b.motorActive) m.world.removeAction(b.motor.get());
    if (b.capsuleObject) m.world.removeCollisionObject(b.capsuleObject.get());
    if (b.body && b.inWorld) m.world.removeRigidBody(b.body.get());
    rb.world_ = nullptr;
    rb.slot_ = -1;
    SwapRemove(m.bodies, slot, [](BodyEntry& moved) -> int& { return moved.rb->slot_; });
    m.attachmentsDirty = true;
}

}  // namespace rh
