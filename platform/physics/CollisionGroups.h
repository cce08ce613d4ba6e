#pragma once
// Which kinds of collision object meet in the broadphase, as Bullet's group and mask bits. Static
// geometry never meets static geometry or static triggers, so a large level costs nothing while it
// stands still; static and kinematic solids block a character through its own queries, not contacts.
// Camera obstacles (decor) meet nothing at all: only a camera's probe sees them, so what stands in the
// view can never change how anything moves. Two objects meet when each one's group is in the other's mask.
namespace rh::collision {

enum Group : int {
    kDynamic = 1 << 0,
    kStatic = 1 << 1,
    kKinematic = 1 << 2,
    kCharacter = 1 << 5,
    kStaticTrigger = 1 << 6,
    kMovingTrigger = 1 << 7,
    kNothing = 1 << 8,         // a body with no solid collider: it falls, but meets nothing
    kCameraObstacle = 1 << 9,  // seen by camera probes alone
};

constexpr int MaskOf(int group) {
    switch (group) {
        case kStatic:
            return kDynamic;
        case kStaticTrigger:
            return kDynamic | kKinematic | kCharacter | kMovingTrigger;
        case kKinematic:
            return kDynamic | kStaticTrigger;
        case kMovingTrigger:
            return kDynamic | kCharacter | kStaticTrigger;
        case kDynamic:
            return kStatic | kStaticTrigger | kKinematic | kMovingTrigger | kDynamic | kCharacter;
        case kCharacter:
            return kStaticTrigger | kMovingTrigger | kDynamic;
        default:
            return 0;
    }
}

// Whether objects of the two groups meet, as Bullet's broadphase decides it.
constexpr bool Meet(int a, int b) { return (a & MaskOf(b)) != 0 && (b & MaskOf(a)) != 0; }

}  // namespace rh::collision
