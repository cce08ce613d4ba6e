// The tutorial's watch on the controls that are not buttons: the first use of the stick (or the camera)
// while it is shown calls its bindings once; a touch below the threshold or of the other control does not.
#include <gtest/gtest.h>

#include "gameplay/PanelSwitch.h"
#include "levels/ControlUsed.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "tests/levels/GameFixture.h"

namespace levels_test {
namespace {

class Controls : public GameTest {
protected:
    // A watch on `control` that shows the object "Told" when it fires.
    void Build(const std::string& control) {
        WriteScene("Watch",
                   {{"objects",
                     {{{"name", "Told"}, {"active", false}, {"components", {{{"type", "PanelSwitch"}}}}},
                      {{"name", "Watch"},
                       {"components",
                        {{{"type", "ControlUsed"},
                          {"fields",
                           {{"control", control},
                            {"onUsed",
                             {{{"target", {{"ref", "Told"}}},
                               {"component", "PanelSwitch"},
                               {"op", "Show"}}}}}}}}}}}}});
        ASSERT_TRUE(engine().LoadSceneNow("Watch"));
        Frames(1);
    }
    void Use(glm::vec2 stick, glm::vec2 look) {
        engine().input().stick = stick;
        engine().input().AddLook(look);
        Frames(1);
        engine().input().stick = glm::vec2(0.0f);
    }
};

TEST_F(Controls, TheStickCountsOnceItIsReallyMoved) {
    Build("stick");
    Use({0.1f, 0.1f}, {0, 0});
    Use({0.0f, 0.0f}, {40, 0});
    EXPECT_FALSE(Active("Told"));
    Use({0.0f, 0.6f}, {0, 0});
    EXPECT_TRUE(Active("Told"));
    // Once: it does not call again until it is shown anew.
    Object("Told")->SetActive(false);
    Use({0.0f, 1.0f}, {0, 0});
    EXPECT_FALSE(Active("Told"));
    Object("Watch")->SetActive(false);
    Object("Watch")->SetActive(true);
    Use({1.0f, 0.0f}, {0, 0});
    EXPECT_TRUE(Active("Told"));
}

TEST_F(Controls, TheCameraCountsADragNotTheStick) {
    Build("camera");
    Use({0.0f, 1.0f}, {0, 0});
    EXPECT_FALSE(Active("Told"));
    Use({0.0f, 0.0f}, {3, 2});
    EXPECT_TRUE(Active("Told"));
}

TEST_F(Controls, AWatchOnAnUnknownControlIsAContentError) {
    WriteScene("Watch",
               {{"objects",
                 {{{"name", "Watch"},
                   {"components", {{{"type", "ControlUsed"}, {"fields", {{"control", "tilt"}}}}}}}}}});
    ASSERT_TRUE(engine().LoadSceneNow("Watch"));
    Frames(1);
    EXPECT_TRUE(HasLine("E ControlUsed on 'Watch' watches \"tilt\": it watches \"stick\" or \"camera\""));
}

}  // namespace
}  // namespace levels_test
