/*
 * Steps frontend components through small scenes: sliding panels, objects turned by drag or
 * button, scroll arrows and a scale pulse. Each test describes its object as JSON and Spawn loads
 * it; the test then sets the pointer, time scale or settings, runs frames and reads the transform,
 * body or log back. Parameterised suites keep the expected values in their cases. Sound and
 * reduced motion are static state, so the tests about them set them explicitly.
 */
#include <gtest/gtest.h>

#include "frontend/RotateOnDrag.h"
#include "frontend/ScaleEffect.h"
#include "frontend/ScrollBtnMove.h"
#include "frontend/UISlideIn.h"
#include "frontend/rotatingObj.h"
#include "platform/engine/PlayerSettings.h"
#include "platform/engine/Ui.h"
#include "tests/frontend/FrontendFixture.h"

namespace rh::test {
namespace {

// The angle between two orientations, in degrees.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // Quaternions of opposite sign are the same orientation, so the sign is dropped; equal
    // orientations could otherwise come out 360 degrees apart. The cap keeps rounding from taking
    // acos outside its domain and yielding NaN.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(d));
}

class WidgetTest : public FrontendTest {
protected:
    // The text is pasted into the objects array, so it may hold several objects separated by
    // commas, as long as one is named Widget. gtest's ASSERT macros need a void function, hence
    // EXPECT here.
    GameObject* Spawn(const std::string& json) {
        WriteScene("Widget", R"({"objects": [)" + json + "]}");
        EXPECT_TRUE(engine().LoadSceneNow("Widget"));
        return Object("Widget");
    }
};

struct SlideCase {
    SlideType type;
    float smooth;
    glm::vec2 start;     // the offset from the resting place right after it is shown
    // This is 1 minus the smoothstep of smooth: 0.25 covers 3 * 0.0625 - 2 * 0.015625 = 0.15625
    // and leaves 0.84375.
    float leftAfterOne;  // the share of that offset left after one frame
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const SlideCase& c, std::ostream* os) {
    *os << "type " << static_cast<int>(c.type) << ", smooth " << c.smooth;
}
class Slide : public WidgetTest, public ::testing::WithParamInterface<SlideCase> {};

// The start offset must be there as soon as the panel is shown, before any frame. Each frame then
// leaves the same share of what remains: 720 with a blend of 0.5 becomes 360, then 180. Type 7
// matches no side and must stay at rest.
TEST_P(Slide, APanelStartsOneScreenAwayAndClosesInBySmoothStepEachFrame) {
    const SlideCase& c = GetParam();
    const glm::vec2 rest{30.0f, -40.0f};
    GameObject* panel = Spawn(R"({"name": "Widget", "active": false, "components": [
        {"type": "RectTransform", "fields": {"anchoredPosition": [30, -40]}},
        {"type": "UISlideIn", "fields": {"slideType": )" +
                              std::to_string(static_cast<int>(c.type)) + R"(, "smooth": )" +
                              std::to_string(c.smooth) + "}}]}");
    auto* rect = panel->GetComponent<RectTransform>();
    panel->SetActive(true);
    EXPECT_EQ(rect->anchoredPosition, rest + c.start);
    Time::SetTimeScale(0.0f);  // the slide does not care
    Frames(1);
    EXPECT_NEAR(rect->anchoredPosition.x, rest.x + c.start.x * c.leftAfterOne, 1e-3);
    EXPECT_NEAR(rect->anchoredPosition.y, rest.y + c.start.y * c.leftAfterOne, 1e-3);
    Frames(1);
    EXPECT_NEAR(glm::length(rect->anchoredPosition - rest),
                glm::length(c.start) * c.leftAfterOne * c.leftAfterOne, 1e-2);
}

// The screen is 1280 x 720 pixels, added to canvas units as they are.
INSTANTIATE_TEST_SUITE_P(
    TypesAndBlends, Slide,
    ::testing::Values(SlideCase{SlideType::FromBottom, 0.5f, {0, -720}, 0.5f},
                      SlideCase{SlideType::FromTop, 0.5f, {0, 720}, 0.5f},
                      SlideCase{SlideType::FromLeft, 0.5f, {-1280, 0}, 0.5f},
                      SlideCase{SlideType::FromRight, 0.5f, {1280, 0}, 0.5f},
                      SlideCase{SlideType::FromLeft, 0.0f, {-1280, 0}, 1.0f},
                      SlideCase{SlideType::FromTop, 1.0f, {0, 720}, 0.0f},
                      SlideCase{SlideType::FromRight, 1.7f, {1280, 0}, 0.0f},  // clamped to 1
                      SlideCase{SlideType::FromBottom, 0.25f, {0, -720}, 1.0f - 0.15625f},
                      SlideCase{static_cast<SlideType>(7), 0.5f, {0, 0}, 0.0f}));

// Loaded visible, the panel starts at -1280 and one frame halves that. Showing it again adds the
// screen to the place reached, not to the resting place: -640 - 1280 = -1920. Forty more halvings
// leave far less than the tolerance, so the next show starts at -1280.
TEST_F(WidgetTest, ShowingAPanelAgainAddsAScreenToWhereTheSlideStands) {
    GameObject* panel = Spawn(R"({"name": "Widget", "components": [
        {"type": "RectTransform", "fields": {"anchoredPosition": [0, 0]}},
        {"type": "UISlideIn", "fields": {"slideType": 2, "smooth": 0.5}}]})");
    auto* rect = panel->GetComponent<RectTransform>();
    Frames(1);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, -640.0f);
    panel->SetActive(false);
    Frames(3);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, -640.0f) << "hidden, the slide stands still";
    panel->SetActive(true);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, -640.0f - 1280.0f);
    Frames(40);
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_NEAR(rect->anchoredPosition.x, -1280.0f, 1e-3) << "settled, it starts one screen away again";
}

