// The desktop's controls against a real engine and a small play screen: which press goes where, keys
// that act only through on-screen buttons, the stick, the camera drag and the SDK overlays.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/desktop/Controls.h"
#include "platform/engine/Input.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Ui.h"
#include "tests/engine/EngineFixture.h"

namespace rh::desktop {
namespace {

// What the play screen's buttons did, and which presses and releases their parts heard.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

class PlayButtons : public Component {
public:
    void Jump() { Heard().push_back("Jump"); }
    void Sprint() { Heard().push_back("Sprint"); }
    void BtnPause() { Heard().push_back("BtnPause"); }
    void BtnResume() { Heard().push_back("BtnResume"); }
    void Tap() { Heard().push_back("Tap"); }
    static void Bind(Binder<PlayButtons>& b) {
        b.Op("Jump", &PlayButtons::Jump)
            .Op("Sprint", &PlayButtons::Sprint)
            .Op("BtnPause", &PlayButtons::BtnPause)
            .Op("BtnResume", &PlayButtons::BtnResume)
            .Op("Tap", &PlayButtons::Tap);
    }
};
RH_REGISTER(PlayButtons);

class HoldListener : public Component {
public:
    void OnMouseDown() override { Heard().push_back(gameObject().name + " down"); }
    void OnMouseUp() override { Heard().push_back(gameObject().name + " up"); }
    static void Bind(Binder<HoldListener>&) {}
};
RH_REGISTER(HoldListener);

// Layout on a 1280x720 screen: the action button's centre at (1155, 575), sprint at (1005, 635), pause
// at (1208, 52); the menu button (outside the play layer) at (640, 100); the resume panel covers the middle.
constexpr const char* kScene = R"({"objects": [
  {"name": "Buttons", "components": [{"type": "PlayButtons"}]},
  {"name": "GamePlayUI", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720]}}], "children": [
    {"name": "ActionBtn", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-125, 145], "sizeDelta": [150, 150]}},
      {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": {"ref": "Buttons"}, "component": "PlayButtons", "op": "Jump"}]}}],
     "children": [{"name": "ActionLabel", "components": [{"type": "Text", "fields": {"text": "JUMP"}}]}]},
    {"name": "SprintBtn", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-275, 85], "sizeDelta": [104, 104]}},
      {"type": "Image"}, {"type": "HoldListener"},
      {"type": "Button", "fields": {"onClick": [{"target": {"ref": "Buttons"}, "component": "PlayButtons", "op": "Sprint"}]}}]},
    {"name": "PauseBtn", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-72, -52], "sizeDelta": [64, 64]}},
      {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": {"ref": "Buttons"}, "component": "PlayButtons", "op": "BtnPause"}]}}]}
  ]},
  {"name": "Menu", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720]}}], "children": [
    {"name": "MenuBtn", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -100], "sizeDelta": [200, 80]}},
      {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": {"ref": "Buttons"}, "component": "PlayButtons", "op": "Tap"}]}}]},
    {"name": "PausePanel", "active": false, "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}}],
     "children": [{"name": "ResumeBtn", "components": [
       {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [240, 80]}},
       {"type": "Image"},
       {"type": "Button", "fields": {"onClick": [{"target": {"ref": "Buttons"}, "component": "PlayButtons", "op": "BtnResume"}]}}]}]}
  ]}
]})";

const glm::vec2 kAction{1155, 575}, kSprint{1005, 635}, kMenu{640, 100}, kFreeLeft{200, 400},
    kFreeRight{900, 300};

// An SDK overlay that takes presses inside its rectangle and, when modal, everything.
class FakeOverlay final : public ScreenOverlay {
public:
    UiRect area;
    bool modal = false, takesBack = false;
    int presses = 0, backs = 0;
    void SetScreenSize(int, int) override {}
    void Draw(std::vector<UiDraw>& ui) const override {
        UiDraw d;
        d.text = "overlay";
        d.kind = UiKind::Text;
        ui.push_back(d);
    }
    bool Press(float x, float y) override {
        if (!modal && !area.Contains({x, y})) return false;
        ++presses;
        return true;
    }
    bool Back() override {
        backs += takesBack;
        return takesBack;
    }
    bool Modal() const override { return modal; }
};

