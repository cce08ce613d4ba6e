// The validator: a correct level passes; each rule broken on its own is reported with the file, the place
// and what is wrong; the level set and the scene are checked against each other.
#include <gtest/gtest.h>

#include <algorithm>

#include "levels/LevelGeometry.h"
#include "levels/LevelValidator.h"
#include "tests/levels/SampleLevel.h"

namespace {

using levels_test::SampleLevel;
using nlohmann::json;

// Runs levels through three checks: ValidateLevel for one level, ValidateLevelSet for all of them
// together and ValidateScene for the scene that places them. Single levels start as the sample
// level, are changed as JSON and go through the parser first; a parse error is returned as the
// only problem, so a row that breaks the file format shows up as a mismatch. Labelled and FullSet
// build a correct set of fifteen levels, whose plans the later tests change directly, after
// parsing. Expected texts are whole lines, so the validator's wording is part of what is tested.
std::vector<std::string> Problems(const json& level) {
    const levels::LoadedLevel l = levels::ParseLevel(level.dump(), "sample.json", "sample");
    if (!l.ok) return {l.error};
    return levels::ValidateLevel(l.plan, "sample.json");
}

// Ends every problem with a line break, so no problems gives "" and one comparison checks the
// wording, the number and the order of the lines.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
}

TEST(Validator, TheSampleLevelKeepsEveryRule) { EXPECT_EQ(Joined(Problems(SampleLevel())), ""); }

struct Broken {
    const char* rule;
    std::function<void(json&)> change;
    const char* problem;  // the whole line the validator writes
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const Broken& c, std::ostream* os) { *os << c.rule; }

class ValidatorRules : public ::testing::TestWithParam<Broken> {};

// Looks for the wanted line among all that are reported, since one change can break further rules.
// The whole list is printed when it is not there.
TEST_P(ValidatorRules, AreReportedWithTheirPlace) {
    json level = SampleLevel();
    GetParam().change(level);
    const auto problems = Problems(level);
    EXPECT_NE(std::find(problems.begin(), problems.end(), GetParam().problem), problems.end())
        << "wanted: " << GetParam().problem << "\ngot:\n"
        << Joined(problems);
}

