// The window's input as plain events, from SDL's own queue (offscreen video driver), and a virtual game
// controller for the pad's buttons, sticks and rumble.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/desktop/ControllerRumble.h"
#include "platform/desktop/Window.h"
#include "platform/desktop/testing/VirtualGamepad.h"
#include "tests/desktop/GlWindow.h"

namespace rh::desktop {
namespace {

// Gives each test a window of its own, opened before the body and closed by the unique_ptr
// afterwards. Tests push input with the window's Push calls or through a virtual pad, then read
// back what PumpEvents returns, so no real device is needed.
class WindowTest : public ::testing::Test {
protected:
    // The fatal assertion matters: when SetUp fails this way gtest skips the test body, which
    // would otherwise use a null window. The events of a new window are pumped and discarded here
    // because the tests compare exact event counts.
    void SetUp() override {
        std::string error;
        window = testing::OpenTestWindow(error);
        ASSERT_TRUE(window) << error;
        window->PumpEvents();  // what the system says about a new window
    }
    std::vector<InputEvent> Pump() { return window->PumpEvents(); }
    // Keeps the order of arrival, so back() on the result is the latest event of that type.
    static std::vector<InputEvent> OfType(const std::vector<InputEvent>& events, InputEventType type) {
        std::vector<InputEvent> out;
        for (const InputEvent& e : events)
            if (e.type == type) out.push_back(e);
        return out;
    }
    std::unique_ptr<Window> window;
};

TEST_F(WindowTest, KeysArriveByTheGamesNamesAndUnusedOnesNotAtAll) {
    EXPECT_TRUE(window->PushKey("Space", true));
    EXPECT_TRUE(window->PushKey("Left Shift", true));
    EXPECT_TRUE(window->PushKey("Q", true));
    EXPECT_TRUE(window->PushKey("Space", false));
    // A name that is no key at all is refused at the push, unlike Q above, which is accepted and
    // only filtered out on the way to the game.
    EXPECT_FALSE(window->PushKey("Not A Key", true));
    const auto events = Pump();
    // Four pushes succeeded but three events come out, since Q has no use in the game. That makes
    // index 2 the release of Space.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEventType::KeyDown);
    EXPECT_EQ(events[0].key, "space");
    EXPECT_EQ(events[1].key, "shift");
    EXPECT_EQ(events[2].type, InputEventType::KeyUp);
    EXPECT_EQ(events[2].key, "space");
}

TEST_F(WindowTest, MouseAndFingersArriveAsPointersInDrawablePixels) {
    window->PushMouseMotion(100, 50);
    window->PushMouseButton(true, 100, 50);
    window->PushFinger(InputEventType::PointerDown, 3, 320, 180);
    window->PushFinger(InputEventType::PointerMove, 3, 330, 170);
    window->PushMouseButton(false, 120, 60);
    const auto events = Pump();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1].type, InputEventType::PointerDown);
    EXPECT_EQ(events[1].pointer, kMousePointer);
    EXPECT_FLOAT_EQ(events[1].x, 100);
    EXPECT_FLOAT_EQ(events[1].y, 50);
    EXPECT_EQ(events[2].pointer, 3);
    // SDL carries finger positions as fractions of the window, so the trip from pixels and back
    // may round. Half a pixel is allowed here, while the mouse positions are compared as equal
    // floats.
    EXPECT_NEAR(events[2].x, 320, 0.5f);
    EXPECT_NEAR(events[2].y, 180, 0.5f);
    EXPECT_EQ(events[3].type, InputEventType::PointerMove);
    EXPECT_NEAR(events[3].y, 170, 0.5f);
    EXPECT_EQ(events[4].type, InputEventType::PointerUp);
    EXPECT_FLOAT_EQ(events[4].x, 120);
}

TEST_F(WindowTest, FocusAndMinimisingAreTrackedAndReported) {
    window->PushWindowEvent(InputEventType::FocusLost);
    window->PushWindowEvent(InputEventType::Restored);  // not minimised: nothing to restore
    window->PushWindowEvent(InputEventType::Minimised);
    auto events = Pump();
    // Three events were pushed and two arrive: the early Restored is swallowed, so a listener sees
    // it only after a Minimised.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, InputEventType::FocusLost);
    EXPECT_EQ(events[1].type, InputEventType::Minimised);
    EXPECT_FALSE(window->Focused());
    EXPECT_TRUE(window->Minimised());
    window->PushWindowEvent(InputEventType::Restored);
    window->PushWindowEvent(InputEventType::FocusGained);
    window->PushWindowEvent(InputEventType::Quit);
    events = Pump();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEventType::Restored);
    EXPECT_EQ(events[2].type, InputEventType::Quit);
    EXPECT_TRUE(window->Focused());
    EXPECT_FALSE(window->Minimised());
}

