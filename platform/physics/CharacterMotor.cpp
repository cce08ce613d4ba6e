#include "platform/physics/CharacterMotor.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/BulletShapes.h"

namespace rh {

namespace {

constexpr glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// Collects the solids whose broadphase bounds meet the step's reach.
struct Collect final : btBroadphaseAabbCallback {
    Collect(const btCollisionObject* self, int groups, std::vector<const btCollisionObject*>& found)
        : self(self), groups(groups), found(found) {}
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o != self && (proxy->m_collisionFilterGroup & groups) && o->hasContactResponse())
            found.push_back(o);
        return true;
    }
    const btCollisionObject* self;
    int groups;
    std::vector<const btCollisionObject*>& found;
};

}  // namespace

CharacterMotor::CharacterMotor(btCollisionObject& capsule, float radius, float halfHeight, int solids)
    : capsule_(capsule), radius_(radius), halfHeight_(halfHeight), solids_(solids) {}

void CharacterMotor::Jump(float speed) {
    if (!grounded_) return;
    vertical_ = speed;
    jumping_ = true;
    grounded_ = false;
}

void CharacterMotor::Reset() {
    vertical_ = 0.0f;
    grounded_ = false;
    jumping_ = false;
    walk = glm::vec3(0.0f);
}

query::Shape CharacterMotor::At(const glm::vec3& c) const {
    return query::Capsule(c - kUp * halfHeight_, c + kUp * halfHeight_, radius_);
}

void CharacterMotor::Gather(btCollisionWorld& world, const glm::vec3& lo, const glm::vec3& hi) {
    near_.clear();
    found_.clear();
    Collect collect(&capsule_, solids_, found_);
    world.getBroadphase()->aabbTest(btVector3(lo.x, lo.y, lo.z), btVector3(hi.x, hi.y, hi.z), collect);
    for (const btCollisionObject* o : found_)
        bullet::ForEachPiece(o->getCollisionShape(), o->getWorldTransform(), lo, hi,
                             [&](query::Shape& piece, int) {
                                 piece.object = o;
                                 near_.push_back(piece);
                             });
}

query::Hit CharacterMotor::SweepAll(const glm::vec3& from, const glm::vec3& motion) const {
    query::Hit best;
    const query::Shape me = At(from);
    const glm::vec3 lo = glm::min(me.lo, me.lo + motion) - glm::vec3(kSkin);
    const glm::vec3 hi = glm::max(me.hi, me.hi + motion) + glm::vec3(kSkin);
    for (const query::Shape& s : near_) {
        if (!query::Overlap(s, lo, hi)) continue;
        const query::Hit h = query::Sweep(me, motion, s, kSkin);
        if (h.hit && (!best.hit || h.fraction < best.fraction)) best = h;
    }
    return best;
}

// Moves along `motion`, sliding along what it meets; walls and steep faces take only the horizontal
// part of the motion, so they are never climbed.
glm::vec3 CharacterMotor::Slide(glm::vec3 from, const glm::vec3& motion) const {
    const glm::vec3 wanted = motion;
    glm::vec3 left = motion;
    for (int i = 0; i < 4 && glm::dot(left, left) > 1e-12f; ++i) {
        const query::Hit h = SweepAll(from, left);
        if (!h.hit) return from + left;
        from += left * h.fraction;
        left *= 1.0f - h.fraction;
        glm::vec3 n = h.normal;
        if (!Walkable(n)) {
            n.y = 0.0f;
            const float len = glm::length(n);
            if (len < 1e-4f) break;  // a flat ceiling or floor met sideways: nothing to slide along
            n /= len;
        }
        left -= n * std::min(glm::dot(left, n), 0.0f);
        if (glm::dot(left, wanted) <= 0.0f)
            break;  // turned back on itself: stop rather than jitter in a corner
    }
    return from;
}

