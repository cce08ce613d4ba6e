#pragma once
// The query shapes (ShapeQuery.h) of a Bullet collision shape: a box, sphere or capsule is one; a
// compound is its children, found through its tree when it keeps one (the level's static geometry).
#include <btBulletCollisionCommon.h>

#include <glm/glm.hpp>

#include "platform/physics/ShapeQuery.h"

namespace rh::bullet {

inline glm::vec3 Vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btVector3 Vec(const glm::vec3& v) { return {v.x, v.y, v.z}; }

inline glm::mat3 Basis(const btMatrix3x3& m) {
    // Bullet keeps rows; glm takes columns.
    return glm::mat3(m[0].x(), m[1].x(), m[2].x(), m[0].y(), m[1].y(), m[2].y(), m[0].z(), m[1].z(),
                     m[2].z());
}

// The convex shapes colliders build, as query shapes; false for anything else.
inline bool Convex(const btCollisionShape* shape, const btTransform& at, query::Shape& out) {
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            out = query::Box(Vec(at.getOrigin()), Basis(at.getBasis()),
                             Vec(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()));
            return true;
        case SPHERE_SHAPE_PROXYTYPE:
            out = query::Sphere(Vec(at.getOrigin()), static_cast<const btSphereShape*>(shape)->getRadius());
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* cap = static_cast<const btCapsuleShape*>(shape);
            const glm::vec3 axis = Vec(at.getBasis().getColumn(cap->getUpAxis())) * cap->getHalfHeight();
            const glm::vec3 c = Vec(at.getOrigin());
            out = query::Capsule(c - axis, c + axis, cap->getRadius());
            return true;
        }
        default:
            return false;
    }
}

// Calls fn(piece, childIndex) for each convex piece of `shape` placed at `at` whose bounds meet lo..hi;
// the child index is the compound's, or -1 for a shape that is not one.
template <class Fn>
void ForEachPiece(const btCollisionShape* shape, const btTransform& at, const glm::vec3& lo,
                  const glm::vec3& hi, Fn&& fn, int child = -1) {
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
        query::Shape s;
        if (Convex(shape, at, s) && query::Overlap(s, lo, hi)) fn(s, child);
        return;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    const btDbvt* tree = compound->getDynamicAabbTree();
    if (!tree || !tree->m_root || compound->getNumChildShapes() < 8) {
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            ForEachPiece(compound->getChildShape(i), at * compound->getChildTransform(i), lo, hi, fn, i);
        return;
    }
    // The search box in the compound's own frame.
    const btTransform inv = at.inverse();
    const btVector3 centre = inv * Vec((lo + hi) * 0.5f);
    const btMatrix3x3& r = inv.getBasis();
    const btVector3 half = Vec((hi - lo) * 0.5f);
    const btVector3 reach(r[0].absolute().dot(half), r[1].absolute().dot(half), r[2].absolute().dot(half));
    struct Leaves final : btDbvt::ICollide {
        Leaves(const btCompoundShape& c, const btTransform& t, const glm::vec3& l, const glm::vec3& h, Fn& f)
            : compound(c), at(t), lo(l), hi(h), fn(f) {}
        void Process(const btDbvtNode* leaf) override {
            const int i = leaf->dataAsInt;
            ForEachPiece(compound.getChildShape(i), at * compound.getChildTransform(i), lo, hi, fn, i);
        }
        const btCompoundShape& compound;
        const btTransform& at;
        const glm::vec3 &lo, &hi;
        Fn& fn;
    } leaves(*compound, at, lo, hi, fn);
    tree->collideTV(tree->m_root, btDbvtVolume::FromMM(centre - reach, centre + reach), leaves);
}

}  // namespace rh::bullet