InputEvent Pointer(InputEventType type, glm::vec2 at, std::int64_t id = kMousePointer) {
    InputEvent e;
    e.type = type;
    e.x = at.x;
    e.y = at.y;
    e.pointer = id;
    return e;
}

InputEvent Key(InputEventType type, const std::string& key) {
    InputEvent e;
    e.type = type;
    e.key = key;
    return e;
}

class ControlsTest : public test::EngineTest {
protected:
    void SetUp() override {
        Heard().clear();
        WriteScene("Play", kScene);
        ASSERT_TRUE(engine().LoadSceneNow("Play"));
        controls = std::make_unique<Controls>(engine());
    }
    void Press(const std::string& key) { controls->Handle(Key(InputEventType::KeyDown, key)); }
    void Release(const std::string& key) { controls->Handle(Key(InputEventType::KeyUp, key)); }
    void Tap(const std::string& key) {
        Press(key);
        Frames(1);
        Release(key);
        Frames(1);
    }
    void Down(glm::vec2 at, std::int64_t id = kMousePointer) {
        controls->Handle(Pointer(InputEventType::PointerDown, at, id));
    }
    void Move(glm::vec2 at, std::int64_t id = kMousePointer) {
        controls->Handle(Pointer(InputEventType::PointerMove, at, id));
    }
    void Up(glm::vec2 at, std::int64_t id = kMousePointer) {
        controls->Handle(Pointer(InputEventType::PointerUp, at, id));
    }
    void Show(const std::string& name, bool active) {
        for (auto& o : engine().objects())
            if (o->name == name) o->SetActive(active);
    }
    std::vector<std::string> heard() const { return Heard(); }

    std::unique_ptr<Controls> controls;
};

TEST_F(ControlsTest, ShortcutKeysPressTheirOnScreenButtonsOnlyWhileThoseCanBePressed) {
    Tap("space");
    Tap("shift");
    Tap("p");
    EXPECT_EQ(heard(),
              (std::vector<std::string>{"Jump", "SprintBtn down", "Sprint", "SprintBtn up", "BtnPause"}));

    // Hidden, not interactable, or covered: the key does nothing at all, as a finger could do nothing.
    Heard().clear();
    Show("ActionBtn", false);
    Tap("space");
    Show("ActionBtn", true);
    Button* sprint = engine().Find("SprintBtn")->GetComponent<Button>();
    sprint->interactable = false;
    Tap("shift");
    sprint->interactable = true;
    Show("PausePanel", true);  // over the whole screen but its own resume button
    Tap("space");
    Tap("shift");
    EXPECT_TRUE(heard().empty()) << heard().front();

    // The pause button is covered now; P finds the button bound to BtnResume instead.
    Tap("p");
    EXPECT_EQ(heard(), std::vector<std::string>{"BtnResume"});
}

// A button that clicks on its press (the action button's jump) clicks at the key's or the finger's press,
// once, and not again at the release; it still looks pressed while held.
TEST_F(ControlsTest, AClickOnPressButtonClicksAtThePressOnlyByKeyAndByPointer) {
    Button* action = engine().Find("ActionBtn")->GetComponent<Button>();
    action->clickOnPress = true;
    Press("space");
    EXPECT_EQ(heard(), std::vector<std::string>{"Jump"}) << "before any frame";
    Frames(3);
    Release("space");
    Frames(1);
    EXPECT_EQ(heard(), std::vector<std::string>{"Jump"});

    Heard().clear();
    Down(kAction);
    Frames(1);
    EXPECT_EQ(heard(), std::vector<std::string>{"Jump"});
    EXPECT_TRUE(action->pressed());
    Up(kAction);
    Frames(1);
    EXPECT_EQ(heard(), std::vector<std::string>{"Jump"});
    EXPECT_FALSE(action->pressed());

    // Other buttons still click on release.
    Heard().clear();
    Down(kMenu);
    Frames(1);
    EXPECT_TRUE(heard().empty());
    Up(kMenu);
    Frames(1);
    EXPECT_EQ(heard(), std::vector<std::string>{"Tap"});
}

