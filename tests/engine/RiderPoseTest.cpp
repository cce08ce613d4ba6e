// The rider's animation state: which state each motion chooses, how states blend, the stride's cadence, and
// the component reading them off a character in a scene.
#include <gtest/gtest.h>

#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/RiderPose.h"
#include "tests/engine/EngineFixture.h"

namespace rh {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// The three flags are off the ground, riding and won, followed by the velocity with y up and z
// forward.
RiderSignals Ground(float speed) { return {false, false, false, {0, 0, speed}}; }
RiderSignals Up(float vy, float speed = 0) { return {true, false, false, {0, vy, speed}}; }

// Runs whole steps of kDt until the time is covered. The small slack stops rounding from adding
// one more: 0.1 s is six steps, and without it a sum landing just under 0.1 would give a seventh.
void Hold(RiderStateMachine& m, const RiderSignals& s, float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kDt) m.Step(s, kDt);
}

// One stretch of steady signals; a case strings several together because the chosen state depends
// on what came before.
struct Phase {
    RiderSignals signals;
    float seconds;
};
struct ChoiceCase {
    const char* name;
    std::vector<Phase> phases;
    RiderState expected;
};

TEST(RiderStateMachine, ChoosesTheStateFromWhatTheRiderDoes) {
    const RiderSignals riding{false, true, false, {0, 0, 6}};
    const RiderSignals ridingAndWon{true, true, true, {0, 0, 6}};
    // The times and speeds sit on either side of the machine's limits. Rising at 6 is still
    // TakeOff after 0.1 s but Air after 0.35 s; dropping at 12 is a Fall within 0.1 s, while
    // dropping at 2 becomes one only by lasting, here 1.3 s.
    const ChoiceCase cases[] = {
        {"standing", {{Ground(0), 1}}, RiderState::Idle},
        {"running", {{Ground(4), 1}}, RiderState::Run},
        {"sprinting", {{Ground(8.5f), 1}}, RiderState::Sprint},
        {"just off the ground", {{Ground(4), 0.5f}, {Up(6, 4), 0.1f}}, RiderState::TakeOff},
        {"rising after the take-off", {{Ground(4), 0.5f}, {Up(6, 4), 0.35f}}, RiderState::Air},
        {"over the top of a jump", {{Ground(4), 0.5f}, {Up(6, 4), 0.3f}, {Up(-3, 4), 0.3f}}, RiderState::Air},
        {"dropping fast", {{Ground(0), 0.5f}, {Up(-12), 0.1f}}, RiderState::Fall},
        {"dropping long", {{Ground(0), 0.5f}, {Up(-2), 1.3f}}, RiderState::Fall},
        {"a fall stays a fall", {{Up(-12), 0.2f}, {Up(-1), 0.2f}}, RiderState::Fall},
        {"touching down", {{Up(-3), 0.5f}, {Ground(0), 0.1f}}, RiderState::Land},
        {"after the squash", {{Up(-3), 0.5f}, {Ground(0), 0.4f}}, RiderState::Idle},
        {"landing into a run", {{Up(-3, 4), 0.5f}, {Ground(4), 0.4f}}, RiderState::Run},
        {"a hop off a step needs no landing",
         {{Ground(4), 0.5f}, {Up(1, 4), 0.05f}, {Ground(4), 0.05f}},
         RiderState::Run},
        {"in the trolley", {{Ground(4), 0.5f}, {riding, 0.5f}}, RiderState::Ride},
        {"won, even in the air on a trolley", {{ridingAndWon, 0.2f}}, RiderState::Victory},
        // Slowing under the start speed keeps the legs going until nearly still: no flicker at the edge.
        {"slowing a little", {{Ground(4), 0.5f}, {Ground(0.45f), 0.5f}}, RiderState::Run},
        {"creeping from standing", {{Ground(0), 0.5f}, {Ground(0.45f), 0.5f}}, RiderState::Idle},
    };
    for (const ChoiceCase& c : cases) {
        // A new machine for each case, so no state leaks from one into the next. History within a
        // case does count: 0.45 reads as Run after running but as Idle after standing.
        RiderStateMachine m;
        for (const Phase& p : c.phases) Hold(m, p.signals, p.seconds);
        EXPECT_EQ(m.Sample().state, c.expected) << c.name;
    }
}

TEST(RiderStateMachine, BlendsOutOfThePreviousStateInAboutAFifteenthOfASecond) {
    RiderStateMachine m;
    Hold(m, Ground(0), 1.0f);
    // Kept to show below that the idle clock goes on after the change of state.
    const float idleTime = m.Sample().stateTime;
    m.Step(Ground(4), kDt);
    EXPECT_EQ(m.Sample().state, RiderState::Run);
    EXPECT_EQ(m.Sample().previous, RiderState::Idle);
    // The new state is chosen at once but starts with no weight, so the figure still looks idle on
    // this step.
    EXPECT_FLOAT_EQ(m.Sample().blend, 0.0f);
    EXPECT_NEAR(m.Sample().previousTime, idleTime + kDt, 1e-4f);  // the old state keeps moving as it fades
    // 0.075 s is covered by five whole steps, 0.083 s in all, which is why the middle of the blend
    // gets a wide tolerance.
    Hold(m, Ground(4), 0.075f);
    EXPECT_NEAR(m.Sample().blend, 0.5f, 0.07f);
    Hold(m, Ground(4), 0.1f);
    // Eleven steps after the change, about 0.18 s, the blend is complete and stays at exactly 1.
    EXPECT_FLOAT_EQ(m.Sample().blend, 1.0f);

    // A snap (a respawn) changes at once.
    m.Snap(RiderState::Idle);
    EXPECT_EQ(m.Sample().state, RiderState::Idle);
    EXPECT_FLOAT_EQ(m.Sample().blend, 1.0f);
}

