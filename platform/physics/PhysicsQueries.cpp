// Queries: rays and sphere sweeps against the colliders (a camera's sweep sees the camera obstacles too),
// and picking the object under a screen point.
#include "platform/engine/Rendering.h"
#include "platform/physics/WorldEntries.h"

namespace rh {

using namespace physics;

namespace {

// The root counts as being under itself, and a null `o` is under nothing.
bool Under(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// For a body this is the object that carries it, whichever part was hit, so ignoring a child that
// only holds one part's collider leaves the body in the query. The level gives null, since its
// pieces have many owners.
GameObject* OwnerObject(const btCollisionObject* o) {
    if (o->getUserIndex() == kUserCollider) {
        auto* e = static_cast<ColliderEntry*>(o->getUserPointer());
        return e ? &e->collider->gameObject() : nullptr;
    }
    if (o->getUserIndex() == kUserBody)
        return &static_cast<BodyEntry*>(o->getUserPointer())->rb->gameObject();
    return nullptr;
}

// What a query looks at, besides the solids.
struct Seen {
    // Both are off unless a query asks: rays set only `triggers`, sweeps only `cameraObstacles`.
    bool triggers = false;
    bool cameraObstacles = false;
};

// Decides for a whole Bullet object before its shape is tested. The callbacks use it in place of
// Bullet's own group and mask test, so whatever a query must not meet has to be turned away here.
bool Wanted(const btBroadphaseProxy* proxy, Seen seen, const GameObject* ignore) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!o->getUserPointer()) return false;
    if (proxy->m_collisionFilterGroup == kCameraObstacle) {
        if (!seen.cameraObstacles) return false;
    } else if (!seen.triggers && TriggerEntry(o)) {
        return false;
    }
    if (o->getUserIndex() == kUserBody) {
        auto* b = static_cast<BodyEntry*>(o->getUserPointer());
        // A body without parts has no collider to report, and letting it in could hide a real hit
        // behind it.
        if (b->parts.empty()) return false;
    }
    // The level's pieces belong to many objects: those are told apart hit by hit.
    if (o->getUserIndex() == kUserLevel) return true;
    return !(ignore && Under(OwnerObject(o), ignore));
}

// A hit on a piece of the level that belongs under the ignored object.
bool IgnoredPiece(const btCollisionObject* o, int child, const GameObject* ignore) {
    if (!ignore || o->getUserIndex() != kUserLevel) return false;
    const Collider* c = ColliderOf(o, child);
    return !c || Under(&c->gameObject(), ignore);
}

struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, bool t, const GameObject* i)
        : ClosestRayResultCallback(from, to), triggers(t), ignore(i) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Wanted(proxy, {.triggers = triggers}, ignore);
    }
    // The returned fraction is the new limit for hits still to come. An ignored piece returns it
    // unchanged, so the ray goes on past it: with an ignored piece at 0.3 and a wall at 0.6, the
    // limit is still 1 after the first and 0.6 after the second.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound shape Bullet puts the child's index in `m_triangleIndex`. Without shape
        // info, -1 stands for no child, which ColliderOf answers with a body's first part.
        const int piece = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        if (IgnoredPiece(r.m_collisionObject, piece, ignore)) return m_closestHitFraction;
        // Set only for hits that are kept, so it ends up naming the child of the nearest one.
        child = piece;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    bool triggers;
    const GameObject* ignore;
    int child = -1;
};

struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, bool obstacles, const GameObject* i)
        : ClosestConvexResultCallback(from, to), obstacles(obstacles), ignore(i) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Wanted(proxy, {.cameraObstacles = obstacles}, ignore);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const int piece = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        if (IgnoredPiece(r.m_hitCollisionObject, piece, ignore)) return m_closestHitFraction;
        child = piece;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    bool obstacles;
    const GameObject* ignore;
    int child = -1;
};

// The fields are written even when no collider is found, so callers must go by the returned value.
bool Fill(RaycastHit& hit, const btCollisionObject* object, int child, const btVector3& point,
          const btVector3& normal, float distance) {
    hit.collider = ColliderOf(object, child);
    hit.point = ToGlm(point);
    hit.normal = ToGlm(normal);
    hit.distance = distance;
    return hit.collider != nullptr;
}

}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit& hit, bool hitTriggers, const GameObject* ignore) const {
    const float len = glm::length(direction);
    if (len <= 0.0f || maxDistance <= 0.0f) return false;
    // The direction may have any length but zero: (0, 0, 2) with a maxDistance of 10 ends 10 units
    // away, and a hit at fraction 0.25 is then at distance 2.5.
    const glm::vec3 to = origin + direction / len * maxDistance;
    RayCallback cb(ToBt(origin), ToBt(to), hitTriggers, ignore);
    impl_->world.rayTest(ToBt(origin), ToBt(to), cb);
    if (!cb.hasHit()) return false;
    return Fill(hit, cb.m_collisionObject, cb.child, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                cb.m_closestHitFraction * maxDistance);
}

namespace {

// The distance is how far the sphere's centre travels before it touches, not how far away the
// contact point is: a radius of 0.5 sent straight at a wall 3 units away gives about 2.5.
bool Sweep(const PhysicsWorld::Impl& m, const glm::vec3& origin, float radius, const glm::vec3& direction,
           float maxDistance, RaycastHit& hit, bool obstacles, const GameObject* ignore) {
    const float len = glm::length(direction);
    if (len <= 0.0f || maxDistance <= 0.0f || radius <= 0.0f) return false;
    const glm::vec3 to = origin + direction / len * maxDistance;
    btSphereShape sphere(radius);
    SweepCallback cb(ToBt(origin), ToBt(to), obstacles, ignore);
    m.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), ToBt(origin)),
                            btTransform(btQuaternion::getIdentity(), ToBt(to)), cb);
    if (!cb.hasHit()) return false;
    return Fill(hit, cb.m_hitCollisionObject, cb.child, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                cb.m_closestHitFraction * maxDistance);
}

}  // namespace

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                              float maxDistance, RaycastHit& hit, const GameObject* ignore) const {
    return Sweep(*impl_, origin, radius, direction, maxDistance, hit, false, ignore);
}

bool PhysicsWorld::CameraCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                              float maxDistance, RaycastHit& hit, const GameObject* ignore) const {
    return Sweep(*impl_, origin, radius, direction, maxDistance, hit, true, ignore);
}

// The nearest solid or trigger wins. Camera obstacles are looked through, since a ray does not ask
// for them.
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