// What the player last played with, for hints: a press of a finger or the mouse, a key, a pad's button or
// stick.
TEST_F(ControlsTest, TheLastDeviceFollowsTheEvents) {
    InputEvent padButton = Key(InputEventType::KeyDown, "space");
    padButton.fromPad = true;
    InputEvent padStick;
    padStick.type = InputEventType::Stick;
    padStick.x = 0.5f;
    InputEvent padRest = padStick;
    padRest.x = 0;
    const struct {
        InputEvent event;
        InputDevice device;
    } cases[] = {
        {Key(InputEventType::KeyDown, "w"), InputDevice::Keyboard},
        {Pointer(InputEventType::PointerDown, kFreeLeft), InputDevice::Touch},
        {padButton, InputDevice::Gamepad},
        {Pointer(InputEventType::PointerDown, kMenu, 3), InputDevice::Touch},
        {padStick, InputDevice::Gamepad},
        {Key(InputEventType::KeyDown, "space"), InputDevice::Keyboard},
        {padRest, InputDevice::Keyboard},  // a stick coming back to rest says nothing
    };
    for (const auto& c : cases) {
        controls->Handle(c.event);
        EXPECT_EQ(engine().input().device, c.device) << static_cast<int>(c.event.type);
    }
}

TEST_F(ControlsTest, AKeyHeldWhileItsButtonGoesAwayLetsGoWithoutAClick) {
    Press("shift");
    Frames(1);
    Show("SprintBtn", false);
    Frames(1);
    Release("shift");
    // The press and the release were heard; the click was not, as with a finger that slid off.
    EXPECT_EQ(heard(), (std::vector<std::string>{"SprintBtn down", "SprintBtn up"}));
}

TEST_F(ControlsTest, OnlyTheBackKeyReachesTheGameAsAKey) {
    for (const char* key : {"space", "shift", "p", "w", "left"}) {
        Press(key);
        Frames(1);
        EXPECT_FALSE(engine().input().GetKey(key)) << key;
        Release(key);
    }
    Press("escape");
    Frames(1);
    EXPECT_TRUE(engine().input().GetKey("escape"));  // held, as the game tests it
    Frames(1);
    EXPECT_TRUE(engine().input().GetKey("escape"));
    Release("escape");
    EXPECT_FALSE(engine().input().GetKey("escape"));
}

TEST_F(ControlsTest, MovementKeysHoldTheStickAndLeaveAScriptedStickAlone) {
    const struct {
        std::vector<const char*> keys;
        glm::vec2 stick;
    } cases[] = {
        {{"w"}, {0, 1}},
        {{"up"}, {0, 1}},
        {{"s"}, {0, -1}},
        {{"a", "d"}, {0, 0}},
        {{"d", "up"}, {std::sqrt(0.5f), std::sqrt(0.5f)}},
        {{"left", "down"}, {-std::sqrt(0.5f), -std::sqrt(0.5f)}},
    };
    for (const auto& c : cases) {
        for (const char* k : c.keys) Press(k);
        EXPECT_NEAR(engine().input().stick.x, c.stick.x, 1e-5) << c.keys.front();
        EXPECT_NEAR(engine().input().stick.y, c.stick.y, 1e-5) << c.keys.front();
        for (const char* k : c.keys) Release(k);
        EXPECT_EQ(engine().input().stick, glm::vec2(0.0f));
    }
    // The driver's `move` sets the stick; the desktop changes it only when the player does something.
    engine().input().stick = {0.5f, 0.0f};
    controls->Update(1.0 / 60);
    Frames(3);
    EXPECT_EQ(engine().input().stick, glm::vec2(0.5f, 0.0f));
}