TEST(RiderStateMachine, StrideCadenceFollowsTheSpeedAndStopsWithTheTime) {
    RiderStateMachine slow, fast;
    Hold(slow, Ground(3), 1.0f);
    Hold(fast, Ground(6), 1.0f);
    // The phase counts strides: a second at speed 3 covers 3 metres, divided by the length of one
    // stride.
    EXPECT_NEAR(slow.Sample().phase, 3.0f / RiderStateMachine::kStrideMetres, 0.05f);
    // The ratio does not depend on the stride's length: twice the speed gives twice the strides.
    EXPECT_NEAR(fast.Sample().phase / slow.Sample().phase, 2.0f, 0.02f);
    // Time standing still (a panel up) moves nothing.
    const RiderPoseSample before = fast.Sample();
    fast.Step(Ground(6), 0.0f);
    // Compared exactly, since a step of zero seconds must add nothing at all.
    EXPECT_EQ(fast.Sample().phase, before.phase);
    EXPECT_EQ(fast.Sample().stateTime, before.stateTime);
}

// Loads a small scene with a trolley and a rider and moves the rider by setting positions, so the
// pose component has to work out the motion for itself. The raw pointers belong to the engine's
// objects and stay good only while the scene does.
class RiderPoseScene : public test::EngineTest {
protected:
    void SetUp() override {
        WriteScene("Ride", R"({"objects": [
          {"name": "Trolley", "position": [0, 0, 50], "components": [{"type": "MeshRenderer", "fields": {"mesh": "Trolley"}}]},
          {"name": "Rider", "components": [
            {"type": "Animator", "fields": {"states": ["Idle", "Run", "Jump"]}},
            {"type": "RiderPose"},
            {"type": "MeshRenderer", "fields": {"mesh": "Character"}}]}
        ]})");
        ASSERT_TRUE(engine().LoadSceneNow("Ride"));
        rider = engine().Find("Rider");
        pose = rider->GetComponent<RiderPose>();
        animator = rider->GetComponent<Animator>();
        // Lets the components start and settle at the starting place before any test moves the
        // rider.
        Frames(2);
    }
    // Moves the rider along +Z at speed for a while, a frame at a time.
    void Move(float speed, float seconds, float climb = 0) {
        // The position changes before each frame, so that frame's update already sees the step: at
        // speed 4 it is about 0.067 metres.
        for (float t = 0; t < seconds; t += kDt) {
            rider->transform.SetPosition(rider->transform.position() + glm::vec3(0, climb, speed) * kDt);
            Frames(1, kDt);
        }
    }
    GameObject* rider = nullptr;
    RiderPose* pose = nullptr;
    Animator* animator = nullptr;
};

TEST_F(RiderPoseScene, ReadsMotionJumpsTrolleysAndTheWinOffTheCharacter) {
    Move(4, 0.5f);
    EXPECT_EQ(pose->Sample().state, RiderState::Run);
    // No speed is handed over anywhere; it comes out of the change in position, hence the
    // tolerance.
    EXPECT_NEAR(pose->Sample().speed, 4.0f, 0.3f);

    animator->Play("Jump");
    // Climbing at 3 for 0.4 s lifts the rider about 1.2 metres and lasts long enough to get past
    // TakeOff into Air.
    Move(4, 0.4f, 3);
    EXPECT_EQ(pose->Sample().state, RiderState::Air);
    animator->Play("Run");
    // Kept very short, because Land is a passing state that gives way to Run or Idle.
    Move(4, 0.05f);
    EXPECT_EQ(pose->Sample().state, RiderState::Land);

    // A respawn is a jump back to the start: the figure stands there, with no blend from a leap.
    rider->transform.SetPosition({0, 0, -30});
    // One frame is enough: the rider went back more than 30 metres at once, and that is taken as a
    // new place, not as a very fast run.
    Frames(1, kDt);
    EXPECT_EQ(pose->Sample().state, RiderState::Idle);
    EXPECT_FLOAT_EQ(pose->Sample().blend, 1.0f);

    // Being a child of the trolley is what marks the rider as riding; the rider does not move
    // here.
    rider->SetParent(engine().Find("Trolley"));
    Move(0, 0.2f);
    EXPECT_EQ(pose->Sample().state, RiderState::Ride);

    pose->Celebrate();
    // The rider is still on the trolley, so this also shows that the win goes before the ride.
    Move(0, 0.2f);
    EXPECT_EQ(pose->Sample().state, RiderState::Victory);

    RenderFrame frame;
    CollectFrame(engine(), frame);
    bool found = false;
    for (const MeshDraw& m : frame.meshes) {
        // The trolley's mesh is in the frame too and is passed over.
        if (m.kind != MeshKind::Character) continue;
        found = true;
        EXPECT_TRUE(m.posed);
        EXPECT_EQ(m.pose.state, RiderState::Victory);
    }
    // Without this the test would pass even if no character had been drawn, as the checks in the
    // loop would never run.
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace rh
