// The levels as the game builds and runs them: one checkpoint marker shown at a time in every level, the
// tutorial's four taught controls, each level's own look, the ridden level's hidden buttons, and level
// entries that the scene loader refuses with the place they are written at.
#include <gtest/gtest.h>

#include "gameplay/CheckPointCollected.h"
#include "gameplay/DemoLevelManager.h"
#include "gameplay/GameContoller.h"
#include "gameplay/LevelManager.h"
#include "levels/LevelBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/RenderSettings.h"
#include "platform/engine/Ui.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/levels/GameFixture.h"

namespace levels_test {
namespace {

using nlohmann::json;

class EveryLevel : public GameTest, public ::testing::WithParamInterface<int> {};

// The way-point arrow follows the one shown object tagged "CheckPoints": from the start to the last
// checkpoint exactly one is shown, the next to collect, and none once the level is won.
TEST_P(EveryLevel, ShowsOneCheckPointMarkerAtATime) {
    const int level = GetParam();
    Start(level);
    LevelManager* manager = GameContoller::Instance->Levels[level]->GetComponent<LevelManager>();
    ASSERT_NE(manager, nullptr);
    const size_t count = manager->CheckPoints.size();
    for (size_t k = 0; k < count; ++k) {
        const auto shown = engine().FindAllWithTag("CheckPoints");
        ASSERT_EQ(shown.size(), 1u) << "before checkpoint " << k;
        EXPECT_EQ(shown[0]->parent(), manager->CheckPoints[static_cast<int>(k)].get())
            << "before checkpoint " << k;
        EXPECT_EQ(shown[0]->parent()->GetChild(0).name, shown[0]->name);
        manager->CheckPoints[static_cast<int>(k)]->GetComponent<CheckPointCollected>()->OnContactEnter(
            *GameContoller::Instance->Character);
        Frames(1);
    }
    EXPECT_EQ(engine().FindAllWithTag("CheckPoints").size(), 0u);
    EXPECT_EQ(manager->CheckPoints[static_cast<int>(count) - 1]->name, "FinalPoint");
    EXPECT_TRUE(HasLine("I Level Win"));
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(0, 14));

class Levels : public GameTest {};

TEST_F(Levels, TheTutorialTeachesTheStickTheCameraTheJumpAndSprint) {
    Start(14);
    DemoLevelManager* driver = Object("TutorialDriver")->GetComponent<DemoLevelManager>();
    std::vector<std::string> buttons, hints;
    for (auto& b : driver->ControllerBtns) buttons.push_back(b->name);
    for (auto& h : driver->DemoTextAnim) hints.push_back(h->name);
    EXPECT_EQ(buttons, (std::vector<std::string>{"MovementStick", "CameraArea", "ActionBtn", "SprintBtn"}));
    EXPECT_EQ(hints, (std::vector<std::string>{"HintMove", "HintCamera", "HintJump", "HintSprint"}));

    // The camera is not the stick: dragging it while the stick is taught changes nothing.
    Frames(61);
    ASSERT_TRUE(Active("HintMove"));
    engine().input().AddLook({20.0f, 0.0f});
    Frames(1);
    EXPECT_TRUE(Active("HintMove"));
    engine().input().stick = {0.0f, 1.0f};
    Frames(1);
    engine().input().stick = {0.0f, 0.0f};
    EXPECT_FALSE(Active("HintMove"));
    EXPECT_TRUE(HasLine("I DemoCount = 1"));
    Frames(31);
    ASSERT_TRUE(Active("HintCamera"));
    engine().input().AddLook({20.0f, 0.0f});
    Frames(1);
    EXPECT_TRUE(HasLine("I DemoCount = 2"));
}

TEST_F(Levels, EachLevelPutsUpItsOwnSkyAndFog) {
    for (int level : {0, 9, 11}) {
        Start(level);
        const json file = ReadLevel((level < 10 ? "level0" : "level") + std::to_string(level));
        const rh::RenderSettings& rs = engine().renderSettings();
        const std::string tint = file["look"]["skyTint"], fog = file["look"]["fog"];
        EXPECT_NEAR(rs.skybox.GetColor("_Tint").g, std::stoi(tint.substr(3, 2), nullptr, 16) / 255.0f, 1e-4)
            << level;
        EXPECT_NEAR(rs.fogColor.b, std::stoi(fog.substr(5, 2), nullptr, 16) / 255.0f, 1e-4) << level;
    }
}

TEST_F(Levels, TheRiddenLevelIsPlayedWithoutTheActionAndSprintButtons) {
    Start(6);
    EXPECT_FALSE(Active("ActionBtn"));
    EXPECT_FALSE(Active("SprintBtn"));
    EXPECT_TRUE(Active("L6_Trolley"));
    Start(5);
    EXPECT_TRUE(Active("ActionBtn"));
    EXPECT_TRUE(Active("SprintBtn"));
}

TEST_F(Levels, ALevelFileChangedOnDiskIsBuiltAgain) {
    Start(0);
    EXPECT_EQ(Object("L0_Title")->GetComponent<rh::Text>()->text, "First Steps");
    json level = ReadLevel("level00");
    level["title"] = "First Steps Again";
    WriteLevel("level00", level);
    Start(0);
    EXPECT_EQ(Object("L0_Title")->GetComponent<rh::Text>()->text, "First Steps Again");
}

TEST_F(Levels, AnOriginPlacesTheLevelAndItsStartPoint) {
    // The level reaches the scene's player, camera and buttons by name.
    json objects = {{{"expand", "level"}, {"file", "level03"}, {"origin", {10, 20, 30}}}};
    for (const char* name : {"Character", "CameraInGame"}) objects.push_back({{"name", name}});
    WriteScene("Placed", {{"objects", objects}});
    ASSERT_TRUE(engine().LoadSceneNow("Placed"));
    EXPECT_EQ(Object("Level3")->transform.position(), glm::vec3(10, 20, 30));
    EXPECT_EQ(Object("StartPoint3")->transform.position(), glm::vec3(10, 20, 32));
    EXPECT_EQ(Object("L3_Ferry")->parent(), Object("Level3"));
}

struct BadEntry {
    const char* what;
    json entry;
    const char* error;
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const BadEntry& c, std::ostream* os) { *os << c.what; }

class LevelEntries : public GameTest, public ::testing::WithParamInterface<BadEntry> {};

// A scene that names a level wrongly does not load; the error says where, and the game goes on.
TEST_P(LevelEntries, ThatAreWrongFailTheLoadWithThePlace) {
    WriteScene("Broken", {{"objects", {{{"name", "Marker"}}, GetParam().entry}}});
    EXPECT_FALSE(engine().LoadSceneNow("Broken"));
    const std::string want =
        "E " + (content() / "scenes" / "Broken.json").string() + ": objects[1]: " + GetParam().error;
    EXPECT_TRUE(HasLine(want)) << "wanted: " << want << "\nlast: " << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(Object("Marker"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelEntries,
    ::testing::Values(
        BadEntry{"up_out_of_the_folder",
                 {{"expand", "level"}, {"file", "../scenes/GamePlay"}},
                 "level name '../scenes/GamePlay' is not a plain name (letters, digits, '_' and '-')"},
        BadEntry{"absolute_path",
                 {{"expand", "level"}, {"file", "/etc/hostname"}},
                 "level name '/etc/hostname' is not a plain name (letters, digits, '_' and '-')"},
        BadEntry{"no_such_level",
                 {{"expand", "level"}, {"file", "level99"}},
                 "no level file level99.json in the levels folder"},
        BadEntry{"no_file", {{"expand", "level"}}, "a level entry needs \"file\": the level's name"},
        BadEntry{"unknown_key",
                 {{"expand", "level"}, {"file", "level00"}, {"index", 3}},
                 "a level entry has no key \"index\" (it takes \"file\" and \"origin\")"},
        BadEntry{"bad_origin",
                 {{"expand", "level"}, {"file", "level00"}, {"origin", {1, 2}}},
                 "\"origin\" is three numbers [x, y, z]"}),
    [](const auto& info) { return std::string(info.param.what); });

// Decor stands in the cameras' way and nothing else's, in the shape it is drawn in: a tree's trunk and
// crown, a pillar, a rock turned as it stands, and a hoop that is open in its middle.
TEST_F(Levels, DecorStandsInTheCamerasWayAloneShapedAsItIsDrawn) {
    struct Probe {
        int level;
        glm::vec3 from, way;  // level coordinates; `way` is the direction and the reach
        const char* meets;    // the decor object a camera's probe meets first, "" for none
    };
    const Probe probes[] = {
        {0, {-5, 1, 3}, {0, 0, 6}, "L0_Decor0"},          // the first tree's trunk, 0.35 across
        {0, {-5.3f, 1, 3}, {0, 0, 6}, ""},                // beside it
        {0, {-5, 2.6f, 3}, {0, 0, 6}, "L0_Decor1"},       // its crown
        {9, {-3, -7.5f, 8}, {6, 0, 0}, "L9_Decor1"},      // a pillar under the tightrope
        {2, {-6, 1.5f, 14}, {0, 0, -6}, "L2_Decor0"},     // a rock, 3 wide and turned 15 degrees
        {2, {-7.7f, 1.5f, 14}, {0, 0, -6}, "L2_Decor0"},  // beyond its side, within its turned corner
        {2, {-8.1f, 1.5f, 14}, {0, 0, -6}, ""},
        {13, {-3, 3, 8}, {-6, 0, 0}, ""},                    // through a hoop's middle
        {13, {-3, 3 + 1.26f, 8}, {-6, 0, 0}, "L13_Decor0"},  // into its rim
        {13, {-3, 3 - 1.26f, 8}, {-6, 0, 0}, "L13_Decor0"},
    };
    for (const Probe& p : probes) {
        Start(p.level);
        Frames(2);  // the level's colliders are built in the first physics steps
        rh::PhysicsWorld* world = rh::PhysicsWorld::Of(engine());
        ASSERT_NE(world, nullptr);
        const glm::vec3 from = levels::DefaultOrigin(p.level) + p.from;
        const float reach = glm::length(p.way);
        rh::RaycastHit hit;
        std::string met;
        if (world->CameraCast(from, 0.05f, p.way, reach, hit)) {
            met = hit.collider->gameObject().name;
            if (rh::GameObject* up = hit.collider->gameObject().parent();
                up && met.find("_Rim") != std::string::npos)
                met = up->name;  // a piece of a hoop's rim
        }
        EXPECT_EQ(met, p.meets) << "level " << p.level << " from " << p.from.x << ", " << p.from.y << ", "
                                << p.from.z;
        if (!world->SphereCast(from, 0.05f, p.way, reach, hit) ||
            !world->Raycast(from, p.way, reach, hit, true))
            continue;
        EXPECT_EQ(hit.collider->gameObject().name.find("Decor"), std::string::npos)
            << "nothing but a camera sees decor, level " << p.level;
    }
}

TEST_F(Levels, ABrokenLevelFileFailsTheLoadWithItsOwnPlace) {
    json level = ReadLevel("level02");
    level["checkpoints"][1]["at"] = "here";
    WriteLevel("level02", level);
    EXPECT_FALSE(engine().LoadSceneNow("GamePlay"));
    const std::string want = "E " + (content() / "scenes" / "GamePlay.json").string() + ": objects[";
    bool found = false;
    for (const auto& l : lines)
        found =
            found || (l.rfind(want, 0) == 0 &&
                      l.find((content() / "levels" / "level02.json").string() +
                             ": checkpoints[1].at: expected three numbers [x, y, z]") != std::string::npos);
    EXPECT_TRUE(found) << (lines.empty() ? "" : lines.back());
}

}  // namespace
}  // namespace levels_test
