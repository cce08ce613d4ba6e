// The third-person character: walking, ledges, walls, jumps over gaps, platforms, and its camera.
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/PlayerSettings.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Store.h"
#include "platform/physics/CharacterBody.h"
#include "platform/physics/CharacterCamera.h"
#include "platform/physics/CharacterInput.h"
#include "tests/physics/PhysicsFixture.h"

namespace rh::test {
namespace {

class CharacterTest : public PhysicsTest {
protected:
    CharacterTest() {
        player = engine().CreateObject("Character");
        player->tag = "Player";
        auto* capsule = player->AddComponent<CapsuleCollider>();
        capsule->radius = 0.35f;
        capsule->height = 1.8f;
        capsule->center = {0, 0.9f, 0};
        body = player->AddComponent<CharacterBody>();
        animator = player->AddComponent<Animator>();
        animator->states = {"Idle", "Run", "Jump"};
        controls = player->AddComponent<CharacterInput>();
        camera = engine().CreateObject("CameraInGame");
        camera->AddComponent<Camera>();
        orbit = camera->AddComponent<CharacterCamera>();
        orbit->target = player;
        controls->cameraObject = camera;
    }
    void Place(glm::vec3 at) { player->transform.SetPosition(at); }
    glm::vec3 At() const { return player->transform.position(); }
    void Stick(float x, float y) { engine().input().stick = {x, y}; }
    // Runs along +Z and jumps when the feet are `lead` short of `edgeZ`.
    void RunAndJumpAt(float edgeZ, float lead, double seconds) {
        Stick(0, 1);
        bool jumped = false;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (!jumped && At().z >= edgeZ - lead) {
                controls->Jump();
                jumped = true;
            }
            Frames(1);
        }
    }

