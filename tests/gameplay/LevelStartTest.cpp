// Which level the scene sets up, where the character stands, and what the level start decides.
#include <glm/gtc/epsilon.hpp>

#include "platform/engine/Audio.h"
#include "platform/engine/PlayerPrefs.h"
#include "state/GameManager.h"
#include "state/LevelRules.h"
#include "tests/gameplay/LevelFixture.h"

namespace gameplay_test {
namespace {

// One row holds what the store and the scene say and what the set-up must make of it. storedLevel
// goes into "LevelNo" and fieldLevel into the controller's test level; testMode and demoPlayed
// decide which of them counts, if either.
struct SetUpCase {
    const char* what;
    int demoPlayed;
    int storedLevel;
    bool testMode;
    int fieldLevel;
    int expectLevel;
    // The button starts hidden in this test, so true means that the set-up switched it on and
    // false that it was left alone.
    bool pauseButtonShown;
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const SetUpCase& c, std::ostream* os) { *os << c.what; }

class LevelSetUp : public LevelTest, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(LevelSetUp, PicksTheLevelPlacesTheCharacterAndActivatesOnlyThatLevel) {
    const SetUpCase& c = GetParam();
    // The store is filled before loading because the set-up reads it when the scene starts.
    store().SetInt("DemoPlayed", c.demoPlayed);
    store().SetInt("LevelNo", c.storedLevel);
    SceneOptions o;
    o.testMode = c.testMode;
    o.testLevel = c.fieldLevel;
    auto scene = SceneJson(o);
    // The pause button starts hidden here, so a test-mode scene shows it keeps the scene's state.
    for (auto& obj : scene["objects"])
        if (obj["name"] == "UI") obj["children"][0]["active"] = false;
    LoadScene(scene);
    Frames(1);

    // Test mode takes the field's level whatever the store says; otherwise an unplayed tutorial
    // gives 14, and only then does the stored index count. So a stored 5 with demoPlayed 0 gives
    // 14, a stored 3 with demoPlayed 1 gives 3, and test level 7 beats a stored 2.
    EXPECT_EQ(GameManager::Instance().CurrentLevel, c.expectLevel);
    // All fifteen levels are checked, so a second level left active fails the case as surely as
    // the right one missing.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(Active("Level" + std::to_string(i)), i == c.expectLevel) << "level " << i;
    const rh::GameObject& start = Obj("Start" + std::to_string(c.expectLevel));
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(Character().transform.position(), start.transform.position(), 1e-4f)));
    EXPECT_NEAR(glm::dot(Character().transform.rotation(), start.transform.rotation()), 1.0f, 1e-5f);
    EXPECT_TRUE(Active("Character"));
    EXPECT_EQ(ActiveSelf("PauseBtn"), c.pauseButtonShown);
    EXPECT_TRUE(Active("InGameAds"));
    EXPECT_TRUE(controller().lifesUsed());
    EXPECT_TRUE(engine().audio().pause()) << "the set-up switches the audio pause on, whatever the settings";
    EXPECT_TRUE(Errors().empty());
}