TEST_F(ControlsTest, PressesOnButtonsGoToTheUserInterfaceAndFreeOnesSteer) {
    // The mouse on the action button is a tap of it, through the engine's own pointer.
    Down(kAction);
    Frames(1);
    EXPECT_TRUE(engine().Find("ActionBtn")->GetComponent<Button>()->pressed());
    Up(kAction);
    Frames(1);
    EXPECT_EQ(heard(), std::vector<std::string>{"Jump"});

    // Free left half: the stick, pushed forward and to the right, saturating at full travel.
    const Controls::StickPlace rest = controls->StickAt();
    Down(kFreeLeft);
    Frames(1);
    EXPECT_FALSE(engine().input().pointerHeld) << "the stick is not a press on the user interface";
    EXPECT_EQ(controls->StickAt().centre, kFreeLeft) << "the stick comes to where the thumb went down";
    Move(kFreeLeft + glm::vec2(rest.radius * 0.5f, 0));
    EXPECT_NEAR(engine().input().stick.x, 0.5f, 1e-5);
    Move(kFreeLeft + glm::vec2(0, -rest.radius * 3));
    EXPECT_NEAR(engine().input().stick.y, 1.0f, 1e-5);
    EXPECT_NEAR(engine().input().stick.x, 0.0f, 1e-5);
    Up(kFreeLeft);
    EXPECT_EQ(engine().input().stick, glm::vec2(0.0f));
    EXPECT_EQ(controls->StickAt().centre, rest.centre);

    // Free right half: a drag turns the camera by the pixels moved.
    Down(kFreeRight);
    Move(kFreeRight + glm::vec2(30, -10));
    Move(kFreeRight + glm::vec2(50, -10));
    EXPECT_EQ(engine().input().look, glm::vec2(50, -10));
    Frames(1);
    EXPECT_EQ(engine().input().look, glm::vec2(0.0f)) << "the drag of one frame";
    Up(kFreeRight);
    EXPECT_FALSE(engine().input().pointerPressed);
}

TEST_F(ControlsTest, WithoutThePlayLayerEveryPressIsTheUserInterfaces) {
    Show("GamePlayUI", false);
    EXPECT_FALSE(controls->Steering());
    Down(kFreeLeft);
    Frames(1);
    EXPECT_TRUE(engine().input().pointerHeld);  // a drag over the menu's 3D objects, say
    Move(kFreeRight);
    Up(kFreeRight);
    Frames(1);
    EXPECT_EQ(engine().input().stick, glm::vec2(0.0f));
    EXPECT_EQ(engine().input().look, glm::vec2(0.0f));
    // The canvas that stops drawing counts as gone too.
    Show("GamePlayUI", true);
    EXPECT_TRUE(controls->Steering());
    engine().Find("GamePlayUI")->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_FALSE(controls->Steering());
}

TEST_F(ControlsTest, OneThumbHoldsTheStickWhileTheOtherTapsAButton) {
    Down(kFreeLeft, 1);
    Move(kFreeLeft + glm::vec2(0, -50), 1);
    Down(kAction, 2);
    Frames(1);
    Up(kAction, 2);
    Frames(1);
    EXPECT_EQ(heard(), std::vector<std::string>{"Jump"});
    EXPECT_GT(engine().input().stick.y, 0.4f);
    // A third finger on the menu button while the second is down again: the engine follows one press on
    // its user interface at a time, so only the first of them counts.
    Down(kMenu, 2);
    Down(kAction, 3);
    Frames(1);
    Up(kAction, 3);
    Up(kMenu, 2);
    Frames(1);
    EXPECT_EQ(heard(), (std::vector<std::string>{"Jump", "Tap"}));
}

TEST_F(ControlsTest, OverlaysTakeTheirPressesAndAModalOneTakesEverything) {
    FakeOverlay banner;
    banner.area = {400, 650, 480, 70};
    controls->AddOverlay(&banner);
    Down({640, 680});
    Frames(1);
    EXPECT_FALSE(engine().input().pointerHeld);
    Up({640, 680});
    EXPECT_EQ(banner.presses, 1);
    Down(kMenu);
    Frames(1);
    Up(kMenu);
    Frames(1);
    EXPECT_EQ(heard(), std::vector<std::string>{"Tap"}) << "outside the banner the game has the press";

    FakeOverlay fullScreen;
    fullScreen.modal = true;
    fullScreen.takesBack = true;
    controls->AddOverlay(&fullScreen);
    Heard().clear();
    Down(kMenu);
    Frames(1);
    Up(kMenu);
    Tap("space");
    Press("w");
    Press("escape");
    Frames(1);
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(fullScreen.presses, 1);
    EXPECT_EQ(fullScreen.backs, 1);
    EXPECT_FALSE(engine().input().GetKey("escape"));
    EXPECT_EQ(engine().input().stick, glm::vec2(0.0f));

    RenderFrame frame;
    CollectFrame(engine(), frame);
    controls->Decorate(frame);
    ASSERT_GE(frame.ui.size(), 2u);
    EXPECT_EQ(frame.ui.back().text, "overlay");
    EXPECT_NE(frame.ui.front().image, "StickBase") << "no stick while a full-screen overlay is up";
}

