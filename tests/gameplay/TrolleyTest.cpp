// The trolley ride's rules that the level scripts do not reach: leaving the boarding trigger, other
// colliders, and the jump's timing and height.
#include "gameplay/TrollerChildCollider.h"
#include "gameplay/TrollyContoller.h"
#include "platform/motion/PathFollower.h"
#include "tests/gameplay/LevelFixture.h"

namespace gameplay_test {
namespace {

using json = nlohmann::json;

// A scene with one trolley, its Body child and a ride controller; both trolley scripts point at
// the same Character and Camera. The tests call the contact and waypoint methods directly, so each
// one decides the order of events instead of waiting for the trolley to reach a place.
class Trolley : public LevelTest {
protected:
    void SetUp() override {
        auto scene = SceneJson({});
        // Body starts at a local height of 10, so each height checked in the jump test is 10 plus
        // the rise.
        json body = {{"name", "Body"}, {"position", {0, 10, 0}}};
        scene["objects"].push_back(
            {{"name", "Trolley"},
             {"scale", {0.004, 0.004, 0.004}},
             {"components",
              {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}},
               {{"type", "TrollerChildCollider"},
                {"fields", {{"Player", {{"ref", "Character"}}}, {"PlayerCamera", {{"ref", "Camera"}}}}}},
               {{"type", "PathFollower"},
                {"fields", {{"points", {{0, 0, 0}, {0, 0, 100}}}, {"speed", 10}}}}}},
             {"children", {body}}});
        scene["objects"].push_back({{"name", "Ride"},
                                    {"components",
                                     {{{"type", "TrollyContoller"},
                                       {"fields",
                                        {{"Player", {{"ref", "Character"}}},
                                         {"PlayerCamera", {{"ref", "Camera"}}},
                                         {"Trolley", {{"ref", "Trolley"}}},
                                         {"HopButton", {{"ref", "Hop"}}}}}}}}});
        scene["objects"].push_back({{"name", "Hop"}, {"components", {{{"type", "PanelSwitch"}}}}});
        // Inactive from the start, so finding it active later proves that a script showed it.
        scene["objects"].push_back({{"name", "DerailNotice"}, {"active", false}});
        // The GameController entry already exists in the fixture's scene, so the reference is
        // added to it. This relies on the controller script being that object's first component.
        for (json& o : scene["objects"])
            if (o["name"] == "GameController")
                o["components"][0]["fields"]["DerailNotice"] = {{"ref", "DerailNotice"}};
        store().SetInt("DemoPlayed", 1);
        LoadScene(scene);
        Frames(1);
        // Drops what the start-up logged, so that tests can compare the whole list and also catch
        // an extra line.
        lines.clear();
    }
    TrollerChildCollider& boarding() { return *Obj("Trolley").GetComponent<TrollerChildCollider>(); }
    TrollyContoller& ride() { return *Obj("Ride").GetComponent<TrollyContoller>(); }
    // The local height leaves out the trolley's 0.004 scale and its movement along the path.
    float BodyY() const { return Obj("Body").transform.localPosition().y; }
};

TEST_F(Trolley, BoardingAttachesPlayerAndCameraAndStartsTheRideAfterAFifthOfASecond) {
    // The crate is not the Player reference, so its contact must neither log nor attach anything.
    boarding().OnContactEnter(Obj("Crate"));
    EXPECT_TRUE(lines.empty());
    boarding().OnContactEnter(Character());
    EXPECT_EQ(lines, std::vector<std::string>{"I In"});
    EXPECT_EQ(Character().parent(), &Obj("Body"));
    EXPECT_EQ(Obj("Camera").parent(), &Obj("Body"));
    EXPECT_TRUE(Active("JumpTrail"));
    EXPECT_FALSE(Obj("Trolley").GetComponent<rh::BoxCollider>()->enabled());
    auto* follower = Obj("Trolley").GetComponent<rh::PathFollower>();
    // The two waits bracket the delay: still at rest after 0.15 seconds, moving after 0.25.
    Seconds(0.15);
    EXPECT_FALSE(follower->isMoving());
    Seconds(0.1);
    EXPECT_TRUE(follower->isMoving());
}

TEST_F(Trolley, LeavingLetsThePlayerGoButKeepsTheCameraAndHidesTrailAndButtons) {
    boarding().OnContactEnter(Character());
    boarding().OnContactExit(Obj("Crate"));
    EXPECT_EQ(Character().parent(), &Obj("Body"));
    boarding().OnContactExit(Character());
    EXPECT_EQ(lines.back(), "I Out");
    EXPECT_EQ(Character().parent(), nullptr);
    EXPECT_EQ(Obj("Camera").parent(), &Obj("Body"));
    EXPECT_FALSE(Active("JumpTrail"));
    EXPECT_FALSE(Active("ActionBtn"));
    EXPECT_FALSE(Active("SprintBtn"));
}