// The case names become part of the test names, which googletest limits to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelSetUp,
    ::testing::Values(SetUpCase{"FreshInstallRunsTheTutorial", 0, 0, false, 0, 14, false},
                      SetUpCase{"TutorialEvenWithAStoredLevel", 0, 5, false, 0, 14, false},
                      SetUpCase{"StoredLevelAfterTheTutorial", 1, 3, false, 0, 3, true},
                      SetUpCase{"FirstLevelAfterTheTutorial", 1, 0, false, 0, 0, true},
                      SetUpCase{"TestModeIgnoresTheStore", 0, 2, true, 5, 5, false},
                      SetUpCase{"TestModeAfterTheTutorial", 1, 2, true, 7, 7, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(LevelText, IsTheIndexCountedFromOneExceptElevenWhichIsZero) {
    // The neighbours of 11 are included to show that only this index leaves the pattern: 10 gives
    // "11" and 12 gives "13".
    const std::pair<int, const char*> cases[] = {{0, "1"},  {3, "4"},   {9, "10"},  {10, "11"},
                                                 {11, "0"}, {12, "13"}, {13, "14"}, {14, "15"}};
    for (auto [level, text] : cases) EXPECT_EQ(LevelText(level), text) << level;
}

// A stored "LevelNo" from a damaged or older store may name no level: it plays by the regular rules and
// its win opens nothing.
TEST(LevelRules, AnIndexOutsideTheGameHasTheRegularRulesAndOpensNothing) {
    // These are the nearest index below the range, the first one past its end, and one far
    // outside.
    for (int level : {-1, kLevelCount, 1000}) {
        const LevelRules& r = RulesOf(level);
        EXPECT_TRUE(r.livesUsed && r.buttonsAtStart && r.buttonsOnResume) << level;
        EXPECT_FALSE(r.tutorial || r.ownWinPanel || r.ownFailPanel || r.opensNext) << level;
        // The text still counts from one here, so -1 reads "0".
        EXPECT_EQ(LevelText(level), std::to_string(level + 1));
    }
    // The boundary from both sides: the last regular level has no successor to open, while the
    // level before it opens that last one.
    EXPECT_TRUE(RulesOf(kLastRegularLevel - 1).opensNext);
    EXPECT_FALSE(RulesOf(kLastRegularLevel).opensNext);
}

TEST_F(LevelTest, LevelNineHidesTheButtonsAndLivesAndStillActivatesTheAds) {
    store().SetInt("DemoPlayed", 1);
    store().SetInt("LevelNo", 9);
    LoadLevelScene();
    Frames(1);
    // ActiveSelf reads the objects' own switches, so a hidden parent could not make these checks
    // pass.
    EXPECT_FALSE(ActiveSelf("ActionBtn"));
    EXPECT_FALSE(ActiveSelf("SprintBtn"));
    EXPECT_FALSE(ActiveSelf("Lifes"));
    EXPECT_FALSE(controller().lifesUsed());
    EXPECT_TRUE(Active("InGameAds"));
    EXPECT_TRUE(Active("Level9"));
}

TEST_F(LevelTest, ANewAttemptStartsUnfailedSoItCanBeWon) {
    // The flag lives in the GameManager singleton, not in the scene, so loading a scene does not
    // reset it by itself; the level start has to.
    GameManager::Instance().gameover = true;  // left over from a failed attempt
    store().SetInt("DemoPlayed", 1);
    LoadLevelScene();
    Frames(1);
    EXPECT_FALSE(GameManager::Instance().gameover);
}

// A stored or configured index without a level goes to the level selection, with an error line, and
// never reads past the lists.
struct MissingCase {
    const char* what;
    int storedLevel;
    int levelsInScene;
};
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.what; }

class MissingLevel : public LevelTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingLevel, FallsBackToTheLevelSelection) {
    store().SetInt("DemoPlayed", 1);
    store().SetInt("LevelNo", GetParam().storedLevel);
    SceneOptions o;
    o.levels = GetParam().levelsInScene;
    // The selection scene must exist before the level starts, because the fallback opens it right
    // away.
    WriteOtherScene("LevelSelction");
    LoadLevelScene(o);
    Frames(1);
    // The size is asserted first because the next check reads element 0.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "E Level " + std::to_string(GetParam().storedLevel) +
                               " has no level in this scene; opening the level selection instead");
    EXPECT_TRUE(Active("Loading"));
    EXPECT_FALSE(Active("Character"));
    EXPECT_FALSE(Active("InGameAds")) << "no level start for a level that is not there";
    // The scene change is not immediate: the first frame shows the loading panel, and the new
    // scene is in place within two more.
    Frames(2);
    EXPECT_EQ(engine().activeSceneName(), "LevelSelction");
}

// Fifteen levels have the indexes 0 to 14, so 15 is the first one past the end. Index 6 is a
// regular level of the game, but a scene with five entries ends at 4.
INSTANTIATE_TEST_SUITE_P(Cases, MissingLevel,
                         ::testing::Values(MissingCase{"PastTheTutorial", 15, 15},
                                           MissingCase{"Negative", -1, 15},
                                           MissingCase{"SceneWithFewerLevels", 6, 5}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace gameplay_test
