// The tutorial driver's steps, its checkpoints and its end.
#include "gameplay/DemoLevelManager.h"
#include "gameplay/DemoLevelSelection.h"
#include "state/GameManager.h"
#include "tests/gameplay/LevelFixture.h"

namespace gameplay_test {
namespace {

using json = nlohmann::json;

// Builds a small tutorial scene and drives it by calling the manager's methods in place of real
// presses. A step is taught by showing its button and hint; pressing that button hides the hint,
// raises the count and brings the next step after a pause.
class Tutorial : public LevelTest {
protected:
    // Three steps (buttons B0..B2 with hints H0..H2) and the given number of tutorial checkpoints.
    void Start(int checkPoints = 2) {
        auto scene = SceneJson({});
        json buttons = json::array(), hints = json::array(), points = json::array();
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i);
            // The buttons are created active and the hints inactive, so an empty Shown() after
            // Start means that the manager hid the buttons itself.
            scene["objects"].push_back({{"name", "B" + n}});
            scene["objects"].push_back({{"name", "H" + n}, {"active", false}});
            buttons.push_back({{"ref", "B" + n}});
            hints.push_back({{"ref", "H" + n}});
        }
        for (int i = 0; i < checkPoints; ++i) {
            scene["objects"].push_back({{"name", "T" + std::to_string(i)}});
            points.push_back({{"ref", "T" + std::to_string(i)}});
        }
        scene["objects"].push_back(
            {{"name", "Demo"},
             {"components",
              {{{"type", "DemoLevelManager"},
                {"fields",
                 {{"ControllerBtns", buttons}, {"DemoTextAnim", hints}, {"CheckPoints", points}}}}}}});
        LoadScene(scene);
        Frames(1);
    }
    // Valid only after Start, which loads the scene holding the manager.
    DemoLevelManager& demo() { return *DemoLevelManager::instance; }
    // Which of B0..B2 and H0..H2 are active, as "B0 H0 B1".
    std::string Shown() const {
        // Buttons are listed before hints, so two buttons with the second one's hint read "B0 B1
        // H1".
        std::string s;
        for (const char* kind : {"B", "H"})
            for (int i = 0; i < 3; ++i)
                if (ActiveSelf(kind + std::to_string(i)))
                    s += (s.empty() ? "" : " ") + (kind + std::to_string(i));
        return s;
    }
};

TEST_F(Tutorial, TeachesOneButtonAtATimeAndKeepsTheTaughtOnes) {
    Start();
    EXPECT_TRUE(GameManager::Instance().DemoLevel);
    EXPECT_EQ(Shown(), "");
    // The first step is absent after 0.95 seconds and present after 1.05, which brackets its
    // opening delay.
    Seconds(0.95);
    EXPECT_EQ(Shown(), "");
    Seconds(0.1);
    EXPECT_EQ(Shown(), "B0 H0");

    demo().ShowNextBtn(1);  // a button whose step has not come
    EXPECT_EQ(Shown(), "B0 H0");
    demo().ShowNextBtn(0);
    EXPECT_EQ(Shown(), "B0");
    EXPECT_TRUE(HasLine("I DemoCount = 1"));
    // Later steps come sooner: nothing new after 0.45 seconds, the next button after 0.55. The
    // waits of 0.6 below therefore let each step appear before its button is pressed.
    Seconds(0.45);
    EXPECT_EQ(Shown(), "B0");
    Seconds(0.1);
    EXPECT_EQ(Shown(), "B0 B1 H1");

    demo().ShowNextBtn(0);  // a button taught earlier
    EXPECT_EQ(demo().demoShowedCount(), 1);
    demo().ShowNextBtn(1);
    Seconds(0.6);
    demo().ShowNextBtn(2);
    Seconds(0.6);
    EXPECT_EQ(Shown(), "B0 B1 B2");
    EXPECT_TRUE(HasLine("I DemoCount = 3"));
    // All steps done: further shows and hides change nothing.
    demo().ShowDemo();
    demo().HideDemo();
    // With three steps done the count is 3, so this index matches it. Only a check against the
    // number of steps stops a fourth advance.
    demo().ShowNextBtn(3);
    Seconds(1);
    EXPECT_EQ(Shown(), "B0 B1 B2");
    EXPECT_EQ(CountLines("I DemoCount = 4"), 0);
}

TEST_F(Tutorial, WithTheTutorialFlagClearedNoButtonAdvances) {
    Start();
    Seconds(1.1);
    // Cleared once the first step is showing, so even the right button must leave its hint up and
    // the count alone.
    GameManager::Instance().DemoLevel = false;
    demo().ShowNextBtn(0);
    EXPECT_EQ(Shown(), "B0 H0");
}

TEST_F(Tutorial, ACheckPointReShowsTheCurrentStepWithoutAdvancing) {
    Start();
    Seconds(1.1);
    // Hidden by hand, so its return can only come from ShowDemo, which shows it at once without
    // the opening delay.
    Obj("H0").SetActive(false);
    demo().ShowDemo();
    EXPECT_EQ(Shown(), "B0 H0");
    EXPECT_EQ(demo().demoShowedCount(), 0);
}

TEST_F(Tutorial, CheckPointsStartHiddenAndTheCallAfterTheLastWins) {
    Start(2);
    EXPECT_FALSE(ActiveSelf("T0"));
    EXPECT_FALSE(ActiveSelf("T1"));
    demo().ShowCheckPoints();
    EXPECT_TRUE(ActiveSelf("T0"));
    EXPECT_FALSE(ActiveSelf("T1"));
    demo().ShowCheckPoints();
    EXPECT_TRUE(ActiveSelf("T1"));
    EXPECT_FALSE(GameManager::Instance().win);
    // Two calls used up the two points, so the third has none left to show and wins instead.
    demo().ShowCheckPoints();
    EXPECT_TRUE(GameManager::Instance().win);
    EXPECT_TRUE(HasLine("I Level Win"));
}

TEST_F(Tutorial, AnEmptyCheckPointListWinsAtTheFirstCall) {
    // With no points the first call is already the one after the last.
    Start(0);
    demo().ShowCheckPoints();
    EXPECT_TRUE(GameManager::Instance().win);
}

TEST_F(Tutorial, TheEndStoresThatItWasPlayedAndGoesToTheLevelSelection) {
    // The target scene has to exist before DemoEnd asks for it.
    WriteOtherScene("LevelSelction");
    Start();
    demo().DemoEnd();
    EXPECT_FALSE(GameManager::Instance().DemoLevel);
    EXPECT_EQ(store().GetInt("DemoPlayed"), 1);
    EXPECT_TRUE(Active("LoadingAd"));
    // The flag, the stored value and the loading screen are in place right after the call; the
    // scene itself changes within this wait.
    Seconds(6.1);
    EXPECT_EQ(engine().activeSceneName(), "LevelSelction");
}

TEST_F(LevelTest, TheDemoLevelButtonSetsTheLevelAndLoadsTheGameplayScene) {
    WriteOtherScene("GamePlay");
    auto* o = engine().CreateObject("Button");
    o->AddComponent<DemoLevelSelection>()->LevelSelectBtn(6);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 6);
    // The level is set during the call, but the scene load needs frames to take effect.
    Frames(3);
    EXPECT_EQ(engine().activeSceneName(), "GamePlay");
}

}  // namespace
}  // namespace gameplay_test
