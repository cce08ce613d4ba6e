/*
 * Exercises the engine's interface elements, sounds and application services through their public
 * calls. The interface tests load one small scene, feed pointer events or values into it, and read
 * the results from screen rectangles and from a Counter that the bindings call. The sound and
 * service tests create their objects in code. Much of what the engine would pass to the platform
 * is checked through log lines found with HasLine, where "P" marks a started sound, "U" an opened
 * link and "E" an error. Pointer events need a frame after them before their effect can be seen.
 */
#include <gtest/gtest.h>

#include "platform/engine/Animator.h"
#include "platform/engine/AppServices.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Input.h"
#include "platform/engine/RenderFrame.h"
#include "platform/engine/RenderSettings.h"
#include "platform/engine/Ui.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TestComponents.h"

namespace rh::test {
namespace {

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        // Positions here are in units of the 1280 by 720 reference size, with y pointing up.
        // Corner hangs in the top right corner, Stretch spans the bottom edge, and Cover fills the
        // canvas but starts inactive. Cover comes last among its siblings, so it lies over the
        // others once switched on.
        WriteScene("Ui", R"({"objects": [
          {"name": "Target", "components": [{"type": "Counter"}]},
          {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720]}}], "children": [
            {"name": "Corner", "components": [
              {"type": "RectTransform", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                                    "anchoredPosition": [-20, -10], "sizeDelta": [200, 100]}},
              {"type": "Image"},
              {"type": "Button", "fields": {"onClick": [
                {"target": {"ref": "Target"}, "component": "Counter", "op": "Ping"},
                {"target": {"ref": "Target"}, "component": "Counter", "op": "TakeInt", "arg": 7}]}}]},
            {"name": "Stretch", "components": [
              {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "sizeDelta": [-40, 80],
                                                    "pivot": [0.5, 0], "anchoredPosition": [0, 20]}},
              {"type": "Text", "fields": {"text": "hello"}}]},
            {"name": "Cover", "active": false, "components": [
              {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
              {"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}}]}
          ]}
        ]})");
        // The lookups below use their results unchecked, so a failed load has to end the setup
        // here.
        ASSERT_TRUE(engine().LoadSceneNow("Ui"));
        target = engine().Find("Target")->GetComponent<Counter>();
        button = engine().Find("Corner")->GetComponent<Button>();
    }
    Counter* target = nullptr;
    Button* button = nullptr;
};

TEST_F(UiTest, AnchoredRectanglesFollowTheirAnchorsAndScaleWithTheScreen) {
    UiRect r = engine().Find("Corner")->GetComponent<RectTransform>()->ScreenRect();
    // Anchor and pivot are both the right edge: 1280, moved 20 to the left, less the width of 200,
    // gives 1060.
    EXPECT_FLOAT_EQ(r.x, 1280 - 20 - 200);
    // Screen rectangles measure y downwards from the top, so an anchored y of -10 becomes 10.
    EXPECT_FLOAT_EQ(r.y, 10);
    EXPECT_FLOAT_EQ(r.w, 200);
    UiRect s = engine().Find("Stretch")->GetComponent<RectTransform>()->ScreenRect();
    // The anchors span the full width and the size adds -40 to it, giving 1240. Centred on the
    // pivot, that leaves 20 on either side.
    EXPECT_FLOAT_EQ(s.x, 20);
    EXPECT_FLOAT_EQ(s.w, 1240);
    // The lower edge sits 20 above the bottom of the screen and the rectangle is 80 high, so its
    // top is at 620.
    EXPECT_FLOAT_EQ(s.y, 720 - 20 - 80);
    // A window twice as large keeps the layout: the corner button stays in its corner at twice the size.
    engine().ui().SetScreenSize(2560, 1440);
    EXPECT_EQ(Screen::width(), 2560);
    r = engine().Find("Corner")->GetComponent<RectTransform>()->ScreenRect();
    // Offsets are scaled along with sizes: the gap of 20 to the right edge becomes 40.
    EXPECT_FLOAT_EQ(r.x + r.w, 2560 - 40);
    EXPECT_FLOAT_EQ(r.w, 400);
}

