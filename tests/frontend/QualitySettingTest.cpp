// The settings panel's quality buttons: a press stores the level, the chosen button is lit, and a level
// that does not exist changes nothing.
#include <gtest/gtest.h>

#include "frontend/QualitySetting.h"
#include "platform/engine/Ui.h"
#include "tests/frontend/FrontendFixture.h"

namespace rh::test {
namespace {

class Quality : public FrontendTest {
protected:
    void SetUp() override {
        WriteScene("Settings",
                   R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Row", "components": [{"type": "RectTransform"}, {"type": "QualitySetting",
            "fields": {"buttons": [{"ref": "Low"}, {"ref": "Medium"}, {"ref": "High"}]}}]},
          {"name": "Low", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
          {"name": "Medium", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
          {"name": "High", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]})");
        ASSERT_TRUE(engine().LoadSceneNow("Settings"));
        Frames(1);
    }
    std::string Lit() {
        std::string lit;
        for (const char* b : {"Low", "Medium", "High"})
            if (Get<Image>(b)->color.b < 0.3f) lit += b;
        return lit;
    }
};

TEST_F(Quality, APressStoresTheLevelAndLightsItsButton) {
    EXPECT_EQ(Lit(), "Medium");  // nothing stored yet: the level the game starts at
    EXPECT_EQ(store().GetInt("RhQuality"), 0);
    for (auto [level, name] : {std::pair{3, "High"}, {1, "Low"}, {2, "Medium"}}) {
        Get<QualitySetting>("Row")->SetQuality(level);
        Frames(1);
        EXPECT_EQ(store().GetInt("RhQuality"), level);
        EXPECT_EQ(Lit(), name);
    }
    Get<QualitySetting>("Row")->SetQuality(7);
    Frames(1);
    EXPECT_EQ(store().GetInt("RhQuality"), 2);
    EXPECT_TRUE(HasLine("E QualitySetting: no quality level 7"));
    // A stored value from elsewhere (the first run's choice) shows as it is.
    store().SetInt("RhQuality", 1);
    Frames(1);
    EXPECT_EQ(Lit(), "Low");
}

}  // namespace
}  // namespace rh::test
