// Pause and resume, replay, next level and the ways back to the menus.
#include "platform/engine/AppServices.h"
#include "platform/engine/Audio.h"
#include "state/GameManager.h"
#include "tests/gameplay/LevelFixture.h"

namespace gameplay_test {
namespace {

using Navigation = LevelTest;

// One row gives a level and the seconds left when pausing, then what resuming must do: whether the
// countdown runs again, from how many seconds, and whether the two action buttons return.
struct ResumeCase {
    int level;
    float remainingAtPause;
    bool runsAfterResume;
    float remainingAfterResume;
    bool buttonsBack;
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const ResumeCase& c, std::ostream* os) {
    *os << "level " << c.level << ", " << c.remainingAtPause << " s left at the pause";
}

class PauseResume : public Navigation, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(PauseResume, TheCountdownAndButtonsComeBackByLevel) {
    const ResumeCase& c = GetParam();
    PlayLevel(c.level);
    // The remaining time is set by hand because the result of resuming depends on it.
    timer().timeRemaining = c.remainingAtPause;
    // The notice is switched on first so that both outcomes can be seen: a countdown that runs
    // again hides it, one that stays stopped leaves it visible.
    timer().AdTimerTextBG->SetActive(true);
    controller().BtnPause();
    EXPECT_TRUE(Active("Popup1"));
    EXPECT_FALSE(timer().timerIsRunning);
    EXPECT_FALSE(Active("ActionBtn"));
    EXPECT_FALSE(Obj("UI").GetComponent<rh::Canvas>()->enabled());
    EXPECT_FLOAT_EQ(rh::Time::timeScale(), 0.0f);
    EXPECT_TRUE(HasLine("P Click")) << "the click plays through the audio pause";
    EXPECT_TRUE(engine().audio().pause());
    EXPECT_EQ(haptics.pulses, std::vector<std::string>{"warning"});
    // Half a second of frames at time scale 0, enough to show a countdown that still ran.
    Frames(30);
    EXPECT_FLOAT_EQ(timer().timeRemaining, c.remainingAtPause) << "stands still while paused";