TEST_F(UiTest, AScaledRectangleGrowsAboutItsPivot) {
    GameObject* corner = engine().Find("Corner");
    const UiRect before = corner->GetComponent<RectTransform>()->ScreenRect();
    // The width grows from 200 to 300, all of it to the left, and the height shrinks from 100 to
    // 50 from below. The zero z scale plays no part in a flat rectangle.
    corner->transform.SetLocalScale({1.5f, 0.5f, 0.0f});
    const UiRect r = corner->GetComponent<RectTransform>()->ScreenRect();
    // The pivot is the top right corner: it stays where it was.
    EXPECT_FLOAT_EQ(r.x + r.w, before.x + before.w);
    EXPECT_FLOAT_EQ(r.y, before.y);
    EXPECT_FLOAT_EQ(r.w, before.w * 1.5f);
    EXPECT_FLOAT_EQ(r.h, before.h * 0.5f);
}

TEST_F(UiTest, ATapOnAButtonRunsItsBindingsInOrder) {
    const glm::vec2 at = engine().Find("Corner")->GetComponent<RectTransform>()->ScreenRect().Center();
    engine().input().PointerDown(at);
    Frames(1);
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(target->pings, 0) << "a click is a release over the button";
    engine().input().PointerUp(at);
    Frames(1);
    EXPECT_EQ(target->pings, 1);
    // 7 is the argument stored with the second binding in the scene, so both bindings ran on the
    // one click.
    EXPECT_EQ(target->lastInt, 7);
    // Released somewhere else: no click.
    engine().input().PointerDown(at);
    Frames(1);
    // The point (5, 700) is far outside the button, which covers x 1060 to 1260 and y 10 to 110.
    engine().input().PointerUp({5, 700});
    Frames(1);
    EXPECT_EQ(target->pings, 1);
}

TEST_F(UiTest, ButtonsThatCannotBePressed) {
    auto pressable = [&] {
        auto list = engine().ui().PressableButtons();
        // Two questions are asked, because a button can be on the list and still lie under
        // something that takes the tap.
        return std::find(list.begin(), list.end(), button) != list.end() && engine().ui().Reachable(*button);
    };
    EXPECT_TRUE(pressable());
    button->interactable = false;
    EXPECT_FALSE(pressable());
    // Click() is called directly, without a pointer event, so the refusal has to come from the
    // button itself.
    button->Click();
    EXPECT_EQ(target->pings, 0) << "a button that is not interactable ignores clicks";
    // Each cause is undone before the next is tried, so that every refusal has just one reason.
    button->interactable = true;
    engine().Find("Canvas")->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_FALSE(pressable()) << "a canvas that does not draw hides its buttons";
    engine().Find("Canvas")->GetComponent<Canvas>()->SetEnabled(true);
    engine().Find("Canvas")->FindChild("Cover")->SetActive(true);
    EXPECT_FALSE(pressable()) << "a panel over the button takes the tap";
}

TEST_F(UiTest, TheFrameShowsTheVisibleElementsInDrawingOrder) {
    RenderFrame frame;
    engine().ui().Collect(frame);
    // The two are Corner's image and Stretch's text, in the scene's order; the inactive Cover adds
    // nothing.
    ASSERT_EQ(frame.ui.size(), 2u);
    EXPECT_EQ(frame.ui[0].kind, UiKind::Rect);
    EXPECT_EQ(frame.ui[1].text, "hello");
    button->interactable = false;
    // Emptied first, so that index 0 is the entry from the second collection.
    frame.ui.clear();
    engine().ui().Collect(frame);
    EXPECT_TRUE(frame.ui[0].disabled);
}

TEST_F(UiTest, SliderValueCallsItsBindingWithTheValue) {
    GameObject* o = engine().CreateObject("Slider", engine().Find("Canvas"));
    auto* slider = o->AddComponent<Slider>();
    // The binding has no argument of its own; the slider passes its value instead.
    slider->onValueChanged.push_back({target, "TakeFloat", {}});
    slider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(target->lastFloat, 0.25f);
    // 3 is above the default maximum of 1. The value is clamped before the binding is called, so
    // it hears 1 and not 3.
    slider->SetValue(3.0f);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    EXPECT_FLOAT_EQ(target->lastFloat, 1.0f);
}

