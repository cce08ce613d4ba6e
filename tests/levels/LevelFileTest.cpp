// Reading level files: every mistake is reported with the file and the place in it, and a level name can
// never reach outside the levels folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "levels/LevelPlan.h"
#include "tests/levels/SampleLevel.h"

namespace {

using levels_test::SampleLevel;
using nlohmann::json;

// Feeds level text to ParseLevel and level names to LoadLevel, then checks the ok flag, the exact
// error or the plan that comes back. Each table row edits its own fresh copy of the sample level,
// which is dumped to text and parsed again, so a row exercises the whole way from text to error.
// The remaining tests cover text that is not JSON, numbers too large for a double, the plan read
// from the unchanged sample, and names that are refused before a path is built from them.
struct BadFile {
    const char* what;
    std::function<void(json&)> change;
    const char* error;  // the error after "sample.json: "
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }

class LevelFileErrors : public ::testing::TestWithParam<BadFile> {};

// The whole error is compared, not a part of it, so a changed wording in the parser needs the same
// change in the table. A row should break one thing only, since a single error is expected.
TEST_P(LevelFileErrors, NameTheFileAndThePlace) {
    json level = SampleLevel();
    GetParam().change(level);
    const levels::LoadedLevel l = levels::ParseLevel(level.dump(), "sample.json", "sample");
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error, std::string("sample.json: ") + GetParam().error);
}

// The last argument turns each description into a test name. Googletest needs these names to be
// unique, so two descriptions must still differ once CaseName has replaced their spaces and signs
// with '_'.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelFileErrors,
    ::testing::Values(
        BadFile{"no start", [](json& l) { l.erase("start"); }, "(top): needs \"start\""},
        BadFile{"misspelt key", [](json& l) { l["checkpoints"][1]["facin"] = 90; },
                "checkpoints[1]: unknown key \"facin\""},
        BadFile{"two numbers for a point",
                [](json& l) {
                    // Braces holding plain numbers become a JSON array, here one with two entries
                    // instead of three.
                    l["ground"][2]["at"] = {0, 1};
                },
                "ground[2].at: expected three numbers [x, y, z]"},
        BadFile{"flat block", [](json& l) { l["ground"][0]["size"][1] = 0; },
                "ground[0].size: a size must be positive in every axis"},
        BadFile{"colour", [](json& l) { l["look"]["ground"] = "grey"; },
                "look.ground: expected a colour \"#rrggbb\" or \"#rrggbbaa\""},
        BadFile{"platform keys back in time", [](json& l) { l["platforms"][0]["keys"][2]["t"] = 2; },
                "platforms[0].keys[2].t: key times must rise"},
        BadFile{"platform loop left open", [](json& l) { l["platforms"][0]["keys"][4]["at"][2] = 41; },
                "platforms[0].keys: the last key must return to the first, so the loop closes"},
        BadFile{"gap backwards",
                [](json& l) {
                    // Pairs that start with a string become a JSON object. The end, 2, is a
                    // waypoint the next row's message allows (1 to 3), so only its place before
                    // the start, 3, is wrong.
                    l["trolley"]["gaps"][0] = {{"from", 3}, {"to", 2}};
                },
                "trolley.gaps[0].to: a gap ends at a later waypoint than it starts"},
        BadFile{"gap at the track's end", [](json& l) { l["trolley"]["gaps"][0]["to"] = 4; },
                "trolley.gaps[0].to: expected a whole number from 1 to 3"},
        BadFile{"unknown step",
                [](json& l) {
                    // One pair in double braces makes an object with the single key "teleport",
                    // the shape of a real step with an unknown kind.
                    l["route"][3] = {{"teleport", {0, 0, 40}}};
                },
                "route[3]: a route step is one of go, jump, wait, waitPlatform, board, ride, look, tap, "
                "waitActive, fallHere"},
        BadFile{"tutorial steps outside the tutorial", [](json& l) { l["tutorial"] = json::array(); },
                "tutorial: only the tutorial level teaches steps"},
        BadFile{"platform name", [](json& l) { l["platforms"][0]["id"] = "../x"; },
                "platforms[0].id: expected a name of letters, digits and '_'"},
        BadFile{"number out of range", [](json& l) { l["trolley"]["speed"] = 100; },
                "trolley.speed: expected a number from 1 to 30"},
        BadFile{"fog ends before it starts", [](json& l) { l["look"]["fogStart"] = 300; },
                "look: fogEnd must lie beyond fogStart"}),
    [](const auto& info) { return levels_test::CaseName(info.param.what); });

