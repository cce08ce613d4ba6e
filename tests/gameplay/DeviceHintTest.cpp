// A tutorial hint names the control the player last used: the scene's touch text, the keyboard's or the
// pad's when those are given, and the touch text again for a device without a text of its own.
#include "gameplay/DeviceHint.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Ui.h"
#include "tests/engine/EngineFixture.h"

namespace {

class DeviceHintTest : public rh::test::EngineTest {
protected:
    void SetUp() override {
        WriteScene("Hints", R"({"objects": [
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Both", "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "Tap JUMP"}},
              {"type": "DeviceHint", "fields": {"keys": "Press Space", "pad": "Press A"}}]},
            {"name": "KeysOnly", "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "Drag here"}},
              {"type": "DeviceHint", "fields": {"keys": "Drag the mouse here"}}]}]}
        ]})");
        ASSERT_TRUE(engine().LoadSceneNow("Hints"));
    }
    std::string Shown(const char* name) { return engine().Find(name)->GetComponent<rh::Text>()->text; }
};

TEST_F(DeviceHintTest, TheHintFollowsTheLastDevice) {
    const struct {
        rh::InputDevice device;
        const char *both, *keysOnly;
    } cases[] = {
        {rh::InputDevice::Touch, "Tap JUMP", "Drag here"},
        {rh::InputDevice::Keyboard, "Press Space", "Drag the mouse here"},
        {rh::InputDevice::Gamepad, "Press A", "Drag here"},
        {rh::InputDevice::Touch, "Tap JUMP", "Drag here"},  // and back
    };
    for (const auto& c : cases) {
        engine().input().device = c.device;
        Frames(1);
        EXPECT_EQ(Shown("Both"), c.both) << static_cast<int>(c.device);
        EXPECT_EQ(Shown("KeysOnly"), c.keysOnly) << static_cast<int>(c.device);
    }
}

}  // namespace