// The fill reaches from the left edge to the value and the knob sits at it, whether the value came from a
// drag, from code that tells the bindings, or from code that shows a value already in effect.
TEST_F(UiTest, ASlidersFillAndKnobShowItsValue) {
    GameObject* o = engine().CreateObject("Slider", engine().Find("Canvas"));
    o->AddComponent<RectTransform>()->sizeDelta = {400, 40};
    GameObject* fill = engine().CreateObject("Fill", o);
    auto* fillRt = fill->AddComponent<RectTransform>();
    // With no size of its own, the fill gets its width from its anchors alone; any extra would
    // show as an error in the widths below.
    fillRt->sizeDelta = {0, 0};
    GameObject* knob = engine().CreateObject("Knob", o);
    auto* knobRt = knob->AddComponent<RectTransform>();
    auto* slider = o->AddComponent<Slider>();
    // The range has to be set before the values: with the default maximum of 1, the 2.0 in the
    // loop would be clamped.
    slider->minValue = 0;
    slider->maxValue = 2;
    slider->fillRect = fill;
    slider->handleRect = knob;
    slider->onValueChanged.push_back({target, "TakeFloat", {}});
    const UiRect track = o->GetComponent<RectTransform>()->ScreenRect();
    // A value of 0.5 in a range of 2 is a quarter of the track, 2.0 fills it and 0.0 leaves the
    // fill without width.
    for (float v : {0.5f, 2.0f, 0.0f}) {
        slider->SetValue(v);
        EXPECT_NEAR(fillRt->ScreenRect().w, track.w * v / 2, 1e-3) << v;
        EXPECT_NEAR(fillRt->ScreenRect().x, track.x, 1e-3) << v;
        EXPECT_NEAR(knobRt->ScreenRect().Center().x, track.x + track.w * v / 2, 1e-3) << v;
    }
    // -1 lies outside the slider's range, so it can only remain if no binding was called.
    target->lastFloat = -1;
    slider->SetValueWithoutNotify(1.5f);
    EXPECT_FLOAT_EQ(target->lastFloat, -1) << "no binding hears it";
    EXPECT_NEAR(knobRt->ScreenRect().Center().x, track.x + track.w * 0.75f, 1e-3);
}

class AudioTest : public EngineTest {
protected:
    AudioSource* Source(const std::string& name, bool ignorePause) {
        auto* s = engine().CreateObject(name)->AddComponent<AudioSource>();
        // The clip takes the object's name, so a log line such as "P click" tells which source
        // started.
        s->clip = name;
        s->ignoreListenerPause = ignorePause;
        return s;
    }
};

TEST_F(AudioTest, TheEngineWidePauseSilencesEverySourceNotMarkedToIgnoreIt) {
    AudioSource* click = Source("click", false);
    AudioSource* music = Source("music", true);
    music->loop = true;
    AudioListener::SetPause(true);
    click->Play();
    music->Play();
    // Has to be checked before the later Play(), which writes this very line.
    EXPECT_FALSE(HasLine("P click"));
    EXPECT_TRUE(HasLine("P music"));
    EXPECT_FALSE(click->audible());
    EXPECT_TRUE(music->audible());
    AudioListener::SetPause(false);
    // The Play() made during the pause was kept, not lost: the source is heard without being
    // started again.
    EXPECT_TRUE(click->audible()) << "a silenced source resumes where it was";
    click->Play();
    EXPECT_TRUE(HasLine("P click"));
}

TEST_F(AudioTest, OneShotSoundsEndAndLoopsDoNot) {
    engine().audio().SetClipLength("click", 0.2);
    AudioSource* click = Source("click", false);
    AudioSource* loop = Source("loop", false);
    loop->loop = true;
    click->Play();
    loop->Play();
    // The clip lasts 0.2 seconds, or 12 frames: after 6 it still plays, after 16 in all it has
    // ended.
    Frames(6);
    EXPECT_TRUE(click->isPlaying());
    Frames(10);
    EXPECT_FALSE(click->isPlaying());
    EXPECT_TRUE(loop->isPlaying());
    loop->SetVolume(0.0f);
    EXPECT_FALSE(loop->audible());
}

class ServicesTest : public EngineTest {};

