/*
 * Steps the engine frame by frame and checks what its clocks drive: coroutine waits, delayed calls
 * by name and physics steps. Helper components append to lists or bump counters, and the tests
 * compare those after a known number of frames. A plain Frames(n) advances n sixtieths of a second
 * of real time, so 60 frames make one second. Game time is that amount multiplied by the time
 * scale, which is why many tests freeze it with a scale of 0.
 */
#include <gtest/gtest.h>

#include "tests/engine/EngineFixture.h"
#include "tests/engine/TestComponents.h"

namespace rh::test {
namespace {

// Records the moments its routines pass their waits.
class Waiter : public Component {
public:
    std::vector<std::string> marks;
    Routine GameWait(double s) {
        co_await WaitForSeconds{s};
        marks.push_back("game");
    }
    Routine RealWait(double s) {
        co_await WaitForSecondsRealtime{s};
        marks.push_back("real");
    }
    // The mark comes before the wait, so starting the routine already leaves "f0". With n = 3 it
    // takes three more frames: two for "f1" and "f2", one to leave the loop.
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            marks.push_back("f" + std::to_string(i));
            co_await NextFrame{};
        }
    }
    Routine Fails() {
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }
    Routine StopsItself() {
        co_await NextFrame{};
        // Stopping from inside does not cut the body short: it runs on to its next co_await and is
        // never resumed from there. So "after stop" is written and "never" is not.
        StopAllCoroutines();
        marks.push_back("after stop");
        co_await NextFrame{};
        marks.push_back("never");
    }
};
RH_REGISTER(Waiter);

// Writes the name of each delayed call it receives into one shared list.
class Caller : public Component {
public:
    // Must be set before a delayed call comes due, because the operations use it without a null
    // check.
    std::vector<std::string>* heard = nullptr;
    void Early() { heard->push_back(gameObject().name + ".Early"); }
    void Late() { heard->push_back(gameObject().name + ".Late"); }
    void Tie() { heard->push_back(gameObject().name + ".Tie"); }
    static void Bind(Binder<Caller>& b) {
        b.Op("Early", &Caller::Early).Op("Late", &Caller::Late).Op("Tie", &Caller::Tie);
    }
};
RH_REGISTER(Caller);

class TimeTest : public EngineTest {
protected:
    Waiter* w = nullptr;
    Counter* c = nullptr;
    // Both components sit on the one object "W", so deactivating or destroying it affects the two
    // together.
    void SetUp() override {
        GameObject* o = engine().CreateObject("W");
        w = o->AddComponent<Waiter>();
        c = o->AddComponent<Counter>();
    }
};

TEST_F(TimeTest, GameTimeFollowsTheTimeScaleAndRealTimeDoesNot) {
    Frames(60);
    EXPECT_NEAR(Time::time(), 1.0, 1e-9);
    Time::SetTimeScale(0.5f);
    // One second of real time at half scale adds 0.5 to game time (1.0 to 1.5) and a full 1.0 to
    // real time.
    Frames(60);
    EXPECT_NEAR(Time::time(), 1.5, 1e-9);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0, 1e-9);
    Time::SetTimeScale(0.0f);
    Frames(60);
    EXPECT_NEAR(Time::time(), 1.5, 1e-9);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 60, 1e-6);
}

TEST_F(TimeTest, TimeScaleZeroStopsGameWaitsAndInvokesButNotRealWaits) {
    w->StartCoroutine(w->GameWait(1.0));
    w->StartCoroutine(w->RealWait(1.0));
    c->Invoke("Ping", 1.0);
    Time::SetTimeScale(0.0f);
    // Two real seconds pass, enough for the one-second real wait, while game time gains nothing.
    Frames(120);
    EXPECT_EQ(w->marks, std::vector<std::string>{"real"});
    EXPECT_EQ(c->pings, 0);
    EXPECT_EQ(c->updates, 120) << "frame updates go on";
    Time::SetTimeScale(1.0f);
    // The frozen waits still have their whole second to go: 59 frames fall just short and the 60th
    // completes them.
    Frames(59);
    EXPECT_EQ(c->pings, 0);
    Frames(1);
    EXPECT_EQ(c->pings, 1);
    EXPECT_EQ(w->marks, (std::vector<std::string>{"real", "game"}));
}

TEST_F(TimeTest, InvokeRunsAnOwnOperationByNameAfterItsDelay) {
    c->Invoke("Ping", 0.5);
    EXPECT_TRUE(c->IsInvoking("Ping"));
    // Half a second is 30 frames, so the call must still be pending after 29.
    Frames(29);
    EXPECT_EQ(c->pings, 0);
    Frames(1);
    EXPECT_EQ(c->pings, 1);
    EXPECT_FALSE(c->IsInvoking("Ping"));
    c->Invoke("Ping", 0.1);
    c->CancelInvoke("Ping");
    // 0.1 seconds would be over after 6 frames; 30 leave no doubt that the cancelled call is gone.
    Frames(30);
    EXPECT_EQ(c->pings, 1);
}

