// Elements with a safe area keep clear of the named keep-out areas: a corner button moves out from under a
// corner area, a panel too tall for the band between a top and a bottom area shrinks about its pivot with
// its children and fonts, a slide still moves it from its fitted place, and an element beside an area or
// with no area in use stays where the scene put it.
#include "platform/engine/GameObject.h"
#include "platform/engine/RenderFrame.h"
#include "platform/engine/Ui.h"
#include "tests/engine/EngineFixture.h"

namespace rh::test {
namespace {

class SafeAreaTest : public EngineTest {
protected:
    void SetUp() override {
        // A 1280x720 canvas at one unit per pixel; a 320x50 area top left and a 300x250 one bottom centre.
        WriteScene("Safe", R"({"objects": [
          {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720]}}], "children": [
            {"name": "Pause", "components": [
              {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [80, -60],
                                                    "sizeDelta": [100, 100]}},
              {"type": "SafeArea", "fields": {"avoid": ["top-left", "bottom"], "margin": 10}},
              {"type": "Image"}]},
            {"name": "Beside", "components": [
              {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-80, -60],
                                                    "sizeDelta": [100, 100]}},
              {"type": "SafeArea", "fields": {"avoid": ["top-left", "bottom"], "margin": 10}},
              {"type": "Image"}]},
            {"name": "Panel", "components": [
              {"type": "RectTransform", "fields": {"sizeDelta": [600, 600]}},
              {"type": "SafeArea", "fields": {"avoid": ["top-left", "bottom"], "margin": 10}},
              {"type": "Image"}], "children": [
              {"name": "Row", "components": [
                {"type": "RectTransform", "fields": {"anchoredPosition": [0, -200], "sizeDelta": [300, 100]}},
                {"type": "Text", "fields": {"text": "OK", "fontSize": 40}}]}]}
          ]}
        ]})");
        ASSERT_TRUE(engine().LoadSceneNow("Safe"));
        Frames(1);
        engine().ui().SetKeepOut("top-left", [](int, int) {
            return std::optional<UiRect>(UiRect{0, 0, 320, 50});
        });
        engine().ui().SetKeepOut("bottom", [](int w, int h) {
            return std::optional<UiRect>(UiRect{(w - 300) / 2.0f, h - 250.0f, 300, 250});
        });
    }
    UiRect Rect(const char* name) { return engine().Find(name)->GetComponent<RectTransform>()->ScreenRect(); }
};

TEST_F(SafeAreaTest, ACornerButtonMovesOutFromUnderTheArea) {
    const UiRect r = Rect("Pause");
    EXPECT_FLOAT_EQ(r.y, 60);  // below the area and its margin, and no smaller
    EXPECT_FLOAT_EQ(r.x, 30);
    EXPECT_FLOAT_EQ(r.w, 100);
    // With the area gone (no banner manager), the scene's own place.
    engine().ui().SetKeepOut("top-left", {});
    EXPECT_FLOAT_EQ(Rect("Pause").y, 10);
}

TEST_F(SafeAreaTest, AnElementBesideTheAreasStaysWhereItIs) {
    const UiRect r = Rect("Beside");
    EXPECT_FLOAT_EQ(r.x, 1280 - 130);
    EXPECT_FLOAT_EQ(r.y, 10);
}

TEST_F(SafeAreaTest, ATallPanelShrinksIntoTheBandWithItsChildrenAndFonts) {
    // The band above the bottom area: 0 .. 720-250-10 = 460 pixels, the panel is 600 high.
    const UiRect panel = Rect("Panel");
    EXPECT_NEAR(panel.h, 460, 1e-3);
    EXPECT_NEAR(panel.w, 460, 1e-3);
    EXPECT_NEAR(panel.y, 0, 1e-3);
    EXPECT_NEAR(panel.y + panel.h, 460, 1e-3);
    const float f = 460.0f / 600.0f;
    const UiRect row = Rect("Row");
    EXPECT_NEAR(row.w, 300 * f, 1e-3);
    EXPECT_NEAR(row.Center().y, panel.Center().y + 200 * f, 1e-3);
    RenderFrame frame;
    engine().ui().Collect(frame);
    bool found = false;
    for (const UiDraw& d : frame.ui)
        if (d.kind == UiKind::Text && d.text == "OK") {
            found = true;
            EXPECT_NEAR(d.fontSize, 40 * f, 1e-3);
        }
    EXPECT_TRUE(found);
    // Every size keeps it in the band: a small and a wide screen.
    for (auto [w, h] : {std::pair{800, 480}, std::pair{2520, 1080}}) {
        engine().ui().SetScreenSize(w, h);
        const UiRect p = Rect("Panel");
        EXPECT_LE(p.y + p.h, h - 250 - 10 * h / 720.0f + 1e-3) << w << "x" << h;
        EXPECT_GE(p.y, -1e-3) << w << "x" << h;
    }
}

TEST_F(SafeAreaTest, ASlideMovesThePanelFromItsFittedPlace) {
    const UiRect rest = Rect("Panel");
    engine().Find("Panel")->GetComponent<RectTransform>()->anchoredPosition.y -= 720;  // one screen below
    const UiRect sliding = Rect("Panel");
    EXPECT_NEAR(sliding.y, rest.y + 720, 1e-3);
    EXPECT_NEAR(sliding.h, rest.h, 1e-3);
}

}  // namespace
}  // namespace rh::test
