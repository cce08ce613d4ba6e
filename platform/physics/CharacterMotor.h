#pragma once
// The step of a character's capsule, run by the physics world once per fixed step (as a Bullet action,
// after collision detection, where Bullet's own character controller ran). It moves the way that
// controller does: vertical speed under gravity up to a fall speed; walking lifts the capsule by the
// step height, moves it and sets it down again, so low ledges are climbed, from the ground and at the
// end of a jump (a walk off a ledge climbs nothing: into a gap it falls); it slides along walls and steep
// faces, lands on walkable ones, and sticks to the ground when walking down a step. Where it differs,
// it is tighter: it stops at a surface rather than short of it, and is pushed out of anything that moved
// into it (a rising lift) in the same step.
//
// Its queries are the exact capsule ones of ShapeQuery.h against the solids near the capsule, found in
// the broadphase once per step.
#include <BulletDynamics/Dynamics/btActionInterface.h>

#include <glm/glm.hpp>
#include <vector>

#include "platform/physics/ShapeQuery.h"

class btCollisionObject;
class btCollisionWorld;

namespace rh {

class CharacterMotor final : public btActionInterface {
public:
    // `capsule` stands for the character in the world; its placement is the capsule's centre.
    // `halfHeight` is half the straight part. Objects whose broadphase group is in `solids` block it.
    CharacterMotor(btCollisionObject& capsule, float radius, float halfHeight, int solids);

    float gravity = 25.0f;
    float fallSpeed = 40.0f;
    float stepHeight = 0.35f;
    float maxSlopeCos = 0.64f;  // walkable when the surface's normal is at least this close to up
    glm::vec3 walk{0.0f};       // horizontal displacement wanted in the coming step

    bool grounded() const { return grounded_; }
    void Jump(float speed);  // ignored unless grounded
    void Reset();            // forgets a fall or a jump in progress

    void updateAction(btCollisionWorld* world, btScalar dt) override;
    void debugDraw(btIDebugDraw*) override {}

    // The capsule's surface stays this far from what it stands on or runs into (half of it to all of it).
    static constexpr float kSkin = 0.002f;

private:
    void Gather(btCollisionWorld& world, const glm::vec3& lo, const glm::vec3& hi);
    query::Shape At(const glm::vec3& centre) const;
    query::Hit SweepAll(const glm::vec3& from, const glm::vec3& motion) const;
    glm::vec3 Slide(glm::vec3 from, const glm::vec3& motion) const;
    glm::vec3 SetDown(glm::vec3 from, float stepOffset, float fall, bool snaps);
    glm::vec3 PushOut(glm::vec3 from) const;
    bool Walkable(const glm::vec3& normal) const { return normal.y >= maxSlopeCos; }

    btCollisionObject& capsule_;
    float radius_, halfHeight_;
    int solids_;
    float vertical_ = 0.0f;  // vertical speed, up positive
    bool grounded_ = false;
    bool jumping_ = false;
    std::vector<query::Shape> near_;  // the solids within reach of this step
    std::vector<const btCollisionObject*> found_;
};

}  // namespace rh