// A long frame makes several delayed calls due at once: they run in due order, whichever component
// scheduled them and whenever, and calls due at the same moment in the order they were scheduled.
TEST_F(TimeTest, DelayedCallsDueInTheSameFrameRunInDueOrder) {
    std::vector<std::string> heard;
    auto* a = engine().CreateObject("A")->AddComponent<Caller>();
    auto* b = engine().CreateObject("B")->AddComponent<Caller>();
    a->heard = b->heard = &heard;
    a->Invoke("Late", 0.30);
    b->Invoke("Tie", 0.20);
    b->Invoke("Early", 0.05);
    a->Invoke("Tie", 0.20);
    a->Invoke("Early", 0.10);
    // A single frame of 0.32 seconds passes the due times 0.05, 0.10, 0.20, 0.20 and 0.30
    // together. B's Tie was scheduled before A's, so it goes first.
    Frames(1, 0.32);
    EXPECT_EQ(heard, (std::vector<std::string>{"B.Early", "A.Early", "B.Tie", "A.Tie", "A.Late"}));
}

TEST_F(TimeTest, InvokeOfAnUnknownNameSchedulesNothingAndLogsAnError) {
    c->Invoke("NoSuchThing", 0.1);
    c->Invoke("TakeInt", 0.1);  // takes an argument: cannot be invoked by name
    EXPECT_FALSE(c->IsInvoking(""));
    EXPECT_TRUE(HasLine("E Trying to Invoke method: Counter.NoSuchThing couldn't be called."));
    EXPECT_TRUE(HasLine("E Trying to Invoke method: Counter.TakeInt couldn't be called."));
}

TEST_F(TimeTest, InvokeDiesWithItsComponent) {
    c->Invoke("Ping", 0.1);
    engine().Destroy(c);
    // The call would have come due after about 6 frames. Only the component was destroyed, so "W"
    // can still be found.
    Frames(30);
    EXPECT_FALSE(HasLine("E unknown error"));
    EXPECT_EQ(engine().Find("W")->GetComponent<Counter>(), nullptr);
}

TEST_F(TimeTest, RoutineRunsAtOnceToItsFirstWaitThenOncePerFrame) {
    w->StartCoroutine(w->Frames(3));
    EXPECT_EQ(w->marks, std::vector<std::string>{"f0"});
    Frames(1);
    EXPECT_EQ(w->marks.size(), 2u);
    // The first of these frames writes "f2", the next ends the routine; the others show that
    // nothing follows.
    Frames(5);
    EXPECT_EQ(w->marks.size(), 3u);
    EXPECT_EQ(w->RunningCoroutines(), 0);
}

TEST_F(TimeTest, RoutinesEndWithTheirComponentOrObjectAndCanBeStoppedAllAtOnce) {
    w->StartCoroutine(w->GameWait(0.1));
    w->StartCoroutine(w->RealWait(0.1));
    EXPECT_EQ(w->RunningCoroutines(), 2);
    w->StopAllCoroutines();
    Frames(30);
    EXPECT_TRUE(w->marks.empty());

    // The marks are never cleared, so each later check for an empty list also covers the routines
    // stopped before it.
    w->StartCoroutine(w->GameWait(0.1));
    w->gameObject().SetActive(false);
    w->gameObject().SetActive(true);
    Frames(30);
    EXPECT_TRUE(w->marks.empty()) << "deactivating the object ends its routines";

    w->StartCoroutine(w->GameWait(0.1));
    engine().Destroy(&w->gameObject());
    Frames(30);  // the routine's frame is gone with the component; nothing dangles
    EXPECT_EQ(engine().Find("W"), nullptr);
}

TEST_F(TimeTest, ARoutineCanStopItselfAndAFailingRoutineIsLogged) {
    w->StartCoroutine(w->StopsItself());
    auto* other = engine().CreateObject("Other")->AddComponent<Waiter>();
    other->StartCoroutine(other->Fails());
    Frames(3);
    EXPECT_EQ(w->marks, std::vector<std::string>{"after stop"});
    EXPECT_TRUE(HasLine("E routine failed"));
}

TEST_F(TimeTest, RoutineCannotStartOnAnInactiveObject) {
    w->gameObject().SetActive(false);
    // 0 in place of a routine id means that nothing was started.
    EXPECT_EQ(w->StartCoroutine(w->GameWait(1)), 0);
    EXPECT_TRUE(HasLine("E Coroutine couldn't be started because the game object 'W' is inactive!"));
}

TEST_F(TimeTest, PhysicsStepsAtFiftyHertzOfGameTime) {
    struct Physics : PhysicsHook {
        int steps = 0;
        void Step(float dt) override {
            EXPECT_FLOAT_EQ(dt, 0.02f);
            ++steps;
        }
    } physics;
    engine().SetPhysics(&physics);
    // One second of game time in steps of 0.02 gives 50 steps, though only 60 frames were drawn.
    Frames(60);
    EXPECT_EQ(physics.steps, 50);
    Time::SetTimeScale(0.0f);
    Frames(60);
    EXPECT_EQ(physics.steps, 50);
    // The hook is a local of this test, so the engine must let go of it before it goes out of
    // scope.
    engine().SetPhysics(nullptr);
}

}  // namespace
}  // namespace rh::test