    controller().BtnResume();
    EXPECT_FALSE(Active("Popup1"));
    EXPECT_FLOAT_EQ(rh::Time::timeScale(), 1.0f);
    EXPECT_EQ(timer().timerIsRunning, c.runsAfterResume);
    EXPECT_FLOAT_EQ(timer().timeRemaining, c.remainingAfterResume);
    EXPECT_EQ(Active("TimerNotice"), !c.runsAfterResume) << "a running countdown hides the notice";
    EXPECT_EQ(Active("ActionBtn"), c.buttonsBack);
    EXPECT_EQ(Active("SprintBtn"), c.buttonsBack);
    EXPECT_TRUE(Obj("UI").GetComponent<rh::Canvas>()->enabled());
    EXPECT_FALSE(engine().audio().pause());
}

// Where the countdown runs again, 15 s or less is raised to 20 s and more is kept: 12 and 15
// become 20, while 15.5 and 30 stay. On levels 3 and 4 it does not restart, so 12 stays 12. Levels
// 6 and 9 resume the countdown but not the buttons.
INSTANTIATE_TEST_SUITE_P(
    Cases, PauseResume,
    ::testing::Values(ResumeCase{7, 12.0f, true, 20.0f, true}, ResumeCase{7, 30.0f, true, 30.0f, true},
                      ResumeCase{5, 15.0f, true, 20.0f, true}, ResumeCase{5, 15.5f, true, 15.5f, true},
                      ResumeCase{4, 12.0f, false, 12.0f, true}, ResumeCase{3, 40.0f, false, 40.0f, true},
                      ResumeCase{6, 12.0f, true, 20.0f, false}, ResumeCase{9, 12.0f, true, 20.0f, false}));

TEST_F(Navigation, ResumingWithSoundOffKeepsTheAudioPauseAndPlaysNoClick) {
    PlayLevel(7);
    controller().BtnPause();
    // Sound is switched off while paused, as a player could do from the pause panel. The click of
    // the pause itself has already been logged, so the lines are cleared to judge the resume
    // alone.
    GameManager::Instance().isSound = false;
    lines.clear();
    controller().BtnResume();
    EXPECT_TRUE(engine().audio().pause());
    EXPECT_FALSE(HasLine("P Click"));
}

TEST_F(Navigation, ReplayClearsTheWinShowsLoadingAndReloadsAfterRealSeconds) {
    PlayLevel(11);
    controller().LevelWin();
    // The completion panel opens five seconds after the win and stops time. Replay has to undo
    // both, so the panel is asserted before the button is pressed.
    Seconds(5.1);
    ASSERT_TRUE(Active("Popup3"));
    controller().BtnReplay();
    EXPECT_FALSE(GameManager::Instance().win);
    EXPECT_FALSE(Active("Popup3"));
    EXPECT_TRUE(Active("Loading"));
    EXPECT_FALSE(Active("LoadingAd"));
    EXPECT_FLOAT_EQ(rh::Time::timeScale(), 1.0f);
    const std::string scene = engine().activeSceneName();
    rh::Time::SetTimeScale(0.0f);  // the wait counts real time
    Seconds(5.7);
    EXPECT_TRUE(Active("Loading")) << "not reloaded before 5.8 s";
    Seconds(0.2);
    EXPECT_EQ(engine().activeSceneName(), scene);
    // The scene keeps its name across a reload, so the name alone proves nothing; the loading
    // panel being hidden again shows that the objects are new.
    EXPECT_FALSE(Active("Loading")) << "a fresh copy of the scene";
    EXPECT_TRUE(Active("Level11"));
}

TEST_F(Navigation, NextLevelStoresTheRaisedIndexAndLogsItWhenTheSceneReloads) {
    PlayLevel(3);
    controller().BtnNextLevel();
    // The raised index has to be in the store before the reload, since the reloaded scene reads
    // its level from there.
    EXPECT_EQ(store().GetInt("LevelNo"), 4) << "stored at once";
    EXPECT_TRUE(Active("Loading"));
    EXPECT_EQ(haptics.pulses, std::vector<std::string>{"success"});
    EXPECT_TRUE(engine().audio().pause());
    // 5.75 s is 345 frames and the next 0.1 s adds 6, so the two checks lie on either side of the
    // 5.8 s wait.
    Seconds(5.75);
    EXPECT_FALSE(HasLine("I Level No Loading 4"));
    Seconds(0.1);
    EXPECT_TRUE(HasLine("I Level No Loading 4"));
    // Gives the reloaded scene time to start and set up level 4.
    Frames(2);
    EXPECT_TRUE(Active("Level4"));
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 4);
}

TEST_F(Navigation, NextLevelAfterTheLastRegularLevelIsTheLevelSelection) {
    WriteOtherScene("LevelSelction");
    PlayLevel(13);
    // Level 13 has no regular successor, so the index stays as it is and the button leads out of
    // the level scene.
    controller().BtnNextLevel();
    EXPECT_EQ(store().GetInt("LevelNo"), 13) << "never raised to the tutorial or past it";
    Seconds(6);
    EXPECT_EQ(engine().activeSceneName(), "LevelSelction");
    EXPECT_TRUE(Errors().empty());
}

// One row picks the way out and the network state. The way out decides the target scene, the
// network state only which loading panel appears.
struct LeaveCase {
    const char* what;
    bool toMenu;  // else the level selection
    bool internet;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.what; }

class Leaving : public Navigation, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(Leaving, ShowsTheLoadingPanelByReachabilityAndLoadsSixGameSecondsLater) {
    const LeaveCase& c = GetParam();
    const std::string target = c.toMenu ? "MainMenu" : "LevelSelction";
    WriteOtherScene(target);
    PlayLevel(2);
    // The fourth call fails the level, which opens Popup2 and sets the time scale to 0. Leaving
    // must set it back to 1, or the wait, which counts game time, would never end.
    for (int i = 0; i < 4; ++i) controller().RespawnCharacter();  // failed: time stopped
    engine().app().reachability = c.internet ? rh::NetworkReachability::ReachableViaCarrierDataNetwork
                                             : rh::NetworkReachability::NotReachable;
    if (c.toMenu)
        controller().BtnMenu();
    else
        controller().LevelSelectionScene();
    EXPECT_FLOAT_EQ(rh::Time::timeScale(), 1.0f);
    EXPECT_FALSE(Active("Popup2"));
    // Exactly one of the two loading panels may show: LoadingAd when a network is reachable,
    // Loading when not.
    EXPECT_EQ(Active("LoadingAd"), c.internet);
    EXPECT_EQ(Active("Loading"), !c.internet);
    // The checks at 5.9 s and 6.1 s enclose the six-second wait.
    Seconds(5.9);
    EXPECT_NE(engine().activeSceneName(), target);
    Seconds(0.2);
    EXPECT_EQ(engine().activeSceneName(), target);
}

INSTANTIATE_TEST_SUITE_P(Cases, Leaving,
                         ::testing::Values(LeaveCase{"MenuOnline", true, true},
                                           LeaveCase{"MenuOffline", true, false},
                                           LeaveCase{"SelectionOnline", false, true},
                                           LeaveCase{"SelectionOffline", false, false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace gameplay_test
