// Falls and lives, the win and its completion panel, the failure and the rewarded continue.
#include <glm/gtc/epsilon.hpp>

#include "gameplay/CharacterfallCollide.h"
#include "gameplay/HealthPicked.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Audio.h"
#include "state/GameManager.h"
#include "tests/gameplay/LevelFixture.h"

namespace gameplay_test {
namespace {

// Falls are staged as contacts with the level's own fall zone, so they take the path of a real
// fall through the collider into the controller instead of calling the controller directly.
class Outcome : public LevelTest {
protected:
    void Fall(int level) { Touch<CharacterfallCollide>("Level" + std::to_string(level) + ".Fall"); }
    // Walks the character somewhere else, so that a respawn shows.
    void Wander() { Character().transform.SetPosition({-50.0f, 3.0f, 7.0f}); }
    // Compares with the level's start point, which is where a respawn leads only while no
    // checkpoint has been collected in the attempt.
    bool AtStart(int level) const {
        return glm::all(glm::epsilonEqual(Character().transform.position(),
                                          Obj("Start" + std::to_string(level)).transform.position(), 1e-4f));
    }
    std::string FadeState() const { return Obj("Fade").GetComponent<rh::Animator>()->CurrentState(); }
};

TEST_F(Outcome, ThreeFallsCostLivesAndRespawnAndTheFourthFailsWithTimeStopped) {
    PlayLevel(3);
    // Row n holds the icons after n + 1 falls. Lives are lost from icon 0 upwards, so the dead
    // ones are always at the front.
    const std::vector<std::vector<std::string>> after = {{"dead", "alive", "alive", "alive"},
                                                         {"dead", "dead", "alive", "alive"},
                                                         {"dead", "dead", "dead", "alive"}};
    for (int fall = 0; fall < 3; ++fall) {
        Wander();
        // Puts the animator into another state first, so that finding "FadeOut" afterwards proves
        // that this fall started the fade, not an earlier one.
        Obj("Fade").GetComponent<rh::Animator>()->Play("Clear");
        Fall(3);
        EXPECT_EQ(LifeSprites(), after[fall]) << "fall " << fall + 1;
        EXPECT_TRUE(AtStart(3)) << "fall " << fall + 1;
        EXPECT_EQ(FadeState(), "FadeOut");
        EXPECT_FALSE(Active("Popup2"));
    }
    // Moved away once more, so that a respawn by the failing fall would be noticed.
    Wander();
    Fall(3);
    EXPECT_EQ(LifeSprites(), (std::vector<std::string>{"dead", "dead", "dead", "dead"}));
    EXPECT_FALSE(AtStart(3)) << "the failing fall does not move the character";
    EXPECT_TRUE(Active("Popup2"));
    EXPECT_FALSE(Active("Popup8"));
    EXPECT_FLOAT_EQ(rh::Time::timeScale(), 0.0f);
    EXPECT_TRUE(GameManager::Instance().gameover);
    EXPECT_FALSE(timer().timerIsRunning);
    EXPECT_FALSE(Obj("UI").GetComponent<rh::Canvas>()->enabled()) << "the in-game layer stops drawing";
    EXPECT_TRUE(Active("UI"));
    // The list holds one entry for the whole attempt, so the three falls before the failure gave
    // no pulse.
    EXPECT_EQ(haptics.pulses, std::vector<std::string>{"failure"});
    EXPECT_TRUE(engine().audio().pause());
}

// The icon of the life just lost pops and settles, even when the fall stopped time (the last life).
TEST_F(Outcome, ALostLifesIconPopsAndSettlesInRealTime) {
    PlayLevel(3);
    // The children of "Lifes" are taken in icon order, so child i belongs to fall i + 1.
    auto scale = [&](int i) { return Obj("Lifes").GetChild(i).transform.localScale().x; };
    for (int fall = 0; fall < 4; ++fall) {
        Wander();
        Fall(3);
        // Checked before any frame has run: the icon must be enlarged by the fall itself.
        EXPECT_GT(scale(fall), 1.2f) << "fall " << fall + 1;
        // After the fourth fall the time scale is 0, so an animation driven by game time would
        // stay enlarged; half a second of real time has to be enough in all four rounds.
        Seconds(0.5);
        EXPECT_FLOAT_EQ(scale(fall), 1.0f) << "fall " << fall + 1;
        // Icons of lives that are not lost yet must keep their normal size.
        for (int other = fall + 1; other < 4; ++other) EXPECT_FLOAT_EQ(scale(other), 1.0f);
    }
    EXPECT_FLOAT_EQ(rh::Time::timeScale(), 0.0f);
}

TEST_F(Outcome, AHealthPickupAfterTwoFallsRestoresAllFourLives) {
    PlayLevel(4);
    Fall(4);
    Fall(4);
    Touch<HealthPicked>("Level4.Health");
    // The count has to go back together with the icons. It runs 2, then 0 at the pickup, then 1,
    // 2, 3 without a failure and 4 with one; left at 2, the second fall after the pickup would
    // already fail.
    EXPECT_EQ(controller().FallCount, 0);
    EXPECT_EQ(LifeSprites(), (std::vector<std::string>{"alive", "alive", "alive", "alive"}));
    EXPECT_FALSE(Active("Level4.Health"));
    Fall(4);
    EXPECT_EQ(LifeSprites(), (std::vector<std::string>{"dead", "alive", "alive", "alive"})) << "icon 0 again";
    Fall(4);
    Fall(4);
    EXPECT_FALSE(Active("Popup2"));
    Fall(4);
    EXPECT_TRUE(Active("Popup2")) << "four falls after the pickup";
}

TEST_F(Outcome, AHealthPickupWithNoFallsStaysForLater) {
    PlayLevel(4);
    // With no fall counted there is nothing to restore, so even the player's touch must leave the
    // pickup in place.
    Touch<HealthPicked>("Level4.Health");
    EXPECT_TRUE(Active("Level4.Health"));
    Touch<HealthPicked>("Level4.Health", "Crate");
    // Now a life is missing and the pickup would have something to do, so the crate's next touch
    // can only be refused because of who touches.
    Fall(4);
    Touch<HealthPicked>("Level4.Health", "Crate");
    EXPECT_TRUE(Active("Level4.Health")) << "only the player picks it up";
    EXPECT_EQ(controller().FallCount, 1);
}

TEST_F(Outcome, LevelNineFailsAtTheFirstFallOnItsOwnPanelWithoutTouchingTheIcons) {
    PlayLevel(9);
    Fall(9);
    EXPECT_TRUE(Active("Popup8"));
    EXPECT_FALSE(Active("Popup2"));
    EXPECT_EQ(LifeSprites(), (std::vector<std::string>{"alive", "alive", "alive", "alive"}));
    EXPECT_EQ(controller().FallCount, 0) << "the fall zone fails level 9 without counting a fall";
    EXPECT_FLOAT_EQ(rh::Time::timeScale(), 0.0f);
}

TEST_F(Outcome, FallsPastTheLastIconChangeNoIconAndRaiseNoError) {
    SceneOptions o;
    // Fewer icons than allowed falls: the third fall finds no icon to change. The number of falls
    // until failure stays four, whatever the number of icons.
    o.lifeIcons = 2;
    PlayLevel(2, o);
    for (int i = 0; i < 3; ++i) Fall(2);
    EXPECT_EQ(LifeSprites(), (std::vector<std::string>{"dead", "dead"}));
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(AtStart(2));
    Fall(2);
    EXPECT_TRUE(Active("Popup2")) << "the fourth fall still fails";
    EXPECT_TRUE(Errors().empty());
}

// The level being won and the stored count before and after its completion panel opens.
struct UnlockCase {
    int levelNo;
    int openBefore;
    int openAfter;  // stored afterwards; a log line when it grew
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const UnlockCase& c, std::ostream* os) {
    *os << "LevelNo " << c.levelNo << ", LevelOpenCount " << c.openBefore << " -> " << c.openAfter;
}

class Unlocking : public Outcome, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(Unlocking, TheCompletionPanelOpensTheNextLevelOnlyFromTheHighestOpenOne) {
    const UnlockCase& c = GetParam();
    // Stored before the level starts, so the count is already in place for the whole attempt.
    store().SetInt("LevelOpenCount", c.openBefore);
    PlayLevel(c.levelNo);
    // The panel is opened directly instead of through LevelWin, which spares the five-second wait
    // before it.
    controller().LevelWinPopUP();
    EXPECT_EQ(store().GetInt("LevelOpenCount"), c.openAfter);
    // The line carries the new count and may appear only if the count grew, so an unchanged count
    // must leave no line.
    EXPECT_EQ(CountLines("I Levels Opened Count" + std::to_string(c.openAfter)),
              c.openAfter != c.openBefore ? 1 : 0);
}

// The count grows by one when the level is at or above it and opens a next one. Level 3 with count
// 3 gives 4, and level 7 with count 3 also gives 4, not 8. Level 2 with count 5 is a replay and
// changes nothing. Level 13 opens nothing, not even when the count is only 12.
INSTANTIATE_TEST_SUITE_P(Cases, Unlocking,
                         ::testing::Values(UnlockCase{3, 3, 4}, UnlockCase{12, 12, 13},
                                           UnlockCase{13, 13, 13}, UnlockCase{2, 5, 5}, UnlockCase{0, 0, 1},
                                           UnlockCase{7, 3, 4}, UnlockCase{13, 12, 12}));

TEST_F(Outcome, ATutorialWinUnlocksFromTheStoredLevel) {
    LoadLevelScene();  // fresh install: the tutorial, "LevelNo" absent
    Frames(1);
    // The level being played is 14, but the absent "LevelNo" reads as 0, so this win counts like
    // one of level 0 and raises the count from 0 to 1.
    controller().LevelWinPopUP();
    EXPECT_EQ(store().GetInt("LevelOpenCount"), 1);
}

TEST_F(Outcome, TheCompletionPanelIsChosenByTheStoredLevel) {
    // Level 10 has a completion panel of its own, and level 3 represents the levels that share the
    // common one.
    for (int level : {10, 3}) {
        PlayLevel(level);
        controller().LevelWinPopUP();
        EXPECT_EQ(Active("Popup4"), level == 10);
        EXPECT_EQ(Active("Popup3"), level != 10);
        EXPECT_FLOAT_EQ(rh::Time::timeScale(), 0.0f);
        EXPECT_TRUE(engine().audio().pause());
        // The panel stopped time, so the scale is put back before the loop starts the next level.
        rh::Time::SetTimeScale(1.0f);
    }
}

// The confetti bursts around the rider wherever the level ends, not at the world's origin.
TEST_F(Outcome, TheConfettiBurstsAtTheRider) {
    PlayLevel(5);
    // Far from the origin on x, so that confetti left at a fixed place in the world could not
    // pass.
    Character().transform.SetPosition({2512.0f, 7.0f, 40.0f});
    controller().LevelWin();
    ASSERT_TRUE(Active("Particles"));
    const glm::vec3 at = Obj("Particles").transform.position();
    EXPECT_NEAR(at.x, 2512.0f, 1e-3);
    EXPECT_NEAR(at.z, 40.0f, 1e-3);
    // The burst has to be above the character's position at height 7, by less than two units.
    EXPECT_GT(at.y, 7.0f);
    EXPECT_LT(at.y, 9.0f);
}

TEST_F(Outcome, AWinFreezesTheVictoryShotAndOpensThePanelFiveSecondsLater) {
    PlayLevel(5);
    // Switched on by hand so that the win can be seen to hide it.
    timer().AdTimerTextBG->SetActive(true);
    controller().LevelWin();
    EXPECT_FALSE(timer().timerIsRunning);
    EXPECT_FALSE(Active("TimerNotice"));
    EXPECT_FALSE(engine().audio().pause());
    EXPECT_TRUE(HasLine("P Win"));
    EXPECT_TRUE(GameManager::Instance().win);
    EXPECT_EQ(haptics.pulses, std::vector<std::string>{"success"});
    for (const char* hidden : {"Arrow", "UI", "ActionBtn", "SprintBtn"})
        EXPECT_FALSE(Active(hidden)) << hidden;
    EXPECT_TRUE(Active("Pivot"));
    // The pivot stands at the top of the scene and the camera hangs on it, so the view does not
    // follow the character or vanish with the layers hidden above.
    EXPECT_EQ(Obj("Pivot").parent(), nullptr);
    EXPECT_EQ(Obj("Camera").parent(), &Obj("Pivot"));
    EXPECT_EQ(Character().GetComponent<rh::Animator>()->CurrentState(), "Idle");
    EXPECT_TRUE(Active("Particles"));
    // The checks at 4.9 s and 5.1 s enclose the five-second delay, and the panel itself then stops
    // time.
    Seconds(4.9);
    EXPECT_FALSE(Active("Popup3"));
    Seconds(0.2);
    EXPECT_TRUE(Active("Popup3"));
    EXPECT_FLOAT_EQ(rh::Time::timeScale(), 0.0f);
}

TEST_F(Outcome, AWinAfterAFailureThatWasNotContinuedOnlyPlaysTheSound) {
    PlayLevel(5);
    for (int i = 0; i < 4; ++i) Fall(5);
    // The failure stopped time. It is set running again so that a completion panel waiting in game
    // time would get its chance within the six seconds below; otherwise its absence would prove
    // nothing.
    rh::Time::SetTimeScale(1.0f);
    lines.clear();
    // Removes the failure's pulse, so that the list compared below holds only what the win adds.
    haptics.pulses.clear();
    controller().LevelWin();
    EXPECT_TRUE(HasLine("P Win"));
    EXPECT_EQ(haptics.pulses, std::vector<std::string>{"success"});
    EXPECT_TRUE(GameManager::Instance().win);
    // The failure was not continued, so the victory shot must not start: the pivot stays inactive
    // and the arrow visible, although the win flag is set.
    EXPECT_FALSE(Active("Pivot"));
    EXPECT_TRUE(Active("Arrow"));
    Seconds(6);
    EXPECT_FALSE(Active("Popup3"));
}

TEST_F(Outcome, SoundAndPulsesFollowTheSettings) {
    // Both settings are off before the level starts, and then a win and a failure are run in a
    // row, so the pulses of both outcomes are covered.
    GameManager::Instance().isSound = false;
    GameManager::Instance().isVibrate = false;
    PlayLevel(5);
    controller().LevelWin();
    controller().LevelFailed();
    EXPECT_FALSE(HasLine("P Win"));
    EXPECT_TRUE(haptics.pulses.empty());
}

TEST_F(Outcome, TheRewardedPanelsOpenAndCloseInTurn) {
    PlayLevel(5);
    for (int i = 0; i < 4; ++i) Fall(5);
    // WatchAd swaps the failure panel for the offer and No swaps them back, so only one of the two
    // is open at a time.
    controller().WatchAd();
    EXPECT_FALSE(Active("Popup2"));
    EXPECT_TRUE(Active("Popup5"));
    controller().No();
    EXPECT_TRUE(Active("Popup2"));
    EXPECT_FALSE(Active("Popup5"));

    controller().WatchAd();
    controller().yesRewardedAd();  // no ad manager here: the offer stays up
    EXPECT_TRUE(Active("Popup5"));

    // A failed ad adds its own panel and brings the failure panel back below it, so the player can
    // try again or leave.
    controller().RewardedFailed();
    EXPECT_TRUE(Active("Popup7"));
    EXPECT_TRUE(Active("Popup2"));
    EXPECT_FALSE(Active("Popup5"));

    controller().WatchAd();
    // The reward restores lives and icons at once but leaves the attempt failed and time stopped;
    // both end only with the two calls further down.
    controller().RewardGiven();
    EXPECT_FALSE(Active("Popup5"));
    EXPECT_TRUE(Active("Popup6"));
    EXPECT_EQ(controller().FallCount, 0);
    EXPECT_EQ(LifeSprites(), (std::vector<std::string>{"alive", "alive", "alive", "alive"}));
    EXPECT_FLOAT_EQ(rh::Time::timeScale(), 0.0f) << "time waits for the continue button";
    EXPECT_TRUE(GameManager::Instance().gameover);

    // Moved away so that the respawn after the ad can be seen to bring the character back to the
    // start.
    Wander();
    controller().RespawnAfterAd();
    controller().BtnResume();
    EXPECT_TRUE(AtStart(5));
    EXPECT_FALSE(Active("Popup6"));
    EXPECT_FALSE(GameManager::Instance().gameover);
    EXPECT_FLOAT_EQ(rh::Time::timeScale(), 1.0f);
    EXPECT_EQ(controller().FallCount, 0) << "the respawn after the ad is not a fall";

    // The counterpart to a win after a failure that was not continued: with the failed state
    // cleared, the victory shot runs again.
    controller().LevelWin();
    EXPECT_TRUE(Active("Pivot")) << "a continued attempt can be won";
}

}  // namespace
}  // namespace gameplay_test
