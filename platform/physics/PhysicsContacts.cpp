// Contacts and their events: which trigger pairs touch in a step, the enters and leaves that follow, and
// raising them on both objects in a stable order.
#include <algorithm>
#include <iterator>

#include "platform/physics/BulletShapes.h"
#include "platform/physics/WorldEntries.h"

namespace rh {

namespace physics {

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
    if (o->getUserIndex() == kUserLevel) {
        const auto& parts = static_cast<const Level*>(o->getUserPointer())->parts;
        return childIndex >= 0 && childIndex < static_cast<int>(parts.size())
                   ? parts[static_cast<size_t>(childIndex)]->collider
                   : nullptr;
    }
    return nullptr;
}

const ColliderEntry* TriggerEntry(const btCollisionObject* o) {
    if (o->getUserIndex() != kUserCollider) return nullptr;
    auto* e = static_cast<const ColliderEntry*>(o->getUserPointer());
    return e && e->trigger ? e : nullptr;
}

namespace {

// Two touching pieces as a contact of their colliders, the trigger's first.
void AddContact(World& m, Collider* c0, Collider* c1, bool trigger0, bool trigger1) {
    if (!c0 || !c1 || c0 == c1) return;
    const ColliderEntry& e0 = *m.colliders[static_cast<size_t>(World::Slot(*c0))];
    const ColliderEntry& e1 = *m.colliders[static_cast<size_t>(World::Slot(*c1))];
    if (e0.body && e0.body == e1.body) return;  // one body's own pieces
    if (trigger0 && (!trigger1 || e0.id < e1.id))
        m.found.push_back({e0.id, e1.id, c0, c1});
    else
        m.found.push_back({e1.id, e0.id, c1, c0});
}

// The pieces of a trigger pair that touch, as contacts of their colliders.
void TouchingPieces(World& m, const btBroadphasePair& pair) {
    const btBroadphaseProxy& p0 = *pair.m_pProxy0;
    const btBroadphaseProxy& p1 = *pair.m_pProxy1;
    const auto* o0 = static_cast<const btCollisionObject*>(p0.m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1.m_clientObject);
    const bool t0 = TriggerEntry(o0), t1 = TriggerEntry(o1);
    // Only where both bounds reach can pieces touch.
    const glm::vec3 lo = glm::max(bullet::Vec(p0.m_aabbMin), bullet::Vec(p1.m_aabbMin));
    const glm::vec3 hi = glm::min(bullet::Vec(p0.m_aabbMax), bullet::Vec(p1.m_aabbMax));
    const btCollisionShape* s0 = o0->getCollisionShape();
    const btCollisionShape* s1 = o1->getCollisionShape();
    bullet::ForEachPiece(s0, o0->getWorldTransform(), lo, hi, [&](const query::Shape& a, int i0) {
        bullet::ForEachPiece(s1, o1->getWorldTransform(), lo, hi, [&](const query::Shape& b, int i1) {
            if (query::Touching(a, b)) AddContact(m, ColliderOf(o0, i0), ColliderOf(o1, i1), t0, t1);
        });
    });
}

}  // namespace

void Dispatcher::Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                      const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    World& m = *static_cast<Dispatcher&>(dispatcher).impl;
    if (TriggerEntry(o0) || TriggerEntry(o1))
        TouchingPieces(m, pair);
    else
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace physics

using namespace physics;

void PhysicsWorld::FindContacts() {
    Impl& m = *impl_;
    std::sort(m.found.begin(), m.found.end());
    m.found.erase(std::unique(m.found.begin(), m.found.end()), m.found.end());
    // Leaves first, then enters, each in collider creation order.
    std::vector<Contact> left, entered;
    std::set_difference(m.contacts.begin(), m.contacts.end(), m.found.begin(), m.found.end(),
                        std::back_inserter(left));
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
            if (enter)
                c->OnTriggerEnter(other);
            else
                c->OnTriggerExit(other);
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

}  // namespace rh