// The sample's first ground block covers x -3 to 3, z 0 to 20 and y -1 to 0. A fall zone only 6
// wide therefore misses a fall at x -3.8, and one centred at y -2.5 with height 2 reaches up to
// -1.5, just below the block. The trolley's gap starts at z 82, so moving its end to 96 makes it
// 14 long. As above, the rule texts must stay unique as test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidatorRules,
    ::testing::Values(
        Broken{"too few checkpoints",
               [](json& l) {
                   // Erasing index 1 twice removes the second and third checkpoints, because the
                   // rest move down after the first erase. Those at z 8 and z 112 remain.
                   l["checkpoints"].erase(1);
                   l["checkpoints"].erase(1);
               },
               "sample.json: checkpoints: a level has 3 to 8 checkpoints, this one 2"},
        Broken{"start in the air",
               [](json& l) {
                   // The first ground block ends at z 20 and the second begins at 22, so z 21 is
                   // over the gap.
                   l["start"]["at"] = {0, 0, 21};
               },
               "sample.json: start.at: the start [0, 0, 21] does not stand on solid ground"},
        Broken{"checkpoint off the route",
               [](json& l) {
                   // The route keeps to x 0 and the ground ends at x 3, so x 5 is well to the side
                   // of both.
                   l["checkpoints"][2]["at"] = {5, 0, 60};
               },
               "sample.json: checkpoints[2]: the route does not pass through this checkpoint after "
               "checkpoints[1]"},
        Broken{"checkpoints out of route order",
               [](json& l) { std::swap(l["checkpoints"][1], l["checkpoints"][2]); },
               "sample.json: checkpoints[2]: the route does not pass through this checkpoint after "
               "checkpoints[1]"},
        Broken{"no fall zone under a gap",
               [](json& l) {
                   // The zone now covers z 50 to 130. That still lies under the trolley's gap but
                   // no longer under the first jump, between z 20 and 22.
                   l["fallZones"][0] = {{"at", {0, -12, 90}}, {"size", {40, 2, 80}}};
               },
               "sample.json: route[2]: the route crosses a gap at [0, 0, 20.25] with no fall zone under it"},
        Broken{"no fall zone under the trolley's gap",
               [](json& l) {
                   // The opposite case: the zone covers z -10 to 70, so the jump is covered and
                   // the trolley's gap from z 82 to 89 is not.
                   l["fallZones"][0] = {{"at", {0, -12, 30}}, {"size", {40, 2, 80}}};
               },
               "sample.json: trolley.gaps: the track's gap at [0, -0.6, 82] has no fall zone under it"},
        Broken{"no fall zone beside the ground", [](json& l) { l["fallZones"][0]["size"][0] = 6; },
               "sample.json: ground[0]: falling off its edge at [-3.8, 0, -0.8] lands in no fall zone"},
        Broken{"fall zone right under the feet", [](json& l) { l["fallZones"][0]["at"][1] = -2.5; },
               "sample.json: fallZones[0]: reaches up to -1.5, too close under ground[0]"},
        Broken{"pickup before any hard part",
               [](json& l) {
                   // Z 12 is passed before the first jump, which is made at z 19.5.
                   l["pickups"][0]["at"] = {0, 1, 12};
               },
               "sample.json: pickups[0]: a pickup comes after a hard part of the route; this one comes "
               "before any"},
        Broken{"pickup off the route",
               [](json& l) {
                   // Still above the ground and after the first jump, so only the distance of 2.5
                   // from the route is wrong.
                   l["pickups"][0]["at"] = {2.5, 1, 33};
               },
               "sample.json: pickups[0]: the route does not pass the pickup"},
        Broken{"route point in the air",
               [](json& l) {
                   // Lands the point in the gap between z 20 and 22.
                   l["route"][2]["go"] = {0, 0, 21};
               },
               "sample.json: route[2]: the point [0, 0, 21] is not on the ground"},
        Broken{"platform never comes",
               [](json& l) {
                   // The Ferry turns back at z 43.9, which is 0.6 short of 44.5, while the step
                   // asks for 0.05.
                   l["route"][6]["near"] = {0, -0.25, 44.5};
               },
               "sample.json: route[6]: the platform comes no nearer than 0.6 to [0, -0.25, 44.5]"},
        Broken{"unknown platform", [](json& l) { l["route"][5]["board"] = "Raft"; },
               "sample.json: route[5]: no platform \"Raft\""},
        Broken{"gap too long to hop", [](json& l) { l["trolley"]["track"][3][2] = 96; },
               "sample.json: trolley.gaps[0]: the gap is 14 long; at 8 per second a hop clears 12"},
        Broken{"gap before the hop can start",
               [](json& l) {
                   // The track starts at z 67.75, so a gap from z 70 begins 2.25 along it.
                   // Waypoint 1 moves too, to keep the waypoints in order, and waypoint 3 keeps
                   // the gap at 8, within the 12 that a hop clears.
                   l["trolley"]["track"][1][2] = 69;
                   l["trolley"]["track"][2][2] = 70;
                   l["trolley"]["track"][3][2] = 78;
               },
               "sample.json: trolley.gaps[0]: the gap starts 2.25 along the track; the hop before it needs "
               "it from 3.6"},
        Broken{
            "trolley sunk below the ground",
            [](json& l) {
                // The trolley's top is 0.6 above its track: at -0.6 it is level with the ground at
                // 0, at -1.0 it is at -0.4. All waypoints move together, so the track itself stays
                // flat.
                for (auto& p : l["trolley"]["track"]) p[1] = -1.0;
            },
            "sample.json: trolley.track[0]: the trolley's top (-0.4) is not level with the ground behind it"},
        Broken{"jump in the level without lives",
               [](json& l) {
                   // The sample's pickup is a problem of its own in a no-lives level, as the next
                   // row shows, so it is taken out here to leave the jump at route[1].
                   l["kind"] = "no-lives";
                   l.erase("pickups");
               },
               "sample.json: route[1]: a no-lives level is played without the action and sprint buttons"},
        Broken{"pickup in the level without lives", [](json& l) { l["kind"] = "no-lives"; },
               "sample.json: pickups: a level without lives has no use for health pickups"},
        Broken{"ridden level without a trolley",
               [](json& l) {
                   // The route keeps its jump and ride steps, so other lines may be reported
                   // beside the wanted one.
                   l["kind"] = "ride-only";
                   l.erase("trolley");
               },
               "sample.json: kind: a level played without the action and sprint buttons needs a trolley to "
               "carry the player"},
        Broken{"no route", [](json& l) { l["route"] = json::array(); },
               "sample.json: route: a level needs a route"}),
    [](const auto& info) { return levels_test::CaseName(info.param.rule); });

