// The scripted driver's command tables: a wrong number of words is answered with the command's usage,
// an unknown word with the words there are, key names as the README writes them, and a script that goes
// on after the game quit fails instead of passing lines it never checked.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Driver.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "tests/levels/GameFixture.h"
#include "tests/levels/RefusedLines.h"

namespace levels_test {
namespace {

class DriverCommands : public GameTest {};

TEST_F(DriverCommands, AWrongNumberOfWordsIsAnsweredWithTheUsageAndRunsNothing) {
    const RefusedLine cases[] = {
        {"frames", "usage: frames N"},
        {"frames 1 2", "usage: frames N"},
        {"load", "usage: load SCENE"},
        {"press", "usage: press OP [ARG]"},
        {"key down", "usage: key down|up NAME"},
        {"key sideways Escape", "usage: key down|up NAME"},
        {"touch down 3", "usage: touch down|move|up X Y"},
        {"store set Coins", "usage: store set|setf KEY VALUE"},
        {"mark now", "usage: mark"},
        {"expect", "usage: expect WHAT ..."},
        {"expect scene", "usage: expect scene NAME"},
        {"expect store Coins", "usage: expect store KEY V"},
        {"expect count I 3", "usage: expect count KIND N TEXT"},
        {"expect noerrors please", "usage: expect noerrors"},
        {"expect line II text", "usage: expect line KIND TEXT"},
        {"jump", "unknown command 'jump' (frames, wait, load"},
        {"expect weather sunny", "unknown expectation 'weather' (scene, active"},
    };
    rh::Driver driver(host());
    ExpectRefused(driver, engine(), cases);
}

TEST_F(DriverCommands, KeyNamesAreTheGamesWhateverTheirCase) {
    rh::Driver driver(host());
    ASSERT_TRUE(driver.RunLine("key down Escape")) << driver.error();
    EXPECT_TRUE(engine().input().GetKey("escape"));
    ASSERT_TRUE(driver.RunLine("key up ESCAPE")) << driver.error();
    EXPECT_FALSE(engine().input().GetKey("escape"));
}

TEST_F(DriverCommands, LinesAfterTheGameQuitFailTheScript) {
    rh::Driver driver(host());
    std::istringstream script("frames 2\napp quit\n# only a comment\n\nexpect scene Nowhere\n");
    EXPECT_FALSE(driver.Run(script, "late.script"));
    EXPECT_NE(driver.error().find("late.script:5: the game quit at line 2, so this line never ran"),
              std::string::npos)
        << driver.error();
}

TEST_F(DriverCommands, AQuitFollowedOnlyByCommentsEndsTheScriptWell) {
    rh::Driver driver(host());
    std::istringstream script("frames 1\napp quit\n# nothing more to check\n\n");
    EXPECT_TRUE(driver.Run(script, "quiet.script")) << driver.error();
}

}  // namespace
}  // namespace levels_test
