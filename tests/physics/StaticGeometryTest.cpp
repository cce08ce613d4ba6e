// Static geometry follows every change that moves or reshapes it: its own placement, any parent's
// above it, a new parent, and its collider's fields, even after standing still for a while.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "tests/physics/PhysicsFixture.h"

namespace rh::test {
namespace {

// Drops rays onto static colliders to check that they stay where the transforms and collider
// fields put them after an edit. The parameterized cases share one scene, a box two levels down a
// hierarchy plus a neighbour at x 50 that must not change, and each case supplies an edit, a ray
// position and an expected height. Rays start at y 10 and point straight down, so 10 minus the hit
// distance is the height of the surface met. Each edit is followed by stepping the fixture before
// the next ray is cast. The remaining tests raise a step under a resting ball, move several boxes
// through one ancestor, switch colliders off and on, and cast while ignoring a hierarchy.
struct Change {
    const char* name;
    // Edits the scene in place. A case that needs another object creates it through the engine,
    // and the lambdas leave the arguments they don't use unnamed.
    std::function<void(GameObject& box, GameObject& parent, GameObject& grandparent, Engine& engine)> apply;
    // At 1.5 the ray is inside the flat box, which reaches x 2, but outside the same box turned on
    // end, which reaches only 0.5.
    float rayX;
    float top;  // the height a ray straight down at rayX meets, or NAN for none
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class StaticGeometry : public PhysicsTest, public ::testing::WithParamInterface<Change> {};

TEST_P(StaticGeometry, FollowsTheChange) {
    const Change& change = GetParam();
    GameObject* grandparent = engine().CreateObject("Level");
    GameObject* parent = engine().CreateObject("Group", grandparent);
    GameObject* box = Solid("Box", {0, 0, 0}, {4, 1, 1}, parent);  // top at 0.5, x from -2 to 2
    GameObject* other = Solid("Other", {50, 0, 0}, {1, 1, 1});     // a neighbour that stays
    // The box stands still for half a second first, so the edit meets geometry that is already
    // settled in the world.
    Seconds(0.5);
    RaycastHit hit;
    // The ray must find the unedited box at 0.5 first; otherwise a later miss or a wrong height
    // could not be put down to the change.
    ASSERT_TRUE(world().Raycast({1.5f, 10, 0}, {0, -1, 0}, 20, hit));
    ASSERT_NEAR(10 - hit.distance, 0.5f, 1e-4f);

    change.apply(*box, *parent, *grandparent, engine());
    Seconds(0.05);
    // The result is kept rather than asserted because one case expects a miss; hit is read only
    // when found is true.
    const bool found = world().Raycast({change.rayX, 10, 0}, {0, -1, 0}, 20, hit);
    // NAN compares unequal even to itself, so a case without a surface has to be recognised with
    // isnan.
    if (std::isnan(change.top)) {
        EXPECT_FALSE(found) << "met " << (found ? hit.collider->gameObject().name : "");
    } else {
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.collider->gameObject().name, "Box");
        EXPECT_NEAR(10 - hit.distance, change.top, 1e-4f);
    }
    // The neighbour must still be hit at its old height, and it is compared by address, so
    // updating the box may not shift or swap other entries.
    ASSERT_TRUE(world().Raycast({50, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_NEAR(10 - hit.distance, 0.5f, 1e-4f);
    EXPECT_EQ(&hit.collider->gameObject(), other);
}

INSTANTIATE_TEST_SUITE_P(Changes, StaticGeometry,
                         ::testing::Values(Change{"GrandparentMoved",
                                                  [](auto&, auto&, auto& g, auto&) {
                                                      // The moved object is two levels above the box: 0.5
                                                      // + 2 gives a top of 2.5.
                                                      g.transform.Translate({0, 2, 0});
                                                  },
                                                  1.5f, 2.5f},
                                           Change{"ParentScaled",
                                                  [](auto&, auto& p, auto&, auto&) {
                                                      // The box is centred on the parent's origin, so a
                                                      // height of 1 scaled by 3 reaches from -1.5 to 1.5.
                                                      p.transform.SetLocalScale({1, 3, 1});
                                                  },
                                                  1.5f, 1.5f},
                                           Change{"ParentTurnedOnEnd",
                                                  [](auto&, auto& p, auto&, auto&) {
                                                      // A quarter turn about z swaps width and height: the
                                                      // box now spans x -0.5 to 0.5, and the ray at 1.5
                                                      // passes beside it.
                                                      p.transform.SetLocalRotation(QuatFromEuler({0, 0, 90}));
                                                  },
                                                  1.5f, NAN},
                                           Change{"ParentTurnedOnEndSeenFromAbove",
                                                  [](auto&, auto& p, auto&, auto&) {
                                                      // The same turn seen from x 0: the 4-unit side
                                                      // stands upright, so its end is at 2.
                                                      p.transform.SetLocalRotation(QuatFromEuler({0, 0, 90}));
                                                  },
                                                  0.0f, 2.0f},
                                           Change{"MovedUnderAnotherParent",
                                                  [](auto& b, auto&, auto&, auto& e) {
                                                      GameObject* shelf = e.CreateObject("Shelf");
                                                      shelf->transform.SetLocalPosition({0, 5, 0});
                                                      // With false the box keeps its local placement and
                                                      // takes on the shelf's height, 5 + 0.5 = 5.5.
                                                      b.SetParent(shelf, false);
                                                  },
                                                  1.5f, 5.5f},
                                           Change{"LevelPutUnderARaisedRoot",
                                                  [](auto&, auto&, auto& g, auto& e) {
                                                      GameObject* root = e.CreateObject("Root");
                                                      root->transform.SetLocalPosition({0, 1, 0});
                                                      // The new root goes above the whole chain, so the
                                                      // box has to follow a parent added three levels up:
                                                      // 1 + 0.5 = 1.5.
                                                      g.SetParent(root, false);
                                                  },
                                                  1.5f, 1.5f},
                                           Change{"GrandparentDestroyedAfterTheBoxLeftIt",
                                                  [](auto& b, auto&, auto& g, auto& e) {
                                                      // With true the box keeps its world placement, and
                                                      // it leaves before the grandparent is destroyed, so
                                                      // it is no longer part of that hierarchy. The later
                                                      // move then lifts its top from 0.5 to 1.5.
                                                      b.SetParent(nullptr, true);
                                                      e.Destroy(&g);
                                                      b.transform.Translate({0, 1, 0});
                                                  },
                                                  1.5f, 1.5f},
                                           Change{"ColliderResized",
                                                  [](auto& b, auto&, auto&, auto&) {
                                                      // Growth is about the centre, so a height of 3 puts
                                                      // the top at 1.5. The template keyword is needed
                                                      // because b has a deduced type inside a generic
                                                      // lambda.
                                                      b.template GetComponent<Collider>()->size = {4, 3, 1};
                                                  },
                                                  1.5f, 1.5f},
                                           Change{"MovedAndResizedInOneStep",
                                                  [](auto& b, auto&, auto&, auto&) {
                                                      // Either edit alone would give a top of 1.5; only
                                                      // both together give 1 + 1.5 = 2.5.
                                                      b.transform.Translate({0, 1, 0});
                                                      b.template GetComponent<Collider>()->size = {4, 3, 1};
                                                  },
                                                  1.5f, 2.5f},
                                           Change{"ColliderCentreMoved",
                                                  [](auto& b, auto&, auto&, auto&) {
                                                      // Only the collider's offset changes, not the
                                                      // transform: its centre goes to 1 and its top to
                                                      // 1.5.
                                                      b.template GetComponent<Collider>()->center = {0, 1, 0};
                                                  },
                                                  1.5f, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Geometry that moves leaves the level's compound for an object of its own: it must still be what
// falling bodies land on, rays meet and later edits reshape, whether it moves on or stands again.
TEST_F(PhysicsTest, GeometryThatMovedStillCarriesRaysBodiesAndEdits) {
    Solid("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* step = Solid("Step", {0, 0.5f, 0}, {2, 1, 2});  // top at 1
    GameObject* ball = Ball("Ball", {0, 3, 0});
    Seconds(1.5);
    // The ball's radius is 0.5, so at rest on the step's top at 1 its centre is at 1.5.
    ASSERT_NEAR(ball->transform.position().y, 1.5f, 0.05f);

    for (int i = 0; i < 30; ++i) {  // raised a unit over half a second, under the resting ball
        // Small moves let the step push the ball up. A single jump of one unit would put the
        // step's body, from 1 to 2, around the ball's centre at 1.5.
        step->transform.Translate({0, 1.0f / 30.0f, 0});
        Frames(1);
    }
    Seconds(1.0);
    // The step's top is now at 2, so the ball rests at 2.5; had it dropped to the ground it would
    // be near 0.5.
    EXPECT_NEAR(ball->transform.position().y, 2.5f, 0.05f) << "the ball fell through the raised step";
    RaycastHit hit;
    // At x 0.8 the ray is over the step, which reaches x 1, but clear of the ball's radius of 0.5.
    ASSERT_TRUE(world().Raycast({0.8f, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Step");
    EXPECT_NEAR(10 - hit.distance, 2.0f, 1e-3f);

    // The step's centre is at 1.5, so a height of 3 spans 0 to 3. That encloses the ball's centre
    // at 2.5, and the ball has to be pushed out to 3.5.
    step->GetComponent<Collider>()->size = {2, 3, 2};  // standing again, then grown: top at 3
    Seconds(1.0);
    ASSERT_TRUE(world().Raycast({0.8f, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_NEAR(10 - hit.distance, 3.0f, 1e-3f);
    EXPECT_NEAR(ball->transform.position().y, 3.5f, 0.05f);
}

TEST_F(PhysicsTest, EveryBoxUnderAMovedParentFollowsIt) {
    GameObject* level = engine().CreateObject("Level");
    GameObject* group = engine().CreateObject("Group", level);
    // Boxes 1 deep and 3 apart leave gaps of 2, so a ray aimed at one of them cannot meet its
    // neighbour.
    for (int i = 0; i < 3; ++i) Solid("Box", {0, 0, 3.0f * i}, {1, 1, 1}, group);
    Seconds(0.5);
    level->transform.Translate({0, 2, 0});
    Seconds(0.05);
    for (int i = 0; i < 3; ++i) {
        RaycastHit hit;
        ASSERT_TRUE(world().Raycast({0, 10, 3.0f * i}, {0, -1, 0}, 20, hit));
        EXPECT_NEAR(10 - hit.distance, 2.5f, 1e-4f) << "box " << i;
    }
}

TEST_F(PhysicsTest, RaysNameTheRightBoxAsOthersAreSwitchedOffAndOn) {
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 5; ++i) boxes.push_back(Solid("B" + std::to_string(i), {3.0f * i, 0, 0}, {1, 1, 1}));
    Seconds(0.1);
    // Names the box under column i at z 0, or gives an empty string when the ray meets nothing.
    auto below = [&](int i) {
        RaycastHit hit;
        return world().Raycast({3.0f * i, 10, 0}, {0, -1, 0}, 20, hit) ? hit.collider->gameObject().name : "";
    };
    // Switched off from the middle, the end and the start, out of order, so a mix-up between the
    // remaining entries would show as a wrong name.
    for (int i : {1, 4, 0}) boxes[static_cast<size_t>(i)]->GetComponent<Collider>()->SetEnabled(false);
    Seconds(0.05);
    EXPECT_EQ((std::vector<std::string>{below(0), below(1), below(2), below(3), below(4)}),
              (std::vector<std::string>{"", "", "B2", "B3", ""}));
    boxes[1]->GetComponent<Collider>()->SetEnabled(true);
    // B3 keeps its x of 9 but leaves z 0, so its old column must read empty and the ray at z 5
    // must find it.
    boxes[3]->transform.Translate({0, 0, 5});  // moved after the shuffle
    Seconds(0.05);
    EXPECT_EQ((std::vector<std::string>{below(0), below(1), below(2), below(3), below(4)}),
              (std::vector<std::string>{"", "B1", "B2", "", ""}));
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({9, 10, 5}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "B3");
}

// The ignored object is the parent, while the collider is on its child: ignoring Rig must skip
// everything below it.
TEST_F(PhysicsTest, ARayPassesThroughStaticGeometryUnderTheObjectItIgnores) {
    GameObject* rig = engine().CreateObject("Rig");
    Solid("Deck", {0, 0, 0}, {2, 1, 2}, rig);
    Solid("Ground", {0, -3, 0}, {2, 1, 2});
    Seconds(0.05);
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 10, 0}, {0, -1, 0}, 20, hit, false, rig));
    EXPECT_EQ(hit.collider->gameObject().name, "Ground");
    ASSERT_TRUE(world().SphereCast({0, 10, 0}, 0.2f, {0, -1, 0}, 20, hit, rig));
    EXPECT_EQ(hit.collider->gameObject().name, "Ground");
    // The same ray without an ignored object meets the deck, which shows that the deck was in the
    // way of both earlier casts.
    ASSERT_TRUE(world().Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Deck");
}

}  // namespace
}  // namespace rh::test
