/*
 * Checks how world placement follows from local placement along the chain of parents, and what
 * changing the parent does to each. The tests place a few objects, attach or detach them, and
 * compare positions and rotations within a small tolerance. By default a new parent leaves the
 * world placement as it was and the local one is worked out afresh; passing false does the
 * reverse.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "tests/engine/EngineFixture.h"

namespace rh::test {
namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f)))
        << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}
// A quaternion and its negative describe the same rotation, so their dot product may be 1 or -1;
// the absolute value accepts both.
void ExpectSameRotation(glm::quat a, glm::quat b) { EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f); }

class TransformTest : public EngineTest {};

TEST_F(TransformTest, WorldPlacementIsDerivedThroughParents) {
    GameObject* p = engine().CreateObject("P");
    p->transform.SetLocalPosition({10, 0, 0});
    p->transform.SetEulerAngles({0, 90, 0});
    p->transform.SetLocalScale(glm::vec3(2));
    GameObject* c = engine().CreateObject("C", p);
    // Scale applies first, then rotation, then the parent's position: (0, 0, 1) becomes (0, 0, 2),
    // then (2, 0, 0), then (12, 0, 0).
    c->transform.SetLocalPosition({0, 0, 1});
    // +Z turned 90 degrees about Y is +X; scaled by 2.
    ExpectNear(c->transform.position(), {12, 0, 0});
    ExpectSameRotation(c->transform.rotation(), p->transform.rotation());
    ExpectNear(c->transform.forward(), {1, 0, 0});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPlacementByDefault) {
    GameObject* a = engine().CreateObject("A");
    a->transform.SetLocalPosition({1, 2, 3});
    a->transform.SetEulerAngles({0, 45, 0});
    GameObject* pivot = engine().CreateObject("Pivot");
    // The pivot is both moved and turned, so keeping A in place needs the inverse of its position
    // and of its rotation.
    pivot->transform.SetLocalPosition({-5, 0, 7});
    pivot->transform.SetEulerAngles({0, -30, 10});
    const glm::vec3 pos = a->transform.position();
    const glm::quat rot = a->transform.rotation();
    a->SetParent(pivot);
    ExpectNear(a->transform.position(), pos);
    ExpectSameRotation(a->transform.rotation(), rot);
    // Moving the parent now moves the child.
    pivot->transform.SetLocalPosition(pivot->transform.localPosition() + glm::vec3(0, 1, 0));
    ExpectNear(a->transform.position(), pos + glm::vec3(0, 1, 0));
    // Detaching makes it top-level where it stands.
    const glm::vec3 before = a->transform.position();
    a->transform.SetParent(nullptr);
    EXPECT_EQ(a->parent(), nullptr);
    // Without a parent the local position is the world position.
    ExpectNear(a->transform.localPosition(), before);
}

TEST_F(TransformTest, ReparentingWithoutKeepingTheWorldKeepsTheLocalPlacement) {
    GameObject* p = engine().CreateObject("P");
    p->transform.SetLocalPosition({5, 0, 0});
    GameObject* a = engine().CreateObject("A");
    a->transform.SetLocalPosition({1, 0, 0});
    // The local (1, 0, 0) is kept, so under a parent at (5, 0, 0) the object jumps to (6, 0, 0).
    a->SetParent(p, false);
    ExpectNear(a->transform.localPosition(), {1, 0, 0});
    ExpectNear(a->transform.position(), {6, 0, 0});
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivatesInTheHierarchy) {
    GameObject* p = engine().CreateObject("P");
    p->SetActive(false);
    GameObject* a = engine().CreateObject("A");
    a->SetParent(p);
    // A's own switch stays on throughout: it is inactive only through its parent and comes back
    // once detached.
    EXPECT_FALSE(a->activeInHierarchy());
    a->SetParent(nullptr);
    EXPECT_TRUE(a->activeInHierarchy());
    a->SetParent(p);
    // A is already below P, so putting P below A would close a loop; the call throws.
    EXPECT_THROW(p->SetParent(a), std::logic_error);
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
    for (glm::vec3 e :
         {glm::vec3(0, 0, 0), glm::vec3(30, 45, 10), glm::vec3(0, 270, 0), glm::vec3(350, 90, 0)}) {
        GameObject* o = engine().CreateObject("E");
        o->transform.SetEulerAngles(e);
        // Different angle triples can mean the same rotation, so both are compared as quaternions,
        // not number by number.
        ExpectSameRotation(QuatFromEuler(o->transform.eulerAngles()), QuatFromEuler(e));
    }
}

}  // namespace
}  // namespace rh::test
