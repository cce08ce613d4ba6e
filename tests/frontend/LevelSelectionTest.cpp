/*
 * Runs the level-selection screen in a small written scene and checks what it stores, shows,
 * sounds and loads. A test loads "Levels" through Start, calls the screen's methods directly and
 * lets frames pass until the scene changes. State is read back from the store, from named scene
 * objects and from the captured lines, so a stored value the screen needs at its start must be set
 * before Start.
 */
#include <gtest/gtest.h>

#include "frontend/LevelSelectionManager.h"
#include "platform/engine/AppServices.h"
#include "platform/engine/Ui.h"
#include "tests/frontend/FrontendFixture.h"
#include "tests/frontend/Scenes.h"

namespace rh::test {
namespace {

constexpr int kButtons = 5;

class LevelSelectionTest : public FrontendTest {
protected:
    void SetUp() override {
        WriteScene("Levels", LevelSelectionScene(kButtons));
        WriteScene("GamePlay", EmptyScene());
        WriteScene("MainMenu", EmptyScene());
    }
    LevelSelectionManager* Start() {
        EXPECT_TRUE(engine().LoadSceneNow("Levels"));
        Frames(1);
        return Get<LevelSelectionManager>("Screen");
    }
    // Returns whether button i can be pressed, and on the way checks that its lock shows exactly
    // when it cannot. The lookup is used without a null test, so i must stay below kButtons.
    bool Open(int i) {
        const bool interactable = Get<Button>("L" + std::to_string(i))->interactable;
        EXPECT_NE(interactable, Active("Lock" + std::to_string(i))) << "button " << i;
        return interactable;
    }
};

class LevelUnlock : public LevelSelectionTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LevelUnlock, ButtonsOpenUpToTheStoredOpenCount) {
    const auto [openCount, opened] = GetParam();
    store().SetInt("LevelOpenCount", openCount);
    Start();
    // The stored number is the highest open index, not a count: 3 opens buttons 0 to 3, which
    // makes four, -1 opens none, and 9 stops at the five that exist.
    for (int i = 0; i < kButtons; ++i) EXPECT_EQ(Open(i), i < opened) << "button " << i;
    EXPECT_EQ(CountLines("E "), 0);
}

// (stored "LevelOpenCount", buttons open)
INSTANTIATE_TEST_SUITE_P(OpenCount, LevelUnlock,
                         ::testing::Values(std::pair{-1, 0}, std::pair{0, 1}, std::pair{3, 4},
                                           std::pair{4, 5}, std::pair{9, 5}));

TEST_F(LevelSelectionTest, AChosenLevelIsStoredAtOnceAndGamePlayLoadsFourAndAHalfSecondsLater) {
    LevelSelectionManager* screen = Start();
    screen->LevelSelectBtn(5);
    EXPECT_EQ(store().GetInt("LevelNo"), 5);
    EXPECT_TRUE(Active("LoadingAd"));
    EXPECT_FALSE(Active("Loading"));
    EXPECT_EQ(Count("P pick"), 1);
    EXPECT_EQ(Count("H success"), 1);
    // 4.45 s is 267 frames and the next 0.1 s adds 6, so the two checks stand on either side of
    // frame 270, the 4.5 s mark.
    Seconds(4.45);
    EXPECT_EQ(engine().activeSceneName(), "Levels");
    Seconds(0.1);
    EXPECT_EQ(engine().activeSceneName(), "GamePlay");
}

TEST_F(LevelSelectionTest, OfflineAndSilentTheChoiceStillHandsOverBehindThePlainLoadingPanel) {
    LevelSelectionManager* screen = Start();
    engine().app().reachability = NetworkReachability::NotReachable;
    GameManager::Instance().isSound = false;
    GameManager::Instance().isVibrate = false;
    lines.clear();
    screen->LevelSelectBtn(2);
    EXPECT_EQ(store().GetInt("LevelNo"), 2);
    EXPECT_TRUE(Active("Loading"));
    EXPECT_FALSE(Active("LoadingAd"));
    EXPECT_EQ(CountLines("P "), 0);
    EXPECT_EQ(CountLines("H "), 0);
    Seconds(4.55);
    EXPECT_EQ(engine().activeSceneName(), "GamePlay");
}

TEST_F(LevelSelectionTest, ASecondChoiceBeforeTheSceneChangesOverwritesTheLevel) {
    LevelSelectionManager* screen = Start();
    screen->LevelSelectBtn(1);
    Seconds(1);
    screen->LevelSelectBtn(3);
    EXPECT_EQ(store().GetInt("LevelNo"), 3);
    // The first choice's wait is not cancelled by the second, so both coroutines are still running
    // one second in.
    EXPECT_EQ(screen->RunningCoroutines(), 2);
}

TEST_F(LevelSelectionTest, BackGoesToTheMenuWithAClickAndTheHeldKeyWithout) {
    LevelSelectionManager* screen = Start();
    screen->BackToMainMenu();
    EXPECT_EQ(Count("P click"), 1);
    Frames(2);
    EXPECT_EQ(engine().activeSceneName(), "MainMenu");

    Start();
    lines.clear();
    Key("escape", true);
    Frames(2);
    EXPECT_EQ(engine().activeSceneName(), "MainMenu") << "held every frame, the request still loads";
    EXPECT_EQ(CountLines("P "), 0);
}

}  // namespace
}  // namespace rh::test
