// The UI's motion: panels open and close with a short grow and fade, a let-go button pops, a new scene
// comes up out of black, and nothing moves once its motion is over.
#include <gtest/gtest.h>

#include "platform/desktop/UiMotion.h"

namespace rh::desktop {
namespace {

UiDraw Box(float x, float y, float w, float h, glm::vec4 color = {0.2f, 0.3f, 0.4f, 1}) {
    UiDraw e;
    e.kind = UiKind::Image;
    e.x = x, e.y = y, e.w = w, e.h = h;
    e.color = color;
    e.image = "panel";
    return e;
}

UiDraw Label(float x, float y, float w, float h) {
    UiDraw e = Box(x, y, w, h, {1, 1, 1, 1});
    e.kind = UiKind::Text;
    e.text = "OK";
    e.fontSize = 30;
    return e;
}

RenderFrame Screen(std::vector<UiDraw> ui, const char* scene = "Menu") {
    RenderFrame f;
    f.screenWidth = 1000;
    f.screenHeight = 600;
    f.scene = scene;
    f.ui = std::move(ui);
    return f;
}

class UiMotionTest : public ::testing::Test {
protected:
    // A frame at time now, after the motion.
    RenderFrame At(double now, std::vector<UiDraw> ui, const char* scene = "Menu") {
        RenderFrame f = Screen(std::move(ui), scene);
        motion.Apply(f, now);
        return f;
    }
    UiMotion motion;
    const UiDraw hud = Box(10, 10, 80, 40);         // small: never a panel
    const UiDraw window = Box(300, 150, 400, 300);  // a panel
    const UiDraw button = Box(400, 350, 200, 60, {1, 0.7f, 0, 1});
    const UiDraw label = Label(400, 350, 200, 60);
};

TEST_F(UiMotionTest, APanelOpensGrowingAndFadingInWithItsContents) {
    At(0.0, {hud});
    At(1.0, {hud});  // the scene's own fade is long over
    RenderFrame f = At(2.0, {hud, window, label});
    ASSERT_EQ(f.ui.size(), 3u);
    EXPECT_EQ(f.ui[0].w, hud.w);  // the rest of the screen is left as it was
    EXPECT_LT(f.ui[1].w, window.w);
    EXPECT_NEAR(f.ui[1].x + f.ui[1].w / 2, window.x + window.w / 2, 1e-3f);  // grows about its centre
    EXPECT_LT(f.ui[1].color.a, 0.2f);
    EXPECT_LT(f.ui[2].fontSize, label.fontSize);  // its label with it

    f = At(2.0 + UiMotion::kOpenSeconds / 2, {hud, window, label});
    EXPECT_GT(f.ui[1].color.a, 0.5f);
    EXPECT_LT(f.ui[1].color.a, 1.0f);
    f = At(2.0 + UiMotion::kOpenSeconds, {hud, window, label});
    EXPECT_EQ(f.ui[1].w, window.w);
    EXPECT_EQ(f.ui[1].color.a, 1.0f);
    EXPECT_EQ(f.ui[2].fontSize, label.fontSize);
}

TEST_F(UiMotionTest, AClosedPanelShrinksAwayOverTheScreenThenIsGone) {
    At(0.0, {hud});
    At(1.0, {hud, window, label});
    At(2.0, {hud, window, label});
    RenderFrame f = At(3.0, {hud});
    ASSERT_EQ(f.ui.size(), 3u);  // the panel and its label, drawn over the rest for a moment
    EXPECT_NEAR(f.ui[1].w, window.w, 1e-3f);
    f = At(3.0 + UiMotion::kCloseSeconds / 2, {hud});
    ASSERT_EQ(f.ui.size(), 3u);
    EXPECT_LT(f.ui[1].w, window.w);
    EXPECT_LT(f.ui[1].color.a, 0.5f);
    f = At(3.0 + UiMotion::kCloseSeconds, {hud});
    EXPECT_EQ(f.ui.size(), 1u);
}

TEST_F(UiMotionTest, AButtonLetGoPopsAndSettles) {
    At(0.0, {button, label});
    At(1.0, {button, label});
    UiDraw held = button;
    held.pressed = true;
    RenderFrame f = At(2.0, {held, label});
    EXPECT_EQ(f.ui[0].w, button.w);  // held, it is drawn as the game lays it out
    f = At(2.0 + UiMotion::kPopSeconds / 2, {button, label});
    EXPECT_EQ(f.ui[0].w, button.w);  // the release frame starts the pop
    f = At(2.0 + UiMotion::kPopSeconds, {button, label});
    EXPECT_GT(f.ui[0].w, button.w * 1.05f);
    EXPECT_GT(f.ui[1].fontSize, label.fontSize);
    f = At(2.0 + UiMotion::kPopSeconds * 2.1, {button, label});
    EXPECT_EQ(f.ui[0].w, button.w);

    // A disabled button that stops being held does not pop.
    At(3.0, {held, label});
    UiDraw off = button;
    off.disabled = true;
    At(3.1, {off, label});
    f = At(3.2, {off, label});
    EXPECT_EQ(f.ui[0].w, button.w);
}

TEST_F(UiMotionTest, ANewSceneComesUpOutOfBlackAndItsPanelsAreSimplyThere) {
    At(0.0, {hud}, "Menu");
    RenderFrame f = At(5.0, {hud, window}, "Levels");
    ASSERT_EQ(f.ui.size(), 3u);
    EXPECT_EQ(f.ui.back().kind, UiKind::Rect);
    EXPECT_EQ(f.ui.back().color, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(f.ui[1].w, window.w);  // no opening motion under the fade
    f = At(5.0 + UiMotion::kSceneFadeSeconds / 2, {hud, window}, "Levels");
    EXPECT_NEAR(f.ui.back().color.a, 0.5f, 0.05f);
    f = At(5.0 + UiMotion::kSceneFadeSeconds, {hud, window}, "Levels");
    EXPECT_EQ(f.ui.size(), 2u);
}

}  // namespace
}  // namespace rh::desktop
