// The fixed step's catch-up after a long frame: the steps owed are run up to a cap and the rest of
// the backlog is dropped, so one hitch never turns into a run of slow frames.
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "tests/engine/EngineFixture.h"

namespace rh::test {
namespace {

class FixedCounter : public Component {
public:
    int steps = 0;
    void FixedUpdate() override { ++steps; }
    static void Bind(Binder<FixedCounter>&) {}
};
RH_REGISTER(FixedCounter);

struct StepCounter final : PhysicsHook {
    int steps = 0;
    void Step(float) override { ++steps; }
};

struct Hitch {
    const char* name;
    double frame;         // seconds the long frame took
    float maximumDelta;   // the engine's cap on one frame's game time
    int stepsInTheFrame;  // fixed steps it runs
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const Hitch& c, std::ostream* os) { *os << c.name; }

class AfterAHitch : public EngineTest, public ::testing::WithParamInterface<Hitch> {};

TEST_P(AfterAHitch, TheCatchUpIsCappedAndTheBacklogDropped) {
    const Hitch& h = GetParam();
    engine().time().fixedDeltaTime = 0.02f;
    engine().time().maximumDeltaTime = h.maximumDelta;
    StepCounter physics;
    engine().SetPhysics(&physics);
    auto* counter = engine().CreateObject("Counter")->AddComponent<FixedCounter>();
    Frames(1, 0.02);  // started, one step
    counter->steps = physics.steps = 0;

    Frames(1, h.frame);
    EXPECT_EQ(counter->steps, h.stepsInTheFrame);
    EXPECT_EQ(physics.steps, h.stepsInTheFrame);
    // The next ordinary frame runs its own step only: no backlog is carried over.
    Frames(1, 0.02);
    EXPECT_EQ(physics.steps, h.stepsInTheFrame + 1);
    engine().SetPhysics(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Hitches, AfterAHitch,
                         ::testing::Values(Hitch{"ShortFrameRunsEveryStepOwed", 0.1, 1.0f / 3.0f, 5},
                                           Hitch{"HalfASecond", 0.5, 1.0f / 3.0f, 8},
                                           Hitch{"TenSeconds", 10.0, 1.0f / 3.0f, 8},
                                           // Even with no cap on a frame's game time, the steps are.
                                           Hitch{"TenSecondsUncappedTime", 10.0, 100.0f, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rh::test
