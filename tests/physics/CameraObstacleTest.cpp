// Camera-only colliders (decor): a camera's probe finds them, and nothing else in the world does. Nothing
// falls on them, no trigger sees them, no ray or pick meets them, and a body does not count one among
// its parts; they follow their objects and their switches as other colliders do.
#include <cmath>
#include <functional>

#include "platform/engine/GameObject.h"
#include "platform/engine/Rendering.h"
#include "tests/physics/PhysicsFixture.h"

namespace rh::test {
namespace {

class CameraObstacle : public PhysicsTest {
protected:
    // A camera-only box; from above, a probe meets its top at `top`.
    GameObject* Decor(const std::string& name, glm::vec3 position, glm::vec3 size,
                      GameObject* parent = nullptr) {
        GameObject* o = Solid(name, position, size, parent);
        o->GetComponent<Collider>()->cameraOnly = true;
        return o;
    }
    // What a straight-down query from (x, 10, z) meets first: "" for nothing.
    std::string RayMeets(float x, float z) {
        RaycastHit hit;
        return world().Raycast({x, 10, z}, {0, -1, 0}, 30, hit, true) ? hit.collider->gameObject().name : "";
    }
    std::string SphereMeets(float x, float z) {
        RaycastHit hit;
        return world().SphereCast({x, 10, z}, 0.1f, {0, -1, 0}, 30, hit) ? hit.collider->gameObject().name
                                                                         : "";
    }
    std::string CameraMeets(float x, float z) {
        RaycastHit hit;
        return world().CameraCast({x, 10, z}, 0.1f, {0, -1, 0}, 30, hit) ? hit.collider->gameObject().name
                                                                         : "";
    }
};

TEST_F(CameraObstacle, OnlyACamerasProbeFindsIt) {
    Solid("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Decor("Rock", {0, 1, 0}, {2, 2, 2});
    Trigger("Mist", {5, 0.5f, 0}, {1, 1, 1});
    GameObject* cam = engine().CreateObject("Main Camera");
    cam->transform.SetPosition({0, 20, 0});
    cam->transform.SetEulerAngles({90, 0, 0});  // looking straight down at the rock
    cam->AddComponent<Camera>();
    Seconds(0.1);
    EXPECT_EQ(RayMeets(0, 0), "Ground");  // even a ray that sees triggers
    EXPECT_EQ(RayMeets(5, 0), "Mist");
    EXPECT_EQ(SphereMeets(0, 0), "Ground");
    EXPECT_EQ(CameraMeets(0, 0), "Rock");
    RaycastHit hit;
    ASSERT_TRUE(world().CameraCast({0, 10, 0}, 0.1f, {0, -1, 0}, 30, hit));
    EXPECT_NEAR(10 - hit.distance, 2.1f, 1e-3f);  // the probe's radius above the rock's top
    const glm::vec2 centre(engine().settings().screenWidth / 2.0f, engine().settings().screenHeight / 2.0f);
    GameObject* picked = world().Pick(centre);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->name, "Ground");       // a press goes through the rock
    EXPECT_EQ(CameraMeets(5, 0), "Ground");  // and the camera's probe through the trigger
}

TEST_F(CameraObstacle, NothingFallsOnItAndNoTriggerSeesIt) {
    Solid("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Decor("Rock", {0, 1, 0}, {4, 2, 4});
    Trigger("Zone", {3, 1, 0}, {2, 2, 2});  // half inside the rock
    GameObject* ball = Ball("Ball", {0, 5, 0}, 0.5f);
    Seconds(2.0);
    EXPECT_NEAR(ball->transform.position().y, 0.5f, 0.02f);  // through the rock, onto the ground
    EXPECT_TRUE(Contacts().empty()) << Contacts().front();
}

// A crate carrying a camera-only flag that reaches below its bottom: the flag is not one of its parts, so
// the crate still lands on its own box, and carries the flag down with it.
TEST_F(CameraObstacle, ABodyDoesNotCountItAmongItsPartsButCarriesIt) {
    Solid("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* crate = Solid("Crate", {0, 4, 0}, {1, 1, 1});
    crate->AddComponent<Rigidbody>();
    Decor("Flag", {1.5f, 0, 0}, {0.2f, 3, 0.2f}, crate);  // its foot 1 below the crate's
    Seconds(2.0);
    EXPECT_NEAR(crate->transform.position().y, 0.5f, 0.02f);
    RaycastHit hit;
    ASSERT_TRUE(world().CameraCast({5, 1.9f, 0}, 0.05f, {-1, 0, 0}, 10, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Flag");
    EXPECT_NEAR(hit.distance, 5 - 1.6f - 0.05f, 1e-2f);
    EXPECT_FALSE(world().CameraCast({5, 2.1f, 0}, 0.05f, {-1, 0, 0}, 10, hit));  // over its top, at 2
}

struct Switch {
    const char* name;
    std::function<void(GameObject& rock, GameObject& group)> apply;
    float x;             // where the probes look down after the change
    const char* camera;  // what a camera's probe meets there
    const char* solid;   // what a sweep for anything else meets there
};
void PrintTo(const Switch& c, std::ostream* os) { *os << c.name; }

class CameraObstacleChange : public CameraObstacle, public ::testing::WithParamInterface<Switch> {};

TEST_P(CameraObstacleChange, FollowsTheChange) {
    const Switch& c = GetParam();
    Solid("Ground", {0, -0.5f, 0}, {40, 1, 40});
    GameObject* group = engine().CreateObject("Group");
    GameObject* rock = Decor("Rock", {0, 1, 0}, {2, 2, 2}, group);
    Seconds(0.5);
    ASSERT_EQ(CameraMeets(0, 0), "Rock");
    c.apply(*rock, *group);
    Seconds(0.05);
    EXPECT_EQ(CameraMeets(c.x, 0), c.camera);
    EXPECT_EQ(SphereMeets(c.x, 0), c.solid);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CameraObstacleChange,
    ::testing::Values(
        Switch{"MovedThroughItsParent",
               [](auto&, auto& g) {
                   g.transform.Translate({6, 0, 0});
               },
               6, "Rock", "Ground"},
        Switch{"LeftWhereItWas",
               [](auto&, auto& g) {
                   g.transform.Translate({6, 0, 0});
               },
               0, "Ground", "Ground"},
        Switch{"Reshaped",
               [](auto& r, auto&) {
                   r.template GetComponent<Collider>()->size = {8, 2, 2};
               },
               3.5f, "Rock", "Ground"},
        Switch{"MadeSolid", [](auto& r, auto&) { r.template GetComponent<Collider>()->cameraOnly = false; },
               0, "Rock", "Rock"},
        Switch{"MadeATriggerToo",
               [](auto& r, auto&) { r.template GetComponent<Collider>()->isTrigger = true; }, 0, "Rock",
               "Ground"},
        Switch{"Disabled", [](auto& r, auto&) { r.template GetComponent<Collider>()->SetEnabled(false); }, 0,
               "Ground", "Ground"},
        Switch{"Deactivated", [](auto&, auto& g) { g.SetActive(false); }, 0, "Ground", "Ground"}));

// A solid switched to camera-only leaves everything's way at once: a ball resting on it falls.
TEST_F(CameraObstacle, ASolidMadeCameraOnlyLetsGoOfWhatStandsOnIt) {
    Solid("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* table = Solid("Table", {0, 1, 0}, {4, 2, 4});
    GameObject* ball = Ball("Ball", {0, 3, 0}, 0.5f);
    Seconds(1.5);
    ASSERT_NEAR(ball->transform.position().y, 2.5f, 0.02f);
    table->GetComponent<Collider>()->cameraOnly = true;
    Seconds(1.5);
    EXPECT_NEAR(ball->transform.position().y, 0.5f, 0.02f);
    EXPECT_EQ(CameraMeets(1.5f, 1.5f), "Table");
}

}  // namespace
}  // namespace rh::test
