// A level tile's stars: gold for the best stars won, faint for the rest, none on a locked tile.
#include <gtest/gtest.h>

#include "platform/engine/Ui.h"
#include "tests/frontend/FrontendFixture.h"

namespace rh::test {
namespace {

class TileStars : public FrontendTest {
protected:
    void SetUp() override {
        WriteScene("Tiles",
                   R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Open", "components": [{"type": "RectTransform"}, {"type": "Button"}], "children": [
            {"name": "OpenStars", "components": [{"type": "RectTransform"}, {"type": "LevelTileStars", "fields": {"level": 2}}],
             "children": [{"name": "O1", "components": [{"type": "Image"}]}, {"name": "O2", "components": [{"type": "Image"}]},
                          {"name": "O3", "components": [{"type": "Image"}]}]}]},
          {"name": "Locked", "components": [{"type": "RectTransform"}, {"type": "Button", "fields": {"interactable": false}}], "children": [
            {"name": "LockedStars", "components": [{"type": "RectTransform"}, {"type": "LevelTileStars", "fields": {"level": 3}}],
             "children": [{"name": "L1", "components": [{"type": "Image"}]}]}]}
        ]}]})");
    }
    bool Gold(const std::string& star) {
        return Get<Image>(star)->color == glm::vec4(1.0f, 0.82f, 0.2f, 1.0f);
    }
};

TEST_F(TileStars, ShowTheBestStarsOfOpenLevelsOnly) {
    store().SetInt("RhStars2", 2);
    store().SetInt("RhStars3", 3);  // a damaged store or an old save: the lock still decides
    ASSERT_TRUE(engine().LoadSceneNow("Tiles"));
    Frames(2);
    EXPECT_TRUE(Gold("O1"));
    EXPECT_TRUE(Gold("O2"));
    EXPECT_FALSE(Gold("O3"));
    EXPECT_GT(Get<Image>("O3")->color.a, 0.0f);  // the unearned star still shows faintly
    EXPECT_EQ(Get<Image>("L1")->color.a, 0.0f);

    // Unlocked during the screen's first frame: the stars follow.
    Get<Button>("Locked")->interactable = true;
    Frames(1);
    EXPECT_TRUE(Gold("L1"));
}

}  // namespace
}  // namespace rh::test