// The value after "title" is missing. Only the start of the message is compared, so neither the
// byte number nor the text after it is fixed here.
TEST(LevelFile, MalformedJsonSaysWhere) {
    const levels::LoadedLevel l = levels::ParseLevel("{\"index\": 2,\n \"title\": }", "x.json", "x");
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error.rfind("x.json: malformed JSON at byte ", 0), 0u) << l.error;
}

TEST(LevelFile, ANumberBeyondDoubleRangeIsAnErrorThatSaysWhere) {
    struct Case {
        std::string text, error;
    };
    const Case cases[] = {
        {"6e660", "x.json: line 1: number 6e660 is beyond range (at byte 0)"},
        {"{\"index\": 2,\n \"title\": \"a\",\n \"trolley\": {\"speed\": -1e400}}",
         "x.json: line 3: number -1e400 is beyond range (at byte 50)"},
        {"[1, 2, 1.5e309", "x.json: line 1: number 1.5e309 is beyond range (at byte 7)"},
    };
    for (const Case& c : cases) {
        const levels::LoadedLevel l = levels::ParseLevel(c.text, "x.json", "x");
        EXPECT_FALSE(l.ok) << c.text;
        EXPECT_EQ(l.error, c.error);
    }
}

TEST(LevelFile, ReadsWhatItSaysAndFillsTheRest) {
    const levels::LoadedLevel l = levels::ParseLevel(SampleLevel().dump(), "sample.json", "sample");
    ASSERT_TRUE(l.ok) << l.error;
    const levels::LevelPlan& s = l.plan;
    EXPECT_EQ(s.file, "sample");
    EXPECT_EQ(s.index, 2);
    EXPECT_EQ(s.kind, levels::LevelKind::Regular);
    EXPECT_EQ(s.checkpoints.size(), 4u);
    EXPECT_FLOAT_EQ(s.checkpoints[0].width, 5.0f);  // the default trigger width
    EXPECT_FLOAT_EQ(s.look.ground.r, 128.0f / 255.0f);
    // Stops the test here if the count is off, because the lines below index into the route.
    ASSERT_EQ(s.route.size(), 11u);
    EXPECT_EQ(s.route[1].kind, levels::StepKind::Jump);
    EXPECT_EQ(s.route[4].kind, levels::StepKind::WaitPlatform);
    EXPECT_EQ(s.route[4].name, "Ferry");
    // The plan keeps each step's place in the file, in the form that error messages use.
    EXPECT_EQ(s.route[1].place, "route[1]");
    ASSERT_TRUE(s.trolley.present);
    EXPECT_EQ(s.trolley.gaps.size(), 1u);
    // The platform's place between keys is the straight line between them, and it loops.
    const levels::PlatformPlan& p = s.platforms[0];
    // Between the keys at 3 s (z 40.1) and 6 s (z 43.9), 4.5 s is halfway: z 42. The last key is
    // at 12 s, so 12 + 4.5 s gives the same place one loop later.
    EXPECT_FLOAT_EQ(p.PositionAt(4.5f).z, 42.0f);
    EXPECT_FLOAT_EQ(p.PositionAt(12.0f + 4.5f).z, 42.0f);
}

TEST(LevelFile, NamesThatCouldLeaveTheFolderAreRefusedBeforeAnyFileIsOpened) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("rh-levelfile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "levels");
    // A correct level just outside the levels folder: if "../secret" were simply joined to the
    // path, it would load, and the test would notice.
    std::ofstream(dir / "secret.json") << SampleLevel().dump();
    for (const std::string name : {"../secret", "/etc/passwd", "", "a/b", "level..", "name with space"}) {
        const levels::LoadedLevel l = levels::LoadLevel(dir / "levels", name);
        EXPECT_FALSE(l.ok) << name;
        // Checking the reason matters, because a name whose file does not exist would fail to load
        // as well.
        EXPECT_NE(l.error.find("is not a plain name"), std::string::npos) << name << ": " << l.error;
    }
    // A plain name without a file behind it gives a failed load too, not an exception.
    EXPECT_FALSE(levels::LoadLevel(dir / "levels", "absent").ok);
    std::filesystem::remove_all(dir);
}

}  // namespace
