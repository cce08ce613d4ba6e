// Checkpoints and the level's checkpoint list, moving platforms and the direction arrow.
#include <glm/gtc/epsilon.hpp>

#include "gameplay/AnimationCollider.h"
#include "gameplay/CharacterfallCollide.h"
#include "gameplay/CheckPointCollected.h"
#include "gameplay/LevelManager.h"
#include "gameplay/PlayerTrigger.h"
#include "gameplay/wayPointArrow.h"
#include "platform/engine/Animator.h"
#include "state/GameManager.h"
#include "tests/gameplay/LevelFixture.h"

namespace gameplay_test {
namespace {

// Contacts are made by calling the component's handler directly, so these tests depend on how the
// level objects react and not on bodies moving through trigger volumes.
class LevelObjects : public LevelTest {
protected:
    // The index k follows the level manager's order, as in CheckPoint. The component must sit on
    // the checkpoint object itself, because the result of GetComponent is used without a null
    // test.
    void Collect(int level, int k, const std::string& toucher = "Character") {
        CheckPoint(level, k).GetComponent<CheckPointCollected>()->OnContactEnter(Obj(toucher));
    }
};

TEST_F(LevelObjects, CheckPointsAreRevealedInTurnAndTheLastOneWinsOnce) {
    // Set before PlayLevel, so sound is off for the whole attempt and the sound count at the end
    // has to be zero.
    GameManager::Instance().isSound = false;
    SceneOptions o;
    o.checkPointsPerLevel = 3;
    PlayLevel(2, o);
    // Reads each checkpoint's own switch with activeSelf, so the state of its parents cannot
    // change the result.
    auto visible = [&] {
        std::vector<bool> v;
        for (int k = 0; k < 3; ++k) v.push_back(CheckPoint(2, k).activeSelf());
        return v;
    };
    EXPECT_EQ(visible(), (std::vector<bool>{true, false, false}));
    // Collecting reveals the next entry and leaves the collected object itself active, so the list
    // grows from {1,0,0} to {1,1,0} to {1,1,1}.
    Collect(2, 0);
    EXPECT_EQ(visible(), (std::vector<bool>{true, true, false}));
    Collect(2, 1);
    EXPECT_EQ(visible(), (std::vector<bool>{true, true, true}));
    // All three are visible by now but only two are collected, so this separates winning from
    // merely revealing the last checkpoint.
    EXPECT_FALSE(GameManager::Instance().win);
    Collect(2, 2);
    EXPECT_TRUE(GameManager::Instance().win);
    // Counting the line, instead of only looking for it, also catches a win that is raised twice.
    EXPECT_EQ(CountLines("I Level Win"), 1);
    EXPECT_EQ(CountLines("P CheckpointSound"), 0) << "sound is off";
}

// Checkpoint and pickup sounds play with sound on, through the level's audio pause; the win jingle once.
TEST_F(LevelObjects, EffectSoundsPlayWithSoundOnThroughTheAudioPauseAndTheJingleOnce) {
    GameManager::Instance().isSound = true;
    SceneOptions o;
    o.checkPointsPerLevel = 2;
    PlayLevel(2, o);
    // Without the audio pause in force, the sound lines below would not show that the effects get
    // through it, so the test stops here if it is off.
    ASSERT_TRUE(engine().audio().pause());
    Collect(2, 0);
    EXPECT_EQ(CountLines("P CheckpointSound"), 1);
    // The second of two checkpoints is also the last, so this one contact adds its own sound and
    // the win jingle. The lines are not cleared in between, which is why the checkpoint count goes
    // from 1 to 2.
    Collect(2, 1);
    EXPECT_EQ(CountLines("P CheckpointSound"), 2);
    EXPECT_EQ(CountLines("P Win"), 1);
}

TEST_F(LevelObjects, ACollectedCheckPointHidesItsMarkerAndShowsItsFlagExceptTheFinalPoint) {
    PlayLevel(1);
    Collect(1, 0);
    EXPECT_FALSE(Obj("Level1.CP0.Marker").activeSelf());
    EXPECT_TRUE(Obj("Level1.CP0.Flag").activeSelf());
    Collect(1, 1);
    // With the default of two checkpoints, index 1 is the last one. It loses its marker like the
    // other, but its flag stays hidden.
    EXPECT_EQ(CheckPoint(1, 1).name, "FinalPoint");
    EXPECT_FALSE(Obj("Level1.CP1.Marker").activeSelf());
    EXPECT_FALSE(Obj("Level1.CP1.Flag").activeSelf());
}

TEST_F(LevelObjects, ARespawnReturnsToWhereTheCharacterStoodWhenItCollected) {
    PlayLevel(3);
    // A freely chosen position and a 75 degree yaw, set on the character before it collects. The
    // respawn has to give back this pose, not that of the checkpoint or of the level's start
    // point.
    const glm::vec3 where(31.0f, 2.0f, 5.0f);
    const glm::quat facing = rh::QuatFromEuler({0.0f, 75.0f, 0.0f});
    Character().transform.SetPosition(where);
    Character().transform.SetRotation(facing);
    Collect(3, 0);
    // The fall is staged as a jump far below the level followed by the contact with the level's
    // fall zone, which triggers the respawn.
    Character().transform.SetPosition({0.0f, -20.0f, 0.0f});
    Touch<CharacterfallCollide>("Level3.Fall");
    EXPECT_TRUE(glm::all(glm::epsilonEqual(Character().transform.position(), where, 1e-4f)));
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(Character().transform.rotation(), facing)), 1.0f, 1e-5f);
}

