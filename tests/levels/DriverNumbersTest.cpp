// The scripted driver's numbers: a count it cannot turn into a whole number exactly (nan, inf, beyond
// range) is a script error, never a silent run of some other number of frames.
#include <gtest/gtest.h>

#include "app/Driver.h"
#include "platform/engine/Engine.h"
#include "tests/levels/GameFixture.h"
#include "tests/levels/RefusedLines.h"

namespace levels_test {
namespace {

class DriverNumbers : public GameTest {};

// Each case pairs a script line with the text its refusal is matched against. The values fail at
// different limits: 1e400 is too large even for a double, 1e300 fits a double but no integer count
// and no float, and 3e9 is above 2147483647, the top of a 32-bit int. A nan count in "expect
// count" is answered with the usage text, while -1 and 1e300 get the range message.
TEST_F(DriverNumbers, NumbersOutOfRangeAreErrorsThatSayWhatTheCommandTakes) {
    const RefusedLine cases[] = {
        {"frames 1e300", "frames needs a number from 0 to"},
        {"frames nan", "frames needs a number"},
        {"frames inf", "frames needs a number"},
        {"frames -1", "frames needs a number"},
        {"frames 1e400", "frames needs a number"},
        {"wait -inf", "wait needs a number"},
        {"wait 1e20", "wait needs a number from 0 to 86400"},
        {"expect count I 1e300 x", "expect count needs a count from 0 to"},
        {"expect count I nan x", "expect count KIND N TEXT"},
        {"expect count I -1 x", "expect count needs a count"},
        {"store set Coins 3e9", "store set needs a whole number"},
        {"store setf Volume 1e300", "store setf needs a float's number"},
        {"expect store Coins -1e10", "expect store needs a whole number"},
        {"timescale nan", "timescale needs a number"},
        {"timescale 1e30", "timescale needs a number from 0 to 100"},
    };
    rh::Driver driver(host());
    ExpectRefused(driver, engine(), cases);
}

TEST_F(DriverNumbers, NumbersInRangeStillWork) {
    rh::Driver driver(host());
    const long long before = engine().time().frameCount;
    ASSERT_TRUE(driver.RunLine("frames 3")) << driver.error();
    ASSERT_TRUE(driver.RunLine("wait 0.5")) << driver.error();
    // Three frames plus half a second at 60 frames a second: 3 + 30 = 33.
    EXPECT_EQ(engine().time().frameCount, before + 33);
    // The lowest 32-bit int, so the range check must accept its own end point.
    ASSERT_TRUE(driver.RunLine("store set Coins -2147483648")) << driver.error();
    EXPECT_TRUE(driver.RunLine("expect store Coins -2147483648")) << driver.error();
    // Zero is a valid count, the lower end of the range that refuses -1 above.
    EXPECT_TRUE(driver.RunLine("expect count Z 0 nothing-like-this")) << driver.error();
}

}  // namespace
}  // namespace levels_test
