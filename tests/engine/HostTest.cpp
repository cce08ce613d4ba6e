/*
 * Drives a headless host tick by tick and checks what happens around the engine's frames:
 * transcript times, answers and work coming from other threads, and the switch between foreground
 * and background. A tick advances the host's clock by a sixtieth of a second however fast the test
 * runs, so expected times can be worked out from the number of ticks. Worker threads hand over
 * callbacks, which run during a later Tick.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/Host.h"
#include "tests/engine/TestComponents.h"

namespace rh::test {
namespace {

// Journal is shared by all tests in the process, so it is emptied for each one.
class HostTest : public ::testing::Test {
protected:
    HostTest() {
        Host::Options o;
        o.headless = true;
        o.dataDir = o.contentDir = std::filesystem::temp_directory_path();
        host = std::make_unique<Host>(o);
        Journal().clear();
    }
    std::unique_ptr<Host> host;
};

TEST_F(HostTest, TranscriptLinesCarryTheRealTimeWithThreeDecimals) {
    host->Tick();
    host->LogInfo("a line");
    // One tick came before, so these 59 make 60 and the error is stamped 60/60 = 1.000. The first
    // line was logged after a single tick: 1/60 = 0.0167, printed as 0.017.
    for (int i = 0; i < 59; ++i) host->Tick();
    host->engine().LogError("an error");
    ASSERT_EQ(host->lines().size(), 2u);
    EXPECT_EQ(host->lines()[0], "0.017 I a line");
    EXPECT_EQ(host->lines()[1], "1.000 E an error");
    EXPECT_EQ(Host::FormatTime(12.3456), "12.346");
}

TEST_F(HostTest, AWorkerAnswerBookedForAFrameArrivesAtThatFrameHowEverLateTheThreadIs) {
    std::vector<long long> seen;
    auto delivery = host->Expect(3);
    std::thread worker([delivery, this, &seen] {
        // The delay makes the worker later than the two quick ticks, so the third has to block
        // until the answer is delivered.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        delivery->Deliver([this, &seen] { seen.push_back(host->Frame()); });
    });
    host->Tick();
    host->Tick();
    EXPECT_TRUE(seen.empty());
    host->Tick();  // waits for the worker
    EXPECT_EQ(seen, std::vector<long long>{3});
    worker.join();
}

TEST(HostStall, AnAnswerThatNeverArrivesStopsTheRunWithAnErrorInsteadOfHanging) {
    Host::Options o;
    o.headless = true;
    o.dataDir = o.contentDir = std::filesystem::temp_directory_path();
    // A short wait keeps the test quick; the tick for frame 2 gives up after it.
    o.answerWaitSeconds = 0.2;
    Host host(o);
    auto never = host.Expect(2);
    host.Tick();
    EXPECT_FALSE(host.stalled());
    const auto start = std::chrono::steady_clock::now();
    host.Tick();
    // A generous bound: it only has to tell giving up from hanging, even on a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(host.stalled());
    EXPECT_TRUE(host.engine().quitRequested());
    ASSERT_FALSE(host.lines().empty());
    EXPECT_EQ(
        host.lines().back(),
        "0.033 E Host: a worker's answer booked for frame 2 did not arrive within 0.200 s; the run stops");
    // An answer arriving after all is dropped; the host goes on ticking.
    never->Deliver([] { FAIL() << "a dropped answer ran"; });
    host.Tick();
}

TEST_F(HostTest, PostedWorkRunsOnTheMainThreadBetweenFramesInOrder) {
    std::vector<int> order;
    std::thread t([&] {
        host->Post([&] { order.push_back(1); });
        host->Post([&] { order.push_back(2); });
    });
    // Joining first proves that posting alone runs nothing, and makes order free for this thread
    // to read.
    t.join();
    EXPECT_TRUE(order.empty());
    host->Tick();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(HostTest, InTheBackgroundTheFrameStandsStillAndComponentsHearPauseAndResume) {
    GameObject* o = host->engine().CreateObject("A");
    o->AddComponent<Recorder>();
    auto* counter = o->AddComponent<Counter>();
    host->Tick();
    host->SetGameInForeground(false);  // a full-screen ad opens
    for (int i = 0; i < 120; ++i) host->Tick();
    EXPECT_EQ(counter->updates, 1);
    // The clock runs on in the background: 1 + 120 ticks give 121/60 s, while the counter stays at
    // one update.
    EXPECT_NEAR(host->RealTime(), 121.0 / 60.0, 1e-9);
    host->SetGameInForeground(true);
    host->Tick();
    EXPECT_EQ(counter->updates, 2);
    // Real time seen by the game includes the time away; game time does not.
    EXPECT_NEAR(host->engine().time().realTime, host->RealTime(), 1e-9);
    // Only the two foreground ticks count as game time.
    EXPECT_NEAR(host->engine().time().gameTime, 2.0 / 60.0, 1e-9);
    auto& j = Journal();
    EXPECT_NE(std::find(j.begin(), j.end(), "A.Pause(true)"), j.end());
    EXPECT_NE(std::find(j.begin(), j.end(), "A.Pause(false)"), j.end());
}

TEST_F(HostTest, TheUserAndAnAdBothHoldTheGameInTheBackground) {
    GameObject* o = host->engine().CreateObject("A");
    auto* counter = o->AddComponent<Counter>();
    host->SetGameInForeground(false);
    host->SetUserForeground(false);
    // This releases the ad's hold only. The user's hold remains, so the next tick updates nothing.
    host->SetGameInForeground(true);
    host->Tick();
    EXPECT_EQ(counter->updates, 0);
    host->SetUserForeground(true);
    host->Tick();
    EXPECT_EQ(counter->updates, 1);
}

TEST_F(HostTest, ForegroundListenersHearEachChangeOfTheWholeApplicationUntilRemoved) {
    std::vector<bool> heard;
    const int id = host->AddForegroundListener([&](bool foreground) { heard.push_back(foreground); });
    host->SetUserForeground(false);
    host->SetGameInForeground(false);  // already in the background: no change
    host->SetUserForeground(true);
    host->SetGameInForeground(true);
    // Four calls make two changes: the background begins with the first hold and ends when the
    // last one is released.
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    host->RemoveForegroundListener(id);
    host->SetUserForeground(false);
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace rh::test