// The camera is taught before the stick here, while both buttons keep their right places. The kind
// has to be "tutorial", because the parser refuses tutorial steps in other levels.
TEST(Validator, TheTutorialTeachesItsControlsInOrder) {
    json level = SampleLevel();
    level["kind"] = "tutorial";
    level["tutorial"] = {{{"teach", "camera"}, {"hint", "Look"}},
                         {{"teach", "stick"}, {"hint", "Run"}},
                         {{"teach", "button"}, {"button", "ActionBtn"}, {"hint", "HintJump"}},
                         {{"teach", "button"}, {"button", "SprintBtn"}, {"hint", "HintSprint"}}};
    const auto problems = Problems(level);
    EXPECT_NE(std::find(problems.begin(), problems.end(),
                        "sample.json: tutorial: the tutorial teaches the stick, the camera, ActionBtn and "
                        "SprintBtn, in that order"),
              problems.end())
        << Joined(problems);
}

// Which steps of a route a fall test can leave it at.
TEST(Validator, FallPointsAreTheGapsNotTheSteps) {
    // The new block is 1.6 high around y 0 and covers z 20 to 38: it touches the first block and
    // its top is at 0.8. The jump now climbs a step and crosses no gap, and the two route points
    // on the block are raised to 0.8 with it.
    json level = SampleLevel();
    // A jump up onto a higher block is no gap: the player who does not jump walks into its side.
    level["ground"][1] = {{"at", {0, 0, 29}}, {"size", {6, 1.6, 18}}};
    level["route"][2]["go"] = {0, 0.8, 24};
    level["route"][3]["go"] = {0, 0.8, 37.6};
    // Goes in before the wait for the Ferry and becomes step 4, moving later steps on by one.
    // Writing json{...} makes it one object to insert.
    level["route"].insert(level["route"].begin() + 4, json{{"fallHere", {1, 0, 0}}});
    const levels::LoadedLevel l = levels::ParseLevel(level.dump(), "sample.json", "sample");
    ASSERT_TRUE(l.ok) << l.error;
    const auto points = levels::FallPoints(l.plan);
    // Only the fallHere step and the trolley's gap count. Neither the jump at step 1 nor boarding
    // the Ferry is a fall point.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].kind, levels::FallPoint::Edge);
    EXPECT_EQ(points[0].step, 4);
    EXPECT_EQ(points[1].kind, levels::FallPoint::TrackGap);
    EXPECT_EQ(points[1].gap, 0);
}

// Builds one member of a level set from the sample, named after its index. The index also becomes
// the red part of the sky colour, padded to two digits (4 gives "#048080", 12 gives "#128080"), so
// the levels differ in colour as well as in title. Indexes above 99 would make the colour too
// long.
levels::LabelledLevel Labelled(int index, const char* kind, const std::string& title) {
    json level = SampleLevel();
    level["index"] = index;
    level["kind"] = kind;
    level["title"] = title;
    level["look"]["skyTint"] = "#" + std::string(index < 10 ? "0" : "") + std::to_string(index) + "8080";
    const levels::LoadedLevel l = levels::ParseLevel(level.dump(), "level" + std::to_string(index) + ".json",
                                                     "level" + std::to_string(index));
    return {l.plan, "level" + std::to_string(index) + ".json"};
}

// Puts each level at the position of its index, so tests can write set[9] for level 9. Level 9
// still has its jump and pickup, which ValidateLevel would report; the set passes because
// ValidateLevelSet does not repeat the rules for single levels.
std::vector<levels::LabelledLevel> FullSet() {
    std::vector<levels::LabelledLevel> set;
    for (int i = 0; i <= 14; ++i) {
        const char* kind = i == 14 ? "tutorial" : i == 9 ? "no-lives" : i == 6 ? "ride-only" : "regular";
        set.push_back(Labelled(i, kind, "Level " + std::to_string(i)));
    }
    return set;
}