// The down phase: gives back the lift, falls, and lands on a walkable face; walking off a low step it
// follows the ground down to the step height.
glm::vec3 CharacterMotor::SetDown(glm::vec3 from, float stepOffset, float fall, bool snaps) {
    const float drop = stepOffset + fall;
    const float reach = snaps ? std::max(drop, stepOffset + stepHeight) : drop;
    grounded_ = false;
    if (reach <= 0.0f) return from;
    const query::Hit h = SweepAll(from, -kUp * reach);
    const float travelled = reach * h.fraction;
    if (h.hit && Walkable(h.normal)) {
        grounded_ = true;
        vertical_ = 0.0f;
        jumping_ = false;
        return from - kUp * travelled;
    }
    if (!h.hit || travelled >= drop) return from - kUp * drop;
    // An edge or a steep face on the way down: slide off it for the rest of the drop.
    from -= kUp * travelled;
    glm::vec3 left = -kUp * (drop - travelled);
    left -= h.normal * std::min(glm::dot(left, h.normal), 0.0f);
    const query::Hit again = SweepAll(from, left);
    if (again.hit && Walkable(again.normal)) {
        grounded_ = true;
        vertical_ = 0.0f;
        jumping_ = false;
    }
    return from + left * again.fraction;
}

// Out of anything that moved into the capsule (a lift rising, a platform sliding in).
glm::vec3 CharacterMotor::PushOut(glm::vec3 from) const {
    for (int pass = 0; pass < 3; ++pass) {
        bool moved = false;
        for (const query::Shape& s : near_) {
            const query::Shape me = At(from);
            if (!query::Overlap(s, me.lo, me.hi)) continue;
            const query::Gap g = query::Distance(me, s);
            if (g.distance >= 0.0f) continue;
            from += g.normal * (0.5f * kSkin - g.distance);
            moved = true;
        }
        if (!moved) break;
    }
    return from;
}

void CharacterMotor::updateAction(btCollisionWorld* world, btScalar dt) {
    btTransform t = capsule_.getWorldTransform();
    glm::vec3 at = bullet::Vec(t.getOrigin());
    const bool wasOnGround = grounded_;
    vertical_ = std::max(vertical_ - gravity * dt, -fallSpeed);
    const bool walking = glm::dot(walk, walk) > 1e-12f;
    const float rise = std::max(vertical_ * dt, 0.0f);
    const float lift = walking && vertical_ < 0.0f && (wasOnGround || jumping_) ? stepHeight : 0.0f;
    const float fall = std::max(-vertical_ * dt, 0.0f);
    const bool snaps = stepHeight > 0.0f && fall < stepHeight && (wasOnGround || !jumping_);

    // Everything this step can reach: up by the lift and the rise, along the walk, down by the drop.
    const query::Shape me = At(at);
    const glm::vec3 pad(0.05f);
    Gather(*world, me.lo + glm::min(walk, glm::vec3(0.0f)) - kUp * (lift + std::max(fall, stepHeight)) - pad,
           me.hi + glm::max(walk, glm::vec3(0.0f)) + kUp * (lift + rise) + pad);

    // Up: the lift that carries the walk over low ledges, and the rise of a jump; a ceiling stops both.
    float stepOffset = 0.0f;
    if (lift + rise > 0.0f) {
        const query::Hit h = SweepAll(at, kUp * (lift + rise));
        const float climbed = (lift + rise) * h.fraction;
        at += kUp * climbed;
        stepOffset = std::min(lift, climbed);
        if (h.hit && vertical_ > 0.0f) vertical_ = 0.0f;  // the head met something
    }
    if (walking) at = Slide(at, walk);
    if (vertical_ <= 0.0f)
        at = SetDown(at, stepOffset, fall, snaps);
    else
        grounded_ = false;
    at = PushOut(at);

    t.setOrigin(btVector3(at.x, at.y, at.z));
    capsule_.setWorldTransform(t);
}

}  // namespace rh