TEST_F(WindowTest, AScreenshotIsAPngOfTheDrawableSize) {
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's picture.
    const auto file =
        std::filesystem::temp_directory_path() / ("rh-window-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(window->SaveScreenshot(file));
    const Image image = ReadPng(file);
    EXPECT_EQ(image.width, window->Width());
    EXPECT_EQ(image.height, window->Height());
    std::filesystem::remove(file);
    // A folder that does not exist gives false, not an exception.
    EXPECT_FALSE(window->SaveScreenshot("/nonexistent-dir/shot.png"));
}

TEST_F(WindowTest, APadsButtonsAreTheKeysAndItsSticksMoveAndLook) {
    testing::VirtualGamepad pad;
    ASSERT_TRUE(pad.Attached());
    Pump();  // the window opens the controller as it arrives
    pad.SetButton("a", true);
    pad.SetButton("start", true);
    auto keys = OfType(Pump(), InputEventType::KeyDown);
    // Exactly two key presses, in the order the buttons were set: a gives space and start gives p.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, "space");
    EXPECT_EQ(keys[1].key, "p");

    pad.SetAxis("leftx", 32767);
    pad.SetAxis("lefty", -32768);  // pushed away from the player: forward
    pad.SetAxis("rightx", 3000);   // resting drift stays inside the dead zone
    auto sticks = OfType(Pump(), InputEventType::Stick);
    ASSERT_FALSE(sticks.empty());
    // The two axes of the left stick may be reported one after the other, so only the last event
    // is sure to hold both. Full travel reads 1.0 in each direction although the raw range is
    // uneven (32767 and -32768), and y changes sign because SDL counts a stick's y downwards.
    EXPECT_EQ(sticks.back().stick, 0);
    EXPECT_FLOAT_EQ(sticks.back().x, 1.0f);
    EXPECT_FLOAT_EQ(sticks.back().y, 1.0f);
    for (const InputEvent& e : sticks) EXPECT_EQ(e.stick, 0) << "the drifting right stick sent nothing";

    // The trigger is an axis, not a button; pulled to 30000 out of 32767 it counts as one key
    // press.
    pad.SetAxis("righttrigger", 30000);
    keys = OfType(Pump(), InputEventType::KeyDown);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, "shift");
    // Pulled out while pushed: the stick lets go, so the character does not keep walking.
    pad.Unplug();
    sticks = OfType(Pump(), InputEventType::Stick);
    ASSERT_FALSE(sticks.empty());
    EXPECT_EQ(sticks.back().stick, 0);
    EXPECT_EQ(sticks.back().x, 0.0f);
    EXPECT_EQ(sticks.back().y, 0.0f);
}

TEST_F(WindowTest, HapticPulsesRumbleAConnectedPadStepByStep) {
    ControllerRumble rumble;
    EXPECT_FALSE(rumble.Pulse(HapticPulse::Success, 0.0)) << "no pad, no rumble";
    testing::VirtualGamepad pad;
    Pump();
    for (HapticPulse pulse : {HapticPulse::Success, HapticPulse::Warning, HapticPulse::Failure}) {
        const auto& steps = RumblePattern(pulse);
        // The virtual pad keeps its list of rumbles across all three pulses, so each round counts
        // from where the last one ended.
        const std::size_t before = pad.Rumbles().size();
        ASSERT_TRUE(rumble.Pulse(pulse, 10.0));
        EXPECT_EQ(pad.Rumbles().size(), before + 1) << "the first step at once";
        // Strengths run from 0 to 1 and are scaled to SDL's 16 bits, cutting off the fraction: 0.5
        // would become 32767.
        EXPECT_EQ(pad.Rumbles().back().low, static_cast<int>(steps[0].low * 65535.0f));
        EXPECT_TRUE(rumble.Busy());
        // Frames of a sixtieth of a second until the pattern is over.
        double now = 10.0;
        // The limit of 120 frames, two seconds, turns a pattern that never ends into a failed
        // check below instead of an endless loop.
        for (int frame = 0; frame < 120 && rumble.Busy(); ++frame) rumble.Update(now += 1.0 / 60);
        EXPECT_FALSE(rumble.Busy());
        // The last step's start plus its length, with durationMs turned into seconds, is when the
        // pattern should be over; 0.05 s leaves room for three frames.
        EXPECT_LT(now, 10.0 + steps.back().at + steps.back().durationMs / 1000.0 + 0.05);
        std::size_t started = 0;
        // A command with both motors at zero is a stop, so only the others count as started steps.
        for (std::size_t i = before; i < pad.Rumbles().size(); ++i)
            started += pad.Rumbles()[i].low != 0 || pad.Rumbles()[i].high != 0;
        EXPECT_EQ(pad.Rumbles().back().low, 0) << "it ends stopped";
        EXPECT_EQ(started, steps.size());
    }
    EXPECT_EQ(RumblePattern(HapticPulse::Failure).size(), 3u);
    EXPECT_GT(RumblePattern(HapticPulse::Failure)[0].low, RumblePattern(HapticPulse::Success)[0].low);
}

}  // namespace
}  // namespace rh::desktop