TEST(Validator, TheSetHasEachIndexOnceWithItsKind) {
    EXPECT_EQ(Joined(levels::ValidateLevelSet(FullSet())), "");

    auto set = FullSet();
    set[9] = Labelled(9, "regular", "Level 9");
    // Puts a second level with index 3 where level 4 was, which gives two problems: index 3 is
    // used twice and index 4 is missing. Both levels carry the label level3.json, hence "used by
    // level3.json too".
    set[4] = Labelled(3, "regular", "Level 4");
    // Index 3 also brought level 3's sky colour with it. Changing the green keeps the two apart,
    // and the expected lines say nothing of colours.
    set[4].plan.look.skyTint.g = 0.1f;
    set[12].plan.title = "Level 11";
    EXPECT_EQ(Joined(levels::ValidateLevelSet(set)),
              "level3.json: index: index 3 is used by level3.json too\n"
              "level12.json: title: the name is used by level11.json too\n"
              "levels: no level file has index 4\n"
              "level9.json: kind: level 9 is played as a no-lives level, not regular\n");
}

TEST(Validator, TheRegularLevelsRiseInDifficulty) {
    auto set = FullSet();
    // All levels come from the same sample and equal ones pass, so one jump fewer is enough to
    // make level 5 easier than level 4.
    set[5].plan.route.erase(set[5].plan.route.begin() + 1);  // no jump: an easier level after level 4
    set[9].plan.route.erase(set[9].plan.route.begin() + 1);  // the careful level is not compared
    const auto problems = levels::ValidateLevelSet(set);
    // Exactly one problem also proves that the same change to level 9 is not reported. It must
    // stop the test, as the next lines read problems[0].
    ASSERT_EQ(problems.size(), 1u) << Joined(problems);
    // The ratings themselves are left out of the comparison, so the formula can change without
    // breaking the test.
    EXPECT_EQ(problems[0].rfind("level5.json: difficulty: rated ", 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find(", easier than level4.json ("), std::string::npos) << problems[0];
}

TEST(Validator, TheSceneTellsTheTutorialWhichStepEachButtonTeaches) {
    auto set = FullSet();
    // A step's number is its position from 0: ActionBtn is step 2 and SprintBtn step 3. Each
    // button's click must pass that number.
    set[14].plan.tutorial = {{"stick", "", "Run", ""},
                             {"camera", "", "Look", ""},
                             {"button", "ActionBtn", "HintJump", ""},
                             {"button", "SprintBtn", "HintSprint", ""}};
    json scene{{"objects", json::array()}};
    // Levels 0 to 14 become objects[0] to objects[14], which fixes the places named in the
    // messages below.
    for (const auto& l : set) scene["objects"].push_back({{"expand", "level"}, {"file", l.plan.file}});
    // Builds a button whose click calls ShowNextBtn with the given step. The doubled braces
    // matter: they make "components" and "onClick" lists with one object each.
    auto button = [](const char* name, int step) {
        return json{{"name", name},
                    {"components",
                     {{{"type", "Button"},
                       {"fields",
                        {{"onClick",
                          {{{"target", {{"ref", "TutorialDriver"}}},
                            {"component", "DemoLevelManager"},
                            {"op", "ShowNextBtn"},
                            {"arg", step}}}}}}}}}};
    };
    // Becomes objects[15]. ActionBtn has its right step, SprintBtn passes 1 instead of 3, and both
    // are found although they are children of another object.
    scene["objects"].push_back(
        {{"name", "GamePlayUI"}, {"children", {button("ActionBtn", 2), button("SprintBtn", 1)}}});
    EXPECT_EQ(Joined(levels::ValidateScene(scene.dump(), "GamePlay.json", set)),
              "GamePlay.json: SprintBtn: the tutorial teaches it at step 3, so its click must call "
              "DemoLevelManager.ShowNextBtn 3\n");

    // These become objects[16] and objects[17]: a level that is already placed and one that is not
    // in the set. SprintBtn stays as it was, so its line is expected again, after those about the
    // objects.
    scene["objects"].push_back({{"expand", "level"}, {"file", "level3"}});
    scene["objects"].push_back({{"expand", "level"}, {"file", "level99"}});
    EXPECT_EQ(Joined(levels::ValidateScene(scene.dump(), "GamePlay.json", set)),
              "GamePlay.json: objects[16]: the level \"level3\" is placed twice\n"
              "GamePlay.json: objects[17]: no level file \"level99\"\n"
              "GamePlay.json: SprintBtn: the tutorial teaches it at step 3, so its click must call "
              "DemoLevelManager.ShowNextBtn 3\n");
}

}  // namespace
