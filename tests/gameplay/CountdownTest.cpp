// The in-level ad countdown: its display, the five-second notice and the restart at zero.
#include "platform/engine/AppServices.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Ui.h"
#include "tests/gameplay/LevelFixture.h"

namespace gameplay_test {
namespace {

// Exact halves show the rounding rule: 5.5 gives 6 and 4.5 gives 4. The sign is not counted in the
// two digits, so -0.6 shows -01, while -0.5 rounds to zero and shows no sign.
TEST(CountdownDisplay, RoundsHalvesToEvenAndShowsTwoDigits) {
    const std::pair<float, const char*> cases[] = {{50.0f, "50"}, {49.6f, "50"}, {49.4f, "49"}, {7.2f, "07"},
                                                   {5.5f, "06"},  {5.49f, "05"}, {4.5f, "04"},  {3.5f, "04"},
                                                   {2.5f, "02"},  {0.5f, "00"},  {0.51f, "01"}, {-0.5f, "00"},
                                                   {-0.6f, "-01"}};
    for (auto [remaining, text] : cases)
        EXPECT_EQ(CountdownText(CountdownSeconds(remaining)), text) << remaining;
}

class Countdown : public LevelTest {
protected:
    std::string Shown() const { return Obj("TimerText").GetComponent<rh::Text>()->text; }
};

// Events follow the rounded reading, not the raw time. It turns to 5 just below 5.5 s left, frame
// 2670, and to 0 at 0.5 s left, frame 2970. The second request comes near frame 5940, so the limit
// of 6200 only ends a run in which it fails to come.
TEST_F(Countdown, RaisesTheNoticeAtFiveAndCountsARequestAtZeroThenStartsOver) {
    PlayLevel(2);  // past the first running frame
    EXPECT_EQ(Shown(), "50");
    // Frame by frame, counted from the first running frame: when the notice shows and each request comes.
    int frame = 1, noticeAt = 0, firstAt = 0, secondAt = 0;
    std::string shownAtNotice, shownAtRequest;
    while (frame < 6200 && !secondAt) {
        Frames(1);
        ++frame;
        if (!noticeAt && Active("TimerNotice")) {
            noticeAt = frame;
            shownAtNotice = Shown();
        }
        if (!firstAt && timer().timerAdPlayedCount() == 1) {
            firstAt = frame;
            shownAtRequest = Shown();
            EXPECT_FALSE(Active("TimerNotice")) << "the restart hides the notice";
            EXPECT_FLOAT_EQ(timer().timeRemaining, 50.0f);
            EXPECT_FALSE(timer().isadshowing);
        }
        if (timer().timerAdPlayedCount() == 2) secondAt = frame;
    }
    EXPECT_NEAR(noticeAt, 44.5 * 60, 1) << "after 44.5 s";
    EXPECT_EQ(shownAtNotice, "05");
    EXPECT_NEAR(firstAt, 49.5 * 60, 1) << "after 49.5 s";
    EXPECT_EQ(shownAtRequest, "00") << "the text shows 00 until the next step";
    EXPECT_NEAR(secondAt - firstAt, 49.5 * 60, 1) << "the next one 49.5 s later";
    Frames(1);
    EXPECT_EQ(Shown(), "50");
}

// The remaining time is exactly 50 only if the restart falls on the last of the 2670 frames. The
// further 8100 frames are 135 s, enough for three more rounds of 44.5 s.
TEST_F(Countdown, WithoutInternetStartsOverAtFiveWithoutNoticeOrRequest) {
    PlayLevel(2);  // past the first running frame
    engine().app().reachability = rh::NetworkReachability::NotReachable;
    Frames(2670);
    EXPECT_FALSE(Active("TimerNotice"));
    EXPECT_FLOAT_EQ(timer().timeRemaining, 50.0f);
    Frames(3 * 2700);
    EXPECT_EQ(timer().timerAdPlayedCount(), 0);
}

// After 2700 frames, 45 s, the notice is up and zero is still 4.5 s away. The next 300 frames
// cross zero without a connection: the notice goes and the time restarts, but no request is
// counted.
TEST_F(Countdown, LosingTheInternetAfterTheNoticeStillStartsOverAtZero) {
    PlayLevel(2);  // past the first running frame
    Frames(2700);
    ASSERT_TRUE(Active("TimerNotice"));
    engine().app().reachability = rh::NetworkReachability::NotReachable;
    Frames(300);
    EXPECT_EQ(timer().timerAdPlayedCount(), 0);
    EXPECT_FALSE(Active("TimerNotice"));
    EXPECT_GT(timer().timeRemaining, 45.0f);
}

// The reading goes from 1 straight to -1, so a test for exactly zero would miss it. The audio
// pause is lifted first so that the last check shows it is still off afterwards.
TEST_F(Countdown, AFrameThatSkipsTheZeroReadingStillRequestsAndStartsOver) {
    PlayLevel(2);  // past the first running frame
    rh::AudioListener::SetPause(false);
    timer().timeRemaining = 0.6f;
    rh::Time::SetTimeScale(4.0f);
    Frames(1, 1.0 / 3.0);  // 1.33 s of game time: from 0.6 to about -0.73, a reading of -1
    rh::Time::SetTimeScale(1.0f);
    EXPECT_EQ(timer().timerAdPlayedCount(), 1);
    EXPECT_FLOAT_EQ(timer().timeRemaining, 50.0f);
    Frames(60);
    EXPECT_NEAR(timer().timeRemaining, 49.0f, 0.01f) << "it runs on";
    EXPECT_FALSE(engine().audio().pause());
}

TEST_F(Countdown, StandsStillWhenStoppedOrWhenTimeStands) {
    PlayLevel(2);  // past the first running frame
    Frames(60);
    const std::string before = Shown();
    timer().timerIsRunning = false;
    Frames(120);
    EXPECT_EQ(Shown(), before);
    // Running again, so that only the time scale can hold the countdown in the second half.
    timer().timerIsRunning = true;
    rh::Time::SetTimeScale(0.0f);
    const float remaining = timer().timeRemaining;
    Frames(120);
    EXPECT_FLOAT_EQ(timer().timeRemaining, remaining);
}

TEST_F(Countdown, ACountdownThatTheSceneLeavesStoppedDoesNotRun) {
    // PlayLevel is not used here, so the saved value it normally writes has to be set by hand
    // before loading.
    store().SetInt("DemoPlayed", 1);
    SceneOptions o;
    o.timerRunning = false;
    LoadLevelScene(o);
    Frames(600);
    EXPECT_FLOAT_EQ(timer().timeRemaining, 50.0f);
    EXPECT_EQ(Shown(), "");
}

}  // namespace
}  // namespace gameplay_test