    GameObject* player;
    CharacterBody* body;
    Animator* animator;
    CharacterInput* controls;
    GameObject* camera;
    CharacterCamera* orbit;
};

TEST_F(CharacterTest, StandsOnTheGroundAndFallsOffItsEdge) {
    Solid("Ground", {0, -0.5f, 0}, {4, 1, 4});
    Place({0, 1, 0});
    Seconds(1.0);
    EXPECT_NEAR(At().y, 0.0f, 0.05f);
    EXPECT_TRUE(body->isGrounded());
    EXPECT_EQ(animator->CurrentState(), "Idle");
    Place({5, 0, 0});  // beyond the edge
    Seconds(1.0);
    EXPECT_LT(At().y, -3.0f);
    EXPECT_FALSE(body->isGrounded());
}

struct Gap {
    float width;
    bool sprint;
    bool lands;
    float rise = 0.0f;  // how much higher the far side stands
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const Gap& c, std::ostream* os) {
    *os << "width " << c.width << (c.sprint ? ", sprint" : ", walk");
}
class GapJump : public CharacterTest, public ::testing::WithParamInterface<Gap> {};

TEST_P(GapJump, RunsAcrossAPlatformAndJumpsTheGap) {
    const Gap g = GetParam();
    Solid("Near", {0, -0.5f, 5}, {4, 1, 10});  // z from 0 to 10
    Solid("Far", {0, -0.5f + g.rise, 10 + g.width + 5}, {4, 1, 10});
    Place({0, 0, 1});
    Seconds(0.3);
    controls->sprint = g.sprint;
    RunAndJumpAt(10.0f, 0.3f, 2.2);
    Stick(0, 0);
    Seconds(0.5);
    if (g.lands) {
        EXPECT_GT(At().z, 10 + g.width);
        EXPECT_NEAR(At().y, g.rise, 0.05f);
        EXPECT_TRUE(body->isGrounded());
    } else {
        EXPECT_LT(At().y, -1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, GapJump,
                         ::testing::Values(Gap{1.0f, false, true}, Gap{4.0f, false, false},
                                           Gap{4.0f, true, true}, Gap{7.0f, true, false},
                                           Gap{4.5f, true, true, 1.0f}));

TEST_F(CharacterTest, StepsUpALowLedgeButNotAWall) {
    Solid("Ground", {0, -0.5f, 0}, {20, 1, 40});
    Solid("Ledge", {-3, 0.125f, 5}, {4, 0.25f, 4});  // 0.25 high, z from 3 to 7
    Solid("Wall", {3, 0.6f, 5}, {4, 1.2f, 4});
    Place({-3, 0, 0});
    Seconds(0.3);
    Stick(0, 1);
    Seconds(1.2);
    EXPECT_NEAR(At().y, 0.25f, 0.06f);  // on top of the ledge
    EXPECT_GT(At().z, 3.5f);

    Place({3, 0, 0});
    Seconds(1.5);
    EXPECT_LT(At().z, 3.0f);  // held at the wall's face
    EXPECT_NEAR(At().y, 0.0f, 0.06f);
}

TEST_F(CharacterTest, RunsAcrossAFloorOfTilesWithoutCatchingOnTheirSeams) {
    // Tiles laid edge to edge, each its own collider, one of them a hair lower as laid by hand.
    for (int i = 0; i < 16; ++i) Solid("Tile", {0, i == 5 ? -0.5005f : -0.5f, i - 2.0f}, {1, 1, 1});
    Place({0, 0, -2});
    Seconds(0.3);
    Stick(0, 1);
    Seconds(2.0);
    EXPECT_NEAR(At().z, -2.0f + 2.0f * controls->runSpeed, 0.15f);  // the full run speed, no stops
    EXPECT_NEAR(At().y, 0.0f, 0.01f);
    EXPECT_TRUE(body->isGrounded());
}

// Walking off a beam towards lower ground two units on: a walk off a ledge climbs nothing, so the gap
// swallows a player who did not jump, wherever the steps fall against the edge.
class WalkIntoAGap : public CharacterTest, public ::testing::WithParamInterface<float> {};

TEST_P(WalkIntoAGap, FallsIn) {
    Solid("Beam", {0, 1.9f, 52}, {1.6f, 5.8f, 12});  // top at 4.8, z from 46 to 58
    Solid("Far", {0, 1.5f, 65}, {6, 5, 10});         // top at 4.0, z from 60 to 70
    Place({0, 4.8f, 55 + GetParam()});
    Seconds(0.3);
    Stick(0, 1);
    Seconds(2.0);
    EXPECT_LT(At().y, -5.0f);
}

INSTANTIATE_TEST_SUITE_P(Starts, WalkIntoAGap, ::testing::Values(0.0f, 0.02f, 0.04f, 0.06f, 0.08f));

TEST_F(CharacterTest, SlidesAlongAWallWhenRunningIntoItAtAnAngle) {
    Solid("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Solid("Wall", {0, 1, 3}, {40, 2, 1});  // face at z = 2.5
    Place({0, 0, 1.5f});
    Seconds(0.3);
    Stick(0.7f, 0.7f);
    Seconds(1.0);
    EXPECT_LT(At().z, 2.5f - 0.3f);
    EXPECT_GT(At().x, 1.5f);  // kept moving sideways along the face
}

TEST_F(CharacterTest, RidesAPlatformThatLiftsIt) {
    GameObject* lift = Solid("Lift", {0, -0.25f, 0}, {3, 0.5f, 3});
    lift->AddComponent<Rigidbody>()->isKinematic = true;
    Place({0, 0.2f, 0});
    Seconds(0.5);
    for (int i = 0; i < 60; ++i) {
        lift->transform.Translate({0, 1.0f / 60.0f, 0});  // one unit a second
        Frames(1);
    }
    Seconds(0.2);
    EXPECT_NEAR(At().y, 1.0f, 0.1f);
}

TEST_F(CharacterTest, IsCarriedByAPlatformItIsParentedToAndLeftWhereItStandsWhenDetached) {
    Solid("Ground", {0, -0.5f, -10}, {4, 1, 4});
    GameObject* platform = Solid("Platform", {0, -0.25f, 0}, {4, 0.5f, 4});
    platform->AddComponent<Rigidbody>()->isKinematic = true;
    Place({0, 0.1f, 0});
    Seconds(0.5);
    player->transform.SetParent(&platform->transform);
    for (int i = 0; i < 120; ++i) {
        platform->transform.Translate({3.0f / 120.0f, 0, 0});  // three units over two seconds
        Frames(1);
    }
    Seconds(0.2);
    EXPECT_NEAR(At().x, 3.0f, 0.02f);
    EXPECT_NEAR(At().y, 0.0f, 0.05f);
    EXPECT_TRUE(body->isGrounded());

    player->transform.SetParent(nullptr);
    const glm::vec3 left = At();
    EXPECT_NEAR(left.x, 3.0f, 0.02f);  // detaching keeps the world placement
    for (int i = 0; i < 30; ++i) {
        platform->transform.Translate({0.5f / 30.0f, 0, 0});  // still under the feet, but no longer carrying
        Frames(1);
    }
    Seconds(0.2);
    EXPECT_NEAR(At().x, left.x, 0.02f);
    EXPECT_NEAR(At().y, 0.0f, 0.05f);
}

TEST_F(CharacterTest, BeingParentedMidAirKeepsTheFall) {
    GameObject* rig = engine().CreateObject("Rig");
    Place({0, 20, 0});
    Seconds(0.5);
    const float falling = body->velocity.y;
    ASSERT_LT(falling, -8.0f);
    player->transform.SetParent(&rig->transform);
    Frames(2);
    EXPECT_LT(body->velocity.y, falling);  // still gathering speed, not starting over
}

TEST_F(CharacterTest, AKinematicBodyIsNoLongerMovedByPhysicsOrControls) {
    Place({0, 3, 0});
    body->isKinematic = true;
    Stick(1, 0);
    Seconds(1.0);
    EXPECT_NEAR(At().x, 0.0f, 1e-4f);
    EXPECT_NEAR(At().y, 3.0f, 1e-4f);
    body->isKinematic = false;
    Seconds(0.5);
    EXPECT_LT(At().y, 2.0f);
}

TEST_F(CharacterTest, PlaysRunWhileMovingAndJumpInTheAir) {
    Solid("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Seconds(0.5);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    Stick(0, 1);
    Seconds(0.3);
    EXPECT_EQ(animator->CurrentState(), "Run");
    controls->Jump();
    Seconds(0.2);
    EXPECT_EQ(animator->CurrentState(), "Jump");
    Seconds(1.0);
    EXPECT_EQ(animator->CurrentState(), "Run");
    Stick(0, 0);
    Seconds(0.2);
    EXPECT_EQ(animator->CurrentState(), "Idle");
}

TEST_F(CharacterTest, SwitchedOffInputAndCameraLeaveTheCharacterAndViewWhereTheyAre) {
    Solid("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Seconds(0.5);
    const glm::vec3 view = camera->transform.position();
    controls->SetEnabled(false);
    orbit->SetEnabled(false);
    Stick(0, 1);
    engine().input().AddLook({300, 0});
    Seconds(1.0);
    EXPECT_NEAR(At().z, 0.0f, 1e-3f);
    EXPECT_EQ(camera->transform.position(), view);
    controls->Jump();  // the action button does nothing either
    Seconds(0.3);
    EXPECT_NEAR(At().y, 0.0f, 0.05f);
}

TEST_F(CharacterTest, TheStickFollowsTheCameraAndTheCharacterFacesWhereItRuns) {
    Solid("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Seconds(0.3);
    engine().input().AddLook({90.0f / orbit->dragSpeed, 0});  // drag the view a quarter turn
    Frames(1);
    EXPECT_NEAR(orbit->yaw, 90.0f, 1e-3f);
    Stick(0, 1);
    Seconds(1.0);
    EXPECT_GT(At().x, 3.0f);  // "forward" is now +X
    EXPECT_NEAR(At().z, 0.0f, 0.05f);
    EXPECT_NEAR(player->transform.forward().x, 1.0f, 0.02f);
    // The camera stays behind, looking at the character.
    const glm::vec3 toPlayer = glm::normalize(At() - camera->transform.position());
    EXPECT_GT(glm::dot(toPlayer, camera->transform.forward()), 0.95f);
    EXPECT_NEAR(glm::length(At() + glm::vec3(0, orbit->pivotHeight, 0) - camera->transform.position()),
                orbit->distance, 1e-3f);
}

TEST_F(CharacterTest, TheCameraPullsInRatherThanGoThroughAWall) {
    Solid("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Solid("Wall", {0, 2, -2}, {10, 6, 0.5f});  // behind the character, nearer than the camera's distance
    Seconds(0.3);
    const float reach =
        glm::length(camera->transform.position() - (At() + glm::vec3(0, orbit->pivotHeight, 0)));
    EXPECT_LT(reach, 2.0f);
    EXPECT_GT(camera->transform.position().z, -1.75f);  // on the character's side of the wall
}

// Decor has a camera-only collider: a pole, a tree's crown or a rock standing halfway along the line
// from the rider to the camera brings the camera in front of it, where it sees the rider.
struct Decor {
    const char* what;
    ColliderShape shape;
    glm::vec3 at, size;  // size: a box's extents; a sphere's radius in x; a capsule's radius, height in x, y
    float nearFace;      // how far from the pivot, along the line to the camera, the decor begins
};
void PrintTo(const Decor& d, std::ostream* os) { *os << d.what; }
class DecorBehind : public CharacterTest, public ::testing::WithParamInterface<Decor> {};

TEST_P(DecorBehind, TheCameraPullsInInFrontOfIt) {
    const Decor& d = GetParam();
    Solid("Ground", {0, -0.5f, 0}, {40, 1, 40});
    GameObject* decor = engine().CreateObject("Decor");
    decor->transform.SetPosition(d.at);
    auto* c = d.shape == ColliderShape::Sphere ? static_cast<Collider*>(decor->AddComponent<SphereCollider>())
              : d.shape == ColliderShape::Capsule
                  ? static_cast<Collider*>(decor->AddComponent<CapsuleCollider>())
                  : static_cast<Collider*>(decor->AddComponent<BoxCollider>());
    c->size = d.size;
    c->radius = d.size.x;
    c->height = d.size.y;
    c->cameraOnly = true;
    Seconds(0.3);
    // Yaw 0 and pitch 15: the camera stands behind along -Z, 5 out from the pivot 1.5 over the feet.
    const glm::vec3 pivot = At() + glm::vec3(0, orbit->pivotHeight, 0);
    const float reach = glm::length(camera->transform.position() - pivot);
    EXPECT_NEAR(reach, d.nearFace - orbit->probeRadius, 0.02f) << "just in front of the " << d.what;
    // The rider still runs through it as if it were not there.
    Stick(0, -1);
    Seconds(1.0);
    EXPECT_LT(At().z, -controls->runSpeed + 0.2f);
    EXPECT_NEAR(At().y, 0.0f, 0.01f);
}

// The line from the pivot (0, 1.5, 0) to the camera (0, 2.79, -4.83) rises 15 degrees: it passes
// z = -2.2 2.28 out, z = -2.5 at height 2.17, 2.59 out, and z = -3 at height 2.30, 3.11 out.
INSTANTIATE_TEST_SUITE_P(
    Pieces, DecorBehind,
    ::testing::Values(Decor{"pole", ColliderShape::Capsule, {0, 3, -2.5f}, {0.3f, 6, 0}, 2.28f},
                      Decor{"crown", ColliderShape::Sphere, {0, 2.30f, -3}, {0.9f, 0, 0}, 3.11f - 0.9f},
                      Decor{"rock", ColliderShape::Box, {0, 1.5f, -3}, {3, 3, 1}, 2.59f}));

// A pole right behind the rider (falling beside a pillar, standing against a trunk) leaves no room to
// pull in to: rather than sit in the rider's back, the view swings round it, while the stick keeps to the
// player's view; with the pole gone the view swings back.
TEST_F(CharacterTest, TheViewSwingsRoundAPoleRightBehindTheRider) {
    Solid("Ground", {0, -0.5f, 0}, {40, 1, 40});
    GameObject* pole = engine().CreateObject("Pole");
    pole->transform.SetPosition({0, 3, -0.9f});  // its surface 0.6 behind the rider's middle
    auto* c = pole->AddComponent<CapsuleCollider>();
    c->radius = 0.3f;
    c->height = 6;
    c->cameraOnly = true;
    Seconds(0.5);
    const glm::vec3 pivot = At() + glm::vec3(0, orbit->pivotHeight, 0);
    const glm::vec3 way = camera->transform.position() - pivot;
    EXPECT_GE(glm::length(way), orbit->minReach - 1e-3f);
    RaycastHit hit;
    EXPECT_FALSE(world().CameraCast(pivot, 0.1f, way, glm::length(way), hit, player)) << "the rider in view";
    EXPECT_GT(glm::dot(glm::normalize(-way), camera->transform.forward()), 0.999f) << "looking at the rider";
    EXPECT_GT(std::abs(way.x), 0.5f) << "to one side of the pole";
    EXPECT_EQ(orbit->yaw, 0.0f);
    EXPECT_NEAR(orbit->Forward().z, 1.0f, 1e-6f) << "the stick still runs along the player's view";

    pole->SetActive(false);
    Seconds(0.5);
    EXPECT_NEAR(glm::length(camera->transform.position() - pivot), orbit->distance, 1e-3f);
    EXPECT_NEAR(camera->transform.position().x, 0.0f, 1e-3f) << "back behind the rider";
}

TEST_F(CharacterTest, TriggersSeeTheCharactersCapsule) {
    Solid("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Trigger("Checkpoint", {0, 1, 5}, {2, 2, 1});
    Seconds(0.3);
    Stick(0, 1);
    Seconds(2.0);
    ASSERT_EQ(Contacts().size(), 2u);
    EXPECT_EQ(Contacts()[0], "Checkpoint enter Character");
    EXPECT_EQ(Contacts()[1], "Checkpoint exit Character");
}

}  // namespace
}  // namespace rh::test

namespace rh::test {
namespace {

class CharacterSceneTest : public PhysicsTest {};

TEST_F(CharacterSceneTest, ASceneAssemblesTheCharacterFromItsParts) {
    WriteScene("Run", R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
      {"name": "Character", "tag": "Player", "components": [
        {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.6, "center": [0, 0.8, 0]}},
        {"type": "CharacterBody", "fields": {"stepHeight": 0.3, "isKinematic": false}},
        {"type": "Animator", "fields": {"states": ["Idle", "Run", "Jump"]}},
        {"type": "CharacterInput", "fields": {"cameraObject": {"ref": "CameraInGame"}, "runSpeed": 4}}]},
      {"name": "CameraInGame", "components": [
        {"type": "Camera"}, {"type": "CharacterCamera", "fields": {"target": {"ref": "Character"}, "distance": 6, "yaw": 180}}]}
    ]})");
    ASSERT_TRUE(engine().LoadSceneNow("Run"));
    engine().input().stick = {0, 1};
    Seconds(1.0);
    GameObject* c = engine().Find("Character");
    EXPECT_LT(c->transform.position().z, -3.0f);  // the camera looks along -Z, and so runs the stick
    EXPECT_NEAR(c->transform.position().y, 0.0f, 0.05f);
    EXPECT_EQ(c->GetComponent<Animator>()->CurrentState(), "Run");
    // What the level controller does on a win.
    engine().Find("CameraInGame")->GetComponent<CharacterCamera>()->SetEnabled(false);
    c->GetComponent<Rigidbody>()->isKinematic = true;
    c->GetComponent<Animator>()->Play("Idle", 0);
    c->GetComponent<CharacterInput>()->SetEnabled(false);
    const glm::vec3 at = c->transform.position();
    Seconds(1.0);
    EXPECT_EQ(c->transform.position(), at);
    EXPECT_EQ(c->GetComponent<Animator>()->CurrentState(), "Idle");
}

}  // namespace
// Sprint as a toggle (the player's setting): a press of the button or of Shift switches sprinting on or
// off and letting go changes nothing; as a hold, letting go stops it.
TEST_F(CharacterTest, SprintTogglesOnEachPressWhenThePlayerAsksForIt) {
    const auto dir = std::filesystem::temp_directory_path() / ("rh-sprint-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    engine().SetStore(Store::Open(Store::FileIn(dir), [](const std::string& e) { ADD_FAILURE() << e; }));
    Solid("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Place({0, 0, 0});
    Stick(0, 1);
    auto speed = [&] {
        Frames(1);
        return glm::length(controls->DesiredVelocity());
    };
    const float run = speed();
    controls->SprintDown();
    const float sprint = speed();
    ASSERT_GT(sprint, run);
    controls->SprintUp();
    EXPECT_FLOAT_EQ(speed(), run) << "held: letting go stops";

    PlayerSettings::SetSprintToggle(true);
    controls->SprintDown();
    controls->SprintUp();
    EXPECT_FLOAT_EQ(speed(), sprint) << "toggled: still sprinting after letting go";
    controls->SprintDown();
    controls->SprintUp();
    EXPECT_FLOAT_EQ(speed(), run);
    engine().input().SetKey("shift", true);
    EXPECT_FLOAT_EQ(speed(), sprint);
    EXPECT_FLOAT_EQ(speed(), sprint) << "a held key toggles once";
    engine().input().SetKey("shift", false);
    EXPECT_FLOAT_EQ(speed(), sprint);
    engine().input().SetKey("shift", true);
    EXPECT_FLOAT_EQ(speed(), run);
    engine().input().SetKey("shift", false);
    engine().SetStore(nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace rh::test

namespace rh::test {
namespace {

// The play camera swings back behind a running target once the player has left it alone for its delay,
// at its speed; it holds still while the player drags, while the target stands, and when the target
// runs back towards it.
TEST(CameraRecenter, SwingsBehindARunningTargetAfterTheDragDelay) {
    struct Case {
        const char* what;
        glm::vec3 run;  // metres per second
        bool keepDragging;
        float yawAfter;  // after 3 s, from yaw 0 (looking along +Z)
    };
    const Case cases[] = {
        {"running along +X", {4, 0, 0}, false, 90.0f},
        {"standing", {0, 0, 0}, false, 0.0f},
        {"dragged all the while", {4, 0, 0}, true, 0.0f},
        {"running back at the camera", {0, 0, -4}, false, 0.0f},
    };
    for (const Case& c : cases) {
        Engine engine(Engine::Settings{});
        GameObject* target = engine.CreateObject("Target");
        GameObject* camera = engine.CreateObject("Camera");
        auto* orbit = camera->AddComponent<CharacterCamera>();
        orbit->target = target;
        orbit->recenterSpeed = 60.0f;
        orbit->recenterDelay = 1.0f;
        for (int frame = 0; frame < 180; ++frame) {
            target->transform.SetPosition(target->transform.position() + c.run / 60.0f);
            if (c.keepDragging) engine.input().AddLook({0.001f, 0.0f});
            engine.Frame(1.0 / 60.0);
            if (frame == 50) {
                EXPECT_NEAR(orbit->yaw, 0.0f, 0.05f) << c.what << ": not before the delay";
            }
        }
        // 1 s of delay, then 2 s at 60 degrees a second: 90 degrees reached (and held) after 1.5 s.
        EXPECT_NEAR(orbit->yaw, c.yawAfter, c.keepDragging ? 0.5f : 0.01f) << c.what;
    }
}

}  // namespace
}  // namespace rh::test