TEST_F(ControlsTest, LosingFocusLetsGoOfEverythingWithoutClicking) {
    Down(kMenu);
    Down(kFreeLeft, 4);
    Move(kFreeLeft + glm::vec2(0, -60), 4);
    Press("d");
    Press("shift");
    Press("escape");
    Frames(1);
    controls->ReleaseAll();
    Frames(1);
    EXPECT_EQ(heard(), (std::vector<std::string>{"SprintBtn down", "SprintBtn up"}));
    EXPECT_EQ(engine().input().stick, glm::vec2(0.0f));
    EXPECT_FALSE(engine().input().GetKey("escape"));
    EXPECT_FALSE(engine().input().pointerHeld);
    // The releases that arrive after focus came back find nothing held.
    Up(kMenu);
    Release("shift");
    Frames(1);
    EXPECT_EQ(heard().size(), 2u);
}

TEST_F(ControlsTest, TheStickDrawsUnderTheGamesUserInterfaceAndAKeyHeldButtonLooksPressed) {
    Press("space");
    Press("w");
    Frames(1);
    RenderFrame frame;
    CollectFrame(engine(), frame);
    const std::size_t gameElements = frame.ui.size();
    controls->Decorate(frame);
    ASSERT_EQ(frame.ui.size(), gameElements + 2);
    const UiDraw& base = frame.ui[0];
    const UiDraw& knob = frame.ui[1];
    EXPECT_EQ(base.image, "StickBase");
    EXPECT_EQ(knob.image, "StickKnob");
    const Controls::StickPlace p = controls->StickAt();
    EXPECT_FLOAT_EQ(base.x + base.w / 2, p.centre.x);
    // W holds the stick forward: the knob sits a full radius above the base's centre.
    EXPECT_FLOAT_EQ(knob.y + knob.h / 2, p.centre.y - p.radius);

    const UiRect action = engine().Find("ActionBtn")->GetComponent<RectTransform>()->ScreenRect();
    int pressedImages = 0;
    for (const UiDraw& d : frame.ui) {
        if (d.kind == UiKind::Text && d.text == "JUMP") {
            // The label has no rectangle of its own: it lies over its button.
            EXPECT_FLOAT_EQ(d.x, action.x);
            EXPECT_FLOAT_EQ(d.w, action.w);
        }
        if (d.kind != UiKind::Text && d.pressed) {
            ++pressedImages;
            EXPECT_FLOAT_EQ(d.x, action.x);
        }
    }
    EXPECT_EQ(pressedImages, 1);
}

TEST_F(ControlsTest, APadsSticksMoveAndTurnAndItsButtonsAreTheSameShortcuts) {
    InputEvent move;
    move.type = InputEventType::Stick;
    move.stick = 0;
    move.x = 0.25f;
    move.y = 0.75f;
    controls->Handle(move);
    EXPECT_EQ(engine().input().stick, glm::vec2(0.25f, 0.75f));
    InputEvent look = move;
    look.stick = 1;
    look.x = 1.0f;
    look.y = 0.5f;
    controls->Handle(look);
    controls->Update(0.5);
    // Half a second at full right and half up: the drag a finger moving right and upwards would give.
    EXPECT_FLOAT_EQ(engine().input().look.x, 450.0f);
    EXPECT_FLOAT_EQ(engine().input().look.y, -225.0f);
    // The window turns the pad's A into "space": the action button, as the keyboard's Space.
    Tap("space");
    EXPECT_EQ(heard(), std::vector<std::string>{"Jump"});
}

}  // namespace
}  // namespace rh::desktop
