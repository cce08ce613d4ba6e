/*
 * Runs a table of picture names through GlyphForImage and checks which glyph each name, by the
 * words in it, is drawn as.
 */
#include <gtest/gtest.h>

#include "platform/desktop/UiGlyph.h"

namespace rh::desktop {
namespace {

// Several names hold more than one hint, so the order of matching matters: "BtnReplay" contains
// "play" yet must give Replay, "life_dead" must not stop at the plain heart, and "PanelBackground"
// must not become Back. A name without a hint, such as "Loading", falls to Panel.
TEST(UiGlyph, PictureNamesHintTheirShape) {
    const struct {
        const char* name;
        UiGlyph glyph;
    } cases[] = {
        {"Heart", UiGlyph::Heart},
        {"life_icon_2", UiGlyph::Heart},
        // A life lost is told by its shape, not by a colour.
        {"HeartEmpty", UiGlyph::HeartOutline},
        {"life_dead", UiGlyph::HeartOutline},
        {"life_alive", UiGlyph::Heart},
        {"StarFull", UiGlyph::Star},
        {"btn_pause", UiGlyph::Pause},
        {"PlayButton", UiGlyph::Play},
        {"BtnReplay", UiGlyph::Replay},
        {"RestartIcon", UiGlyph::Replay},
        {"BackArrow", UiGlyph::Back},
        {"CloseBtn", UiGlyph::Close},
        {"Coin", UiGlyph::Coin},
        {"SettingsGear", UiGlyph::Gear},
        {"MusicOn", UiGlyph::Note},
        {"BtnHome", UiGlyph::Home},
        {"LevelLock", UiGlyph::Lock},
        {"JoystickBG", UiGlyph::Ring},
        {"StickBase", UiGlyph::Ring},
        {"StickKnob", UiGlyph::Circle},
        {"PanelBackground", UiGlyph::Panel},
        {"Loading", UiGlyph::Panel},
        {"", UiGlyph::Panel},
        {"ButtonTick", UiGlyph::Check},
    };
    // EXPECT carries on after a mismatch, so one run reports every wrong name.
    for (const auto& c : cases) EXPECT_EQ(GlyphForImage(c.name), c.glyph) << c.name;
}

}  // namespace
}  // namespace rh::desktop