struct DragCase {
    float pointerX;  // where the drag goes, from a press at x = 200
    float degreesY;  // the resulting turn about Y
};
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << "drag to x " << c.pointerX << ", turn " << c.degreesY;
}
class Drag : public WidgetTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drag, TheTurnIsAWholeNumberOfStepsWithHalvesGoingToTheEvenStep) {
    GameObject* o = Spawn(R"({"name": "Widget", "components": [{"type": "RotateOnDrag", "fields": {
        "rotationSpeed": 1, "rotationVector": [0, 1, 0], "mouseAxis": [1, 0], "stepAngle": [90, 90, 90]}}]})");
    auto* drag = o->GetComponent<RotateOnDrag>();
    engine().input().pointer = {200.0f, 300.0f};
    drag->OnMouseDown();
    engine().input().pointer = {GetParam().pointerX,
                                650.0f};  // the height does not count with mouseAxis (1, 0)
    drag->OnMouseDrag();
    EXPECT_LT(AngleBetween(o->transform.rotation(), QuatFromEuler({0, GetParam().degreesY, 0})), 0.01f);
}

// d = 200 - x degrees; 45 and -45 round to 0, 135 to 180, -135 to -180; right of the press turns back.
INSTANTIATE_TEST_SUITE_P(Steps, Drag,
                         ::testing::Values(DragCase{200, 0}, DragCase{155, 0}, DragCase{245, 0},
                                           DragCase{65, 180}, DragCase{335, -180}, DragCase{100, 90},
                                           DragCase{290, -90}, DragCase{154, 90}));

// The turn is measured from the press, not added to the previous drag: 45 pixels at speed 2 are 90
// degrees, two steps on top of the starting 90. Back at the press height the turn is zero,
// whatever x is.
TEST_F(WidgetTest, ADragStartsFromTheOrientationAtThePressAndComesBackToIt) {
    GameObject* o =
        Spawn(R"({"name": "Widget", "rotation": [0, 90, 0], "components": [{"type": "RotateOnDrag",
        "fields": {"rotationSpeed": 2, "rotationVector": [0, 1, 0], "mouseAxis": [0, 1], "stepAngle": [45, 45, 45]}}]})");
    auto* drag = o->GetComponent<RotateOnDrag>();
    const glm::quat start = o->transform.rotation();
    engine().input().pointer = {10.0f, 100.0f};
    drag->OnMouseDown();
    engine().input().pointer = {900.0f, 55.0f};  // 45 pixels up: 90 degrees more
    drag->OnMouseDrag();
    EXPECT_LT(AngleBetween(o->transform.rotation(), QuatFromEuler({0, 180, 0})), 0.01f);
    engine().input().pointer = {0.0f, 100.0f};
    drag->OnMouseDrag();
    EXPECT_LT(AngleBetween(o->transform.rotation(), start), 0.01f);
}

class Spin : public WidgetTest, public ::testing::WithParamInterface<std::pair<const char*, float>> {};

