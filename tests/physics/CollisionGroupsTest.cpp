// Which kinds of collision object meet: the whole table, so that a change of one mask shows which
// pairs it gains or loses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/CollisionGroups.h"

namespace rh::test {
namespace {

using namespace collision;

struct Kind {
    Group group;
    const char* name;
};
const std::vector<Kind> kKinds = {{kDynamic, "dynamic"},
                                  {kStatic, "static"},
                                  {kKinematic, "kinematic"},
                                  {kCharacter, "character"},
                                  {kStaticTrigger, "static trigger"},
                                  {kMovingTrigger, "moving trigger"},
                                  {kNothing, "nothing"},
                                  {kCameraObstacle, "camera obstacle"}};

// Rows and columns in the order of kKinds; 1: the two meet in the broadphase.
const int kMeets[8][8] = {
    //  dyn sta kin chr stT movT none cam
    {1, 1, 1, 1, 1, 1, 0, 0},  // dynamic: meets every solid and trigger
    {1, 0, 0, 0, 0, 0, 0, 0},  // static: only what falls; the level never pairs with itself
    {1, 0, 0, 0, 1, 0, 0, 0},  // kinematic: pushes dynamic bodies, is seen by static triggers
    {1, 0, 0, 0, 1, 1, 0, 0},  // character: solids block it through its own queries, triggers see it
    {1, 0, 1, 1, 0, 1, 0, 0},  // static trigger
    {1, 0, 0, 1, 1, 0, 0, 0},  // moving trigger (one riding a body)
    {0, 0, 0, 0, 0, 0, 0, 0},  // a body with no solid collider
    {0, 0, 0, 0, 0, 0, 0, 0},  // decor: only a camera's probe finds it, so it moves nothing
};

TEST(CollisionGroups, TheTableOfWhatMeets) {
    for (size_t i = 0; i < kKinds.size(); ++i)
        for (size_t j = 0; j < kKinds.size(); ++j)
            EXPECT_EQ(Meet(kKinds[i].group, kKinds[j].group), kMeets[i][j] == 1)
                << kKinds[i].name << " with " << kKinds[j].name;
}

// Bullet pairs two objects only when each is in the other's mask: a mask widened on one side alone
// changes nothing, and one narrowed on one side alone silently drops the pair for both.
TEST(CollisionGroups, EveryMaskIsAnsweredByTheOtherSide) {
    for (const Kind& a : kKinds)
        for (const Kind& b : kKinds)
            EXPECT_EQ((MaskOf(a.group) & b.group) != 0, (MaskOf(b.group) & a.group) != 0)
                << a.name << " and " << b.name;
}

TEST(CollisionGroups, GroupsAreDistinctSingleBits) {
    int seen = 0;
    for (const Kind& k : kKinds) {
        EXPECT_EQ(k.group & (k.group - 1), 0) << k.name;
        EXPECT_EQ(seen & k.group, 0) << k.name;
        seen |= k.group;
    }
}

}  // namespace
}  // namespace rh::test