TEST_F(LevelObjects, AnythingButThePlayerIsIgnored) {
    PlayLevel(3);
    Collect(3, 0, "Crate");
    Touch<CharacterfallCollide>("Level3.Fall", "Crate");
    // Checkpoint 0 keeps its marker, checkpoint 1 is not revealed and no fall is counted, so
    // neither contact had an effect.
    EXPECT_TRUE(Obj("Level3.CP0.Marker").activeSelf());
    EXPECT_FALSE(CheckPoint(3, 1).activeSelf());
    EXPECT_EQ(controller().FallCount, 0);
    // PlayLevel cleared the lines of the start, so an empty list speaks for the two crate contacts
    // alone.
    EXPECT_TRUE(lines.empty()) << "no sound, no log";
}

TEST_F(LevelObjects, ALevelWithoutCheckPointsIsWonAtItsStart) {
    SceneOptions o;
    // With an empty checkpoint list there is nothing left to collect, so the win has to come from
    // the level start itself; no contact is made in this test.
    o.checkPointsPerLevel = 0;
    PlayLevel(4, o);
    EXPECT_TRUE(GameManager::Instance().win);
}

TEST_F(LevelObjects, InTheTutorialACheckPointCallsTheTutorialDriverInstead) {
    // The tutorial driver sits in level 14 and sets the tutorial flag when it starts.
    auto scene = SceneJson({});
    // The driver is added to the JSON before loading, so it starts together with its level. Both
    // of its lists get one entry that refers to an object the fixture scene already has.
    for (auto& obj : scene["objects"])
        if (obj["name"] == "Level14")
            obj["components"].push_back({{"type", "DemoLevelManager"},
                                         {"fields",
                                          {{"ControllerBtns", {{{"ref", "ActionBtn"}}}},
                                           {"DemoTextAnim", {{{"ref", "Particles"}}}}}}});
    LoadScene(scene);
    // The store is fresh, so the scene picks the tutorial level, and one frame lets the driver
    // start and set the flag. Everything below depends on that flag, hence the ASSERT.
    Frames(1);
    ASSERT_TRUE(GameManager::Instance().DemoLevel);
    // 61 frames of 1/60 s are just over one second, by which time the step's button has to be
    // visible.
    Frames(61);
    ASSERT_TRUE(Active("ActionBtn"));
    Obj("ActionBtn").SetActive(false);  // the step's button, to see ShowDemo bring it back
    Collect(14, 0);
    EXPECT_TRUE(Active("ActionBtn"));
    EXPECT_FALSE(CheckPoint(14, 1).activeSelf()) << "the level's own list does not move on";
    EXPECT_FALSE(Obj("Level14.CP0.Marker").activeSelf());
}

TEST_F(LevelObjects, APlatformCarriesThePlayerInPhysicsStepsAndLetsGoWhenLeft) {
    auto scene = SceneJson({});
    // The collider sits on the child Deck while the animator sits on the parent Platform, so a
    // contact with the deck has to act on the object above it.
    scene["objects"].push_back(
        {{"name", "Platform"},
         {"position", {5, 0, 0}},
         {"components", {{{"type", "Animator"}, {"fields", {{"states", {"Move"}}}}}}},
         {"children",
          {{{"name", "Deck"},
            {"components",
             {{{"type", "AnimationCollider"}, {"fields", {{"Player", {{"ref", "Character"}}}}}}}}}}}});
    // Marks the tutorial as played, so that the scene starts a regular level instead of level 14.
    store().SetInt("DemoPlayed", 1);
    LoadScene(scene);
    Frames(1);
    // Drops the lines of the level start, so the comparison at the end can list the contact lines
    // exactly.
    lines.clear();
    auto& deck = *Obj("Deck").GetComponent<AnimationCollider>();
    Character().transform.SetPosition({6.0f, 1.0f, 0.0f});
    // The crate is not the object in the Player field: it must neither attach the character nor
    // add an "In" line to the list checked at the end.
    deck.OnContactEnter(Obj("Crate"));
    EXPECT_EQ(Character().parent(), nullptr);
    deck.OnContactEnter(Character());
    EXPECT_EQ(Character().parent(), &Obj("Platform"));
    EXPECT_EQ(Obj("Platform").GetComponent<rh::Animator>()->updateMode,
              rh::AnimatorUpdateMode::AnimatePhysics);
    rh::Transform& platform = Obj("Platform").transform;
    // Only the platform is moved. The character stands at x = 6, one unit from the platform at x =
    // 5, so a shift of 3 takes it to 8 + 1 = 9.
    platform.SetLocalPosition(platform.localPosition() + glm::vec3(3.0f, 0.0f, 0.0f));
    EXPECT_NEAR(Character().transform.position().x, 9.0f, 1e-4f);
    deck.OnContactExit(Character());
    // Leaving puts the character back at the top of the scene. Its world position must be kept in
    // doing so, or x would fall back to a value relative to the platform.
    EXPECT_EQ(Character().parent(), nullptr);
    EXPECT_NEAR(Character().transform.position().x, 9.0f, 1e-4f) << "left where it stood";
    EXPECT_EQ(lines, (std::vector<std::string>{"I In", "I Out"}));
}