// Calling the operation by name also proves that it can be found under that name. The turn must
// come even at time scale zero. The first check proves its direction, the second its size.
TEST_P(Spin, FromTheIdentityOneFrameTurnsExactlyTwoDegreesAboutY) {
    GameObject* o = Spawn(R"({"name": "Widget", "components": [{"type": "rotatingObj"}]})");
    auto* spin = o->GetComponent<rotatingObj>();
    spin->type().FindOperation(GetParam().first)->call(*spin, {});
    Frames(1);  // the first frame starts it
    o->transform.SetLocalRotation(glm::quat(1, 0, 0, 0));
    Time::SetTimeScale(0.0f);
    Frames(1);
    const glm::quat want = QuatFromEuler({0, GetParam().second, 0});
    EXPECT_LT(AngleBetween(o->transform.rotation(), want), 1e-3f);
    EXPECT_NEAR(AngleBetween(o->transform.rotation(), glm::quat(1, 0, 0, 0)), 2.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Buttons, Spin,
                         ::testing::Values(std::pair{"click", -2.0f}, std::pair{"click2", 2.0f}));

// The opposite turns must leave less than one degree after ten frames, though one flag alone gives
// two in a single frame from the identity. Each flag has its own release, so both are called.
TEST_F(WidgetTest, BothSpinFlagsNearlyCancelAndReleasingStops) {
    GameObject* o = Spawn(R"({"name": "Widget", "components": [{"type": "rotatingObj"}]})");
    auto* spin = o->GetComponent<rotatingObj>();
    spin->click();
    spin->click2();
    Frames(10);
    EXPECT_LT(AngleBetween(o->transform.rotation(), glm::quat(1, 0, 0, 0)), 1.0f);
    spin->clickexit();
    spin->clickexit2();
    const glm::quat held = o->transform.rotation();
    Frames(5);
    EXPECT_EQ(o->transform.rotation(), held);
}

// With sound off the list must still move but add no P line to the log; with it on, a press adds
// exactly one and stopping adds none. Up is negative x, down is positive.
TEST_F(WidgetTest, ScrollArrowsMoveAlongXAndClickOnlyWithSoundOn) {
    GameObject* o =
        Spawn(R"({"name": "Arrow", "components": [{"type": "AudioSource", "fields": {"clip": "arrow"}}]},
        {"name": "Widget", "components": [{"type": "Rigidbody2D"},
          {"type": "ScrollBtnMove", "fields": {"moveSpeed": 300, "Arrowsound": {"ref": "Arrow"}}}]})");
    Frames(1);
    auto* list = o->GetComponent<ScrollBtnMove>();
    auto* body = o->GetComponent<Rigidbody2D>();
    GameManager::Instance().isSound = false;
    list->MoveUp();
    EXPECT_EQ(body->velocity, glm::vec2(-300, 0));
    EXPECT_EQ(Count("P arrow"), 0);
    GameManager::Instance().isSound = true;
    list->MoveDown();
    EXPECT_EQ(body->velocity, glm::vec2(300, 0));
    EXPECT_EQ(Count("P arrow"), 1);
    list->StopMoving();
    EXPECT_EQ(body->velocity, glm::vec2(0, 0));
    EXPECT_EQ(Count("P arrow"), 1);
}

// The pulse takes half a second out and half a second back. Only scaleX and scaleY are given, yet
// z falls to about 0 at the far end, where x reaches 1.2.
TEST_F(WidgetTest, ThePulseDrivesZTowardsZeroWithXAndYAndComesBack) {
    GameObject* o = Spawn(
        R"({"name": "Widget", "components": [{"type": "ScaleEffect", "fields": {"scaleX": 1.2, "scaleY": 0.8}}]})");
    Frames(1);
    Seconds(0.25);
    const glm::vec3 mid = o->transform.localScale();
    EXPECT_GT(mid.x, 1.0f);
    EXPECT_LT(mid.y, 1.0f);
    EXPECT_LT(mid.z, 1.0f);
    EXPECT_GT(mid.z, 0.0f);
    Seconds(0.25);
    EXPECT_NEAR(o->transform.localScale().z, 0.0f, 0.05f);
    EXPECT_NEAR(o->transform.localScale().x, 1.2f, 0.02f);
    Seconds(0.5);
    EXPECT_NEAR(o->transform.localScale().z, 1.0f, 0.05f);
    EXPECT_NEAR(o->transform.localScale().y, 1.0f, 0.02f);
}

// Reduced motion: a panel appears where it rests and a pulse never starts; with it off again both move.
TEST_F(WidgetTest, WithReducedMotionPanelsDoNotSlideAndNothingPulses) {
    PlayerSettings::SetReducedMotion(true);
    GameObject* o = Spawn(R"({"name": "Widget", "active": false, "components": [
        {"type": "RectTransform", "fields": {"anchoredPosition": [30, -40]}},
        {"type": "UISlideIn", "fields": {"slideType": 2, "smooth": 0.5}},
        {"type": "ScaleEffect", "fields": {"scaleX": 1.2, "scaleY": 0.8}}]})");
    auto* rect = o->GetComponent<RectTransform>();
    o->SetActive(true);
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(30, -40));
    Seconds(0.5);
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(30, -40));
    EXPECT_EQ(o->transform.localScale(), glm::vec3(1.0f));

    // A slide takes its start offset when the panel is shown, so the panel must be hidden and
    // shown again: 30 - 1280 = -1250.
    PlayerSettings::SetReducedMotion(false);
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(30 - 1280, -40));
}

// The desktop's own wish counts until the player chooses in the settings.
TEST_F(WidgetTest, ReducedMotionFollowsTheDesktopUntilThePlayerChooses) {
    // Each choice is set against the opposite desktop wish, off against on and then on against
    // off, so neither result could come from the desktop.
    PlayerSettings::SetDesktopReducedMotion(true);
    EXPECT_TRUE(PlayerSettings::ReducedMotion());
    PlayerSettings::SetReducedMotion(false);
    EXPECT_FALSE(PlayerSettings::ReducedMotion());
    PlayerSettings::SetDesktopReducedMotion(false);
    PlayerSettings::SetReducedMotion(true);
    EXPECT_TRUE(PlayerSettings::ReducedMotion());
}

}  // namespace
}  // namespace rh::test
