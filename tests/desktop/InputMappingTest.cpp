/*
 * Checks the default translation from SDL's names for keys, pad buttons and triggers to the game's
 * own key names, and the scaling of a raw stick axis to -1..1. Each name table runs row by row
 * through one lookup, and a name without a use in the game must give an empty string. The tests
 * share no state.
 */
#include <gtest/gtest.h>

#include "platform/desktop/InputMapping.h"

namespace rh::desktop {
namespace {

struct Mapping {
    const char* sdl;
    const char* game;
};

TEST(InputMapping, KeyboardShortcutsUseTheGamesKeyNames) {
    const Mapping cases[] = {
        {"W", "w"},
        {"A", "a"},
        {"S", "s"},
        {"D", "d"},
        {"Up", "up"},
        {"Down", "down"},
        {"Left", "left"},
        {"Right", "right"},
        {"Space", "space"},
        {"Left Shift", "shift"},
        {"Right Shift", "shift"},
        {"Escape", "escape"},
        {"P", "p"},
        {"AC Back", "escape"},
        {"Keypad 8", "up"},
        {"Return", "space"},
        {"Q", ""},
        {"F1", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GameKeyForSdlKey(c.sdl), c.game) << c.sdl;
}

TEST(InputMapping, ControllerButtonsActAsTheSameKeys) {
    const Mapping cases[] = {
        {"a", "space"},
        {"b", "escape"},
        {"back", "escape"},
        {"start", "p"},
        {"dpup", "up"},
        {"dpdown", "down"},
        {"dpleft", "left"},
        {"dpright", "right"},
        {"leftshoulder", "shift"},
        {"rightshoulder", "shift"},
        {"guide", ""},
        {"x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GameKeyForControllerButton(c.sdl), c.game) << c.sdl;
    EXPECT_EQ(GameKeyForControllerTrigger("righttrigger"), "shift");
    EXPECT_EQ(GameKeyForControllerTrigger("lefttrigger"), "shift");
    EXPECT_EQ(GameKeyForControllerTrigger("leftx"), "");
}

TEST(InputMapping, StickHasADeadZoneAndReachesFullTravel) {
    EXPECT_EQ(StickAxisValue(0), 0.0f);
    EXPECT_EQ(StickAxisValue(3000), 0.0f);  // a resting stick's drift
    EXPECT_EQ(StickAxisValue(-6000), 0.0f);
    EXPECT_FLOAT_EQ(StickAxisValue(32767), 1.0f);
    // The negative end is one step longer: -32768 / 32767 is about -1.00003, which this check
    // would reject, so the result has to stop at -1.
    EXPECT_FLOAT_EQ(StickAxisValue(-32768), -1.0f);
    // Just past the dead zone starts near zero rather than jumping to 0.2.
    EXPECT_LT(StickAxisValue(6800), 0.05f);
    // A plain 6800 / 32767 would be about 0.21, so with the check above this demands travel
    // measured from the dead zone's edge.
    EXPECT_GT(StickAxisValue(6800), 0.0f);
    EXPECT_NEAR(StickAxisValue(16384), -StickAxisValue(-16384), 1e-4f);
}

}  // namespace
}  // namespace rh::desktop