TEST_F(LevelObjects, ATriggerZoneCallsItsBindingsForThePlayerOnlyAndOnceUnlessToldOtherwise) {
    auto scene = SceneJson({});
    // The two zones differ only in their once setting. Both are bound to RespawnCharacter, which
    // counts a fall, so FallCount serves as the number of calls.
    for (bool once : {true, false})
        scene["objects"].push_back({{"name", once ? "Once" : "Every"},
                                    {"components",
                                     {{{"type", "PlayerTrigger"},
                                       {"fields",
                                        {{"once", once},
                                         {"onEnter",
                                          {{{"target", {{"ref", "GameController"}}},
                                            {"component", "GameContoller"},
                                            {"op", "RespawnCharacter"}}}}}}}}}});
    store().SetInt("DemoPlayed", 1);
    LoadScene(scene);
    Frames(1);
    for (const char* zone : {"Once", "Every"}) {
        // The crate goes first, so it is also seen not to use up the single shot of the zone that
        // fires once.
        Touch<PlayerTrigger>(zone, "Crate");
        Touch<PlayerTrigger>(zone);
        Touch<PlayerTrigger>(zone);
    }
    EXPECT_EQ(controller().FallCount, 3) << "one call from the zone that fires once, two from the other";
}

class Arrow : public LevelTest {
protected:
    void SetUpArrow(int demoPlayed) {
        store().SetInt("DemoPlayed", demoPlayed);
        auto scene = SceneJson({});
        // Replaces the whole component list of the arrow object, so wayPointArrow is the only
        // component named there.
        for (auto& obj : scene["objects"])
            if (obj["name"] == "Arrow") obj["components"] = {{{"type", "wayPointArrow"}}};
        LoadScene(scene);
        // The arrow decides in this frame whether it stays visible, so the stored value has to be
        // in place before the scene is loaded.
        Frames(1);
    }
};

TEST_F(Arrow, IsHiddenUntilTheTutorialHasBeenPlayed) {
    SetUpArrow(0);
    EXPECT_FALSE(ActiveSelf("Arrow"));
}

TEST_F(Arrow, FacesTheLastActiveTaggedObjectAndKeepsItsFacingWhenThereIsNone) {
    SetUpArrow(1);
    // Level 0's first marker is the one active "CheckPoints" object; put it due east of the arrow.
    Obj("Arrow").transform.SetPosition({0, 0, 0});
    CheckPoint(0, 0).transform.SetPosition({10, 0, 0});
    // The arrow turns during a frame, so each change of the checkpoints needs one before its
    // direction is read.
    Frames(1);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(Obj("Arrow").transform.forward(), glm::vec3(1, 0, 0), 1e-4f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(Obj("Arrow").transform.up(), glm::vec3(0, 1, 0), 1e-4f)));
    // A second one active: the one found last decides.
    CheckPoint(0, 1).SetActive(true);
    CheckPoint(0, 1).transform.SetPosition({0, 0, -10});
    // The search order is not assumed: the expected direction is taken from whichever object comes
    // last, (1,0,0) for the eastern one or (0,0,-1) for the other. The size check also guards
    // back(), which is undefined on an empty vector.
    const auto tagged = engine().FindAllWithTag("CheckPoints");
    ASSERT_EQ(tagged.size(), 2u);
    Frames(1);
    // The arrow stands at the origin, so the normalized position of the target is already the
    // direction to it.
    const glm::vec3 toLast = glm::normalize(tagged.back()->transform.position());
    EXPECT_TRUE(glm::all(glm::epsilonEqual(Obj("Arrow").transform.forward(), toLast, 1e-4f)));
    // With no tagged object active there is no target, and the arrow must keep its last direction
    // instead of snapping to a default.
    for (auto* o : tagged) o->SetActive(false);
    Frames(1);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(Obj("Arrow").transform.forward(), toLast, 1e-4f)));
}

}  // namespace
}  // namespace gameplay_test