TEST_F(Trolley, AJumpRisesFiveHundredUnitsAndComesBackIgnoringPressesMeanwhile) {
    ride().Jump(true);
    EXPECT_FALSE(ride().canJumpAgain());
    Seconds(0.5);
    // 10 + 500 * 0.5 = 260; the tolerance of 10 units equals 0.02 seconds of travel at 500 units a
    // second.
    EXPECT_NEAR(BodyY(), 260.0f, 10.0f) << "linear: half way up after half a second";
    ride().Jump(false);  // ignored
    Seconds(0.5);
    EXPECT_NEAR(BodyY(), 510.0f, 1.0f);
    // One second up and one down make two; the waits add up to 2.05, so the landing has been
    // handled. The tight tolerance on the height keeps repeated jumps from drifting.
    Seconds(1.05);
    EXPECT_NEAR(BodyY(), 10.0f, 1e-3f) << "back to where it started";
    EXPECT_TRUE(ride().canJumpAgain());
    EXPECT_EQ(lines, std::vector<std::string>{"I true"});
    ride().Jump(true);
    EXPECT_FALSE(ride().canJumpAgain()) << "accepted again after the landing";
}

TEST_F(Trolley, APassedGapStartDuringAFlaggedJumpKeepsTheLandingQuietUntilTheGapEnds) {
    ride().Jump(true);
    ride().JumpStartWayPoint();
    Seconds(2.1);
    EXPECT_EQ(lines, std::vector<std::string>{"I WayPointHit"}) << "still over the gap at the landing";
    EXPECT_TRUE(ride().canJumpAgain());
    EXPECT_NE(Obj("Trolley").GetComponent<rh::PathFollower>(), nullptr);
    // Ending the gap lets the next landing log again.
    ride().JumpEndPoint();
    ride().Jump(true);
    Seconds(2.1);
    EXPECT_EQ(lines.back(), "I true");
}

TEST_F(Trolley, AGapStartWithoutAFlaggedJumpDerails) {
    boarding().OnContactEnter(Character());
    // Being in the air is not enough: a jump made with false does not carry the trolley over the
    // gap.
    ride().Jump(false);
    ride().JumpStartWayPoint();
    // The lookups come a frame later, so a removal that waits for the end of the frame has
    // happened too.
    Frames(1);
    EXPECT_EQ(Obj("Trolley").GetComponent<rh::PathFollower>(), nullptr);
    EXPECT_EQ(Obj("Trolley").GetComponent<TrollerChildCollider>(), nullptr);
    EXPECT_EQ(Character().parent(), nullptr);
    // A derail releases the camera as well, unlike leaving the trigger, which keeps it on Body.
    EXPECT_EQ(Obj("Camera").parent(), nullptr);
    // Reaching the last point with the follower already gone must be harmless and leave the trail
    // hidden.
    ride().lastPoint();
    EXPECT_FALSE(Active("JumpTrail"));
}

// A follower made after the trolley's (another level's trolley, a moving platform) is none of its business:
// boarding starts the trolley's own follower and a derail stops only that one.
TEST_F(Trolley, BoardingAndDerailingDriveTheTrolleysOwnFollowerNotTheNewestOne) {
    auto* later = engine().CreateObject("LaterTrolley")->AddComponent<rh::PathFollower>();
    later->points = {{50, 0, 0}, {50, 0, 100}};
    auto* own = Obj("Trolley").GetComponent<rh::PathFollower>();
    boarding().OnContactEnter(Character());
    Seconds(0.25);
    EXPECT_TRUE(own->isMoving());
    EXPECT_FALSE(later->isMoving());
    // Started by hand, so a derail that stopped the wrong follower would show.
    later->StartMoving();
    ride().Jump(false);
    ride().JumpStartWayPoint();
    Frames(1);
    // Looked up afresh, because the pointer taken before the derail no longer refers to a live
    // component.
    EXPECT_EQ(Obj("Trolley").GetComponent<rh::PathFollower>(), nullptr);
    EXPECT_TRUE(later->isMoving());
}

// The derailed trolley stays gone, so nothing offers a hop; once the rider is back the level says how to
// ride again, and only after a derailment.
TEST_F(Trolley, ADerailHidesTheHopAndTheRespawnAfterItOffersTheReplay) {
    // A respawn before any derail is the control case: the notice depends on the derail, not on
    // the respawn alone.
    controller().RespawnCharacter();
    EXPECT_FALSE(Active("DerailNotice")) << "an ordinary fall says nothing";
    boarding().OnContactEnter(Character());
    EXPECT_TRUE(Active("Hop"));
    ride().Jump(false);
    ride().JumpStartWayPoint();
    Frames(1);
    EXPECT_FALSE(Active("Hop"));
    EXPECT_FALSE(Active("DerailNotice")) << "not while the rider is still falling";
    controller().RespawnCharacter();
    EXPECT_TRUE(Active("DerailNotice"));
}

}  // namespace
}  // namespace gameplay_test