TEST_F(ServicesTest, AnimatorPlaysStatesByNameOnItsUpdateClock) {
    GameObject* o = engine().CreateObject("Anim");
    // The object is inactive while the animator is added and filled in, so its states are known
    // when it first becomes active and enters the first one, "Idle".
    o->SetActive(false);
    auto* normal = o->AddComponent<Animator>();
    normal->states = {"Idle", "Run", "Jump"};
    o->SetActive(true);
    EXPECT_EQ(normal->CurrentState(), "Idle");
    normal->Play("Jump", 0);
    EXPECT_EQ(normal->CurrentState(), "Jump");
    // An unknown state leaves the current one playing and is reported, not thrown.
    normal->Play("Fly", 0);
    EXPECT_EQ(normal->CurrentState(), "Jump");
    EXPECT_TRUE(HasLine("E Animator.Play: state 'Fly' could not be found on 'Anim'"));
    GameObject* u = engine().CreateObject("Unscaled");
    u->SetActive(false);
    auto* unscaled = u->AddComponent<Animator>();
    unscaled->states = {"FadeOut"};
    unscaled->updateMode = AnimatorUpdateMode::UnscaledTime;
    u->SetActive(true);
    Time::SetTimeScale(0.0f);
    // Thirty frames are half a second of real time. Only the animator on the unscaled clock moves
    // on; the other has had no game time since its Play().
    Frames(30);
    EXPECT_FLOAT_EQ(normal->StateTime(), 0.0f) << "game-time animation stands still";
    EXPECT_NEAR(unscaled->StateTime(), 0.5f, 1e-4f);
}

TEST_F(ServicesTest, SkyMaterialLinksReachabilityAndSleepTimeout) {
    // Sky() reaches the same material as the render settings, so the value written here is read
    // back through them.
    Sky().SetFloat("_Rotation", 42.5f);
    EXPECT_FLOAT_EQ(engine().renderSettings().skybox.GetFloat("_Rotation"), 42.5f);
    // A property that was never set reads as 0.
    EXPECT_FLOAT_EQ(Sky().GetFloat("_Exposure"), 0.0f);
    Application::OpenURL("https://example.invalid/page");
    EXPECT_TRUE(HasLine("U https://example.invalid/page"));
    EXPECT_NE(Application::internetReachability(), NetworkReachability::NotReachable);
    // The tests set the reachability by hand; the static query reads it from the engine's
    // services.
    engine().app().reachability = NetworkReachability::NotReachable;
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
    Application::SetSleepTimeout(SleepTimeout::NeverSleep);
    EXPECT_EQ(Application::sleepTimeout(), -1);
    Application::Quit();
    // Quitting only raises a request on the engine, so the test carries on after the call.
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(ServicesTest, KeysHaveAPressedFrameAHeldStateAndAReleasedFrame) {
    engine().input().SetKey("escape", true);
    // The press shows at once, before any frame has run, and lasts until the next frame ends;
    // after that only the held state remains.
    EXPECT_TRUE(Input::GetKeyDown("escape"));
    EXPECT_TRUE(Input::GetKey("escape"));
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown("escape"));
    EXPECT_TRUE(Input::GetKey("escape"));
    engine().input().SetKey("escape", false);
    EXPECT_TRUE(Input::GetKeyUp("escape"));
    Frames(1);
    EXPECT_FALSE(Input::GetKey("escape"));
}

TEST_F(ServicesTest, BoundOperationsTakeTheirArgumentAndErrorsInsideAreCaught) {
    auto* c = engine().CreateObject("C")->AddComponent<Counter>();
    const TypeInfo& t = TypeOf<Counter>();
    // Operations fetched from the type information are called directly here, with the argument
    // already wrapped in a Value; text such as "12" goes through ParseValue first.
    t.FindOperation("TakeText")->call(*c, Value(std::string("Level Fail")));
    EXPECT_EQ(c->lastText, "Level Fail");
    t.FindOperation("TakeBool")->call(*c, ParseValue("true"));
    EXPECT_TRUE(c->lastBool);
    t.FindOperation("TakeInt")->call(*c, ParseValue("12"));
    EXPECT_EQ(c->lastInt, 12);
    // CallBinding turns failures into log lines. The four calls fail at different points:
    // converting the argument, inside the operation, finding the operation, and finding the
    // target.
    CallBinding({c, "TakeInt", Value(std::string("twelve"))});
    EXPECT_TRUE(HasLine("E argument 'twelve' is not an integer"));
    CallBinding({c, "Fail", {}});
    EXPECT_TRUE(HasLine("E Counter failed on purpose"));
    CallBinding({c, "Missing", {}});
    EXPECT_TRUE(HasLine("E Counter has no operation 'Missing'"));
    CallBinding({nullptr, "Ping", {}});
    EXPECT_TRUE(HasLine("E binding to 'Ping' has no target"));
}

}  // namespace
}  // namespace rh::test
