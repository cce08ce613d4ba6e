// Keyframe clips played by animator states.
#include "platform/engine/GameObject.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Ui.h"
#include "platform/motion/KeyframeAnimator.h"
#include "tests/engine/EngineFixture.h"

namespace rh::test {
namespace {

// Plays short keyframe clips on objects of a headless engine, runs a number of frames and compares
// the animated values with ones worked out by hand. At 60 frames a second, 30 frames are half a
// second, and values between two keys lie on a straight line. The first four tests fill in states
// and clips in code, and a clip belongs to the state whose name it carries; the last two load them
// from scene JSON, once correctly and once with an unknown property.
class KeyframeAnimatorTest : public EngineTest {
protected:
    // Builds one curve. An empty path animates the animator's own object, any other path names a
    // child; each key is a time in seconds and three numbers.
    static AnimationCurve Curve(CurveProperty p, std::vector<Keyframe> keys, std::string path = "") {
        AnimationCurve c;
        c.property = p;
        c.path = std::move(path);
        c.keys = std::move(keys);
        return c;
    }
};

TEST_F(KeyframeAnimatorTest, ALoopingClipRepeatsAndAOnceClipHoldsItsLastKey) {
    GameObject* o = engine().CreateObject("Platform");
    auto* anim = o->AddComponent<KeyframeAnimator>();
    // "Still" has no clip, so a state may exist without animating anything.
    anim->states = {"Still", "Slide", "Drop"};
    anim->clips = {
        {"Slide", true, {Curve(CurveProperty::Position, {{0, {0, 0, 0}}, {2, {4, 0, 0}}})}},
        {"Drop", false, {Curve(CurveProperty::Position, {{0, {0, 5, 0}}, {1, {0, 1, 0}}})}},
    };
    anim->Play("Slide");
    Frames(60);
    // One second into a 2 s slide from x 0 to 4 gives 2.
    EXPECT_NEAR(o->transform.localPosition().x, 2.0f, 0.01f);
    Frames(90);  // 2.5 s: half a second into the second loop
    EXPECT_NEAR(o->transform.localPosition().x, 1.0f, 0.01f);

    anim->Play("Drop");
    EXPECT_FLOAT_EQ(o->transform.localPosition().y, 5.0f);  // played from its start at once
    // Half of the 1 s drop from y 5 to 1 gives 3, and the clip is still running.
    Frames(30);
    EXPECT_NEAR(o->transform.localPosition().y, 3.0f, 0.01f);
    EXPECT_FALSE(anim->Finished());
    // Now 2.5 s after Play, well past the last key, so the value must be exactly that key's.
    Frames(120);
    EXPECT_FLOAT_EQ(o->transform.localPosition().y, 1.0f);
    EXPECT_TRUE(anim->Finished());
}

TEST_F(KeyframeAnimatorTest, RotationScaleAndAlphaReachChildrenByPath) {
    GameObject* o = engine().CreateObject("Fader");
    GameObject* glow = engine().CreateObject("Glow", o);
    auto* image = glow->AddComponent<Image>();
    auto* fade = o->AddComponent<ScreenFade>();
    auto* anim = o->AddComponent<KeyframeAnimator>();
    anim->states = {"FadeOut"};
    // Alpha is read from the first of the three numbers. Without a path it drives the ScreenFade
    // on the object itself, with "Glow" the child's Image. No child is called "Missing": that
    // curve must be passed over without stopping the others.
    anim->clips = {{"FadeOut",
                    false,
                    {Curve(CurveProperty::Alpha, {{0, {0, 0, 0}}, {1, {1, 0, 0}}}),
                     Curve(CurveProperty::Alpha, {{0, {1, 0, 0}}, {1, {0, 0, 0}}}, "Glow"),
                     Curve(CurveProperty::Rotation, {{0, {0, 0, 0}}, {1, {0, 90, 0}}}, "Glow"),
                     Curve(CurveProperty::Scale, {{0, {1, 1, 1}}, {1, {2, 2, 2}}}, "Missing")}}};
    anim->Play("FadeOut");
    Frames(30);
    EXPECT_NEAR(fade->alpha, 0.5f, 0.01f);
    EXPECT_NEAR(image->color.a, 0.5f, 0.01f);
    EXPECT_NEAR(glow->transform.localEulerAngles().y, 45.0f, 0.5f);
    // 1.5 s in all, past the end at 1 s, so both alphas must have reached their last keys exactly.
    Frames(60);
    EXPECT_FLOAT_EQ(fade->alpha, 1.0f);
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
}

TEST_F(KeyframeAnimatorTest, InStepWithPhysicsItMovesOnlyInFixedSteps) {
    GameObject* o = engine().CreateObject("Platform");
    auto* anim = o->AddComponent<KeyframeAnimator>();
    anim->states = {"Move"};
    // Moves 1 unit a second, so a fixed step of 1/50 s moves it 0.02. The clip lasts 10 s, far
    // longer than the test, so no loop restart disturbs the differences.
    anim->clips = {{"Move", true, {Curve(CurveProperty::Position, {{0, {0, 0, 0}}, {10, {10, 0, 0}}})}}};
    anim->updateMode = AnimatorUpdateMode::AnimatePhysics;
    anim->Play("Move");
    Frames(1);
    // At 60 frames a second and 50 steps, some frames have no step: the platform stands still in those.
    int stills = 0;
    float last = o->transform.localPosition().x;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        const float x = o->transform.localPosition().x;
        // Comparing floats exactly is right here: in a frame without a fixed step the position is
        // not changed at all.
        if (x == last)
            ++stills;
        else
            EXPECT_NEAR(x - last, 0.02f, 1e-4f);  // exactly one fixed step's worth
        last = x;
    }
    // 60 frames last one second and hold 50 steps, which leaves 10 frames without one.
    EXPECT_EQ(stills, 10);
}

TEST_F(KeyframeAnimatorTest, LayersPlayTheirOwnStates) {
    GameObject* o = engine().CreateObject("Door");
    auto* anim = o->AddComponent<KeyframeAnimator>();
    anim->states = {"Closed", "Open", "Glow"};
    anim->clips = {{"Open", false, {Curve(CurveProperty::Position, {{0, {0, 0, 0}}, {1, {0, 3, 0}}})}},
                   {"Glow", false, {Curve(CurveProperty::Scale, {{0, {1, 1, 1}}, {1, {2, 2, 2}}})}}};
    // Each layer keeps its own current state. The two clips animate different properties, so both
    // results can be seen on the same object.
    anim->Play("Open", 0);
    anim->Play("Glow", 1);
    // Slightly over the 1 s both clips last, so each holds its last key.
    Frames(70);
    EXPECT_EQ(anim->CurrentState(0), "Open");
    EXPECT_EQ(anim->CurrentState(1), "Glow");
    EXPECT_FLOAT_EQ(o->transform.localPosition().y, 3.0f);
    EXPECT_FLOAT_EQ(o->transform.localScale().x, 2.0f);
}

TEST_F(KeyframeAnimatorTest, ScenesDescribeClipsAndGameCodeFindsItAsAnAnimator) {
    WriteScene("Lift", R"({"objects": [
      {"name": "Lift", "components": [{"type": "KeyframeAnimator", "fields": {
        "states": ["Idle", "Up"], "updateMode": 0,
        "clips": [{"state": "Up", "loop": false, "curves": [
          {"property": "position", "keys": [{"t": 1, "v": [0, 4, 0]}, {"t": 0, "v": [0, 0, 0]}]}]}]}}]}
    ]})");
    ASSERT_TRUE(engine().LoadSceneNow("Lift"));
    GameObject* lift = engine().Find("Lift");
    // Asks for the base type, so game code need not know which kind of animator the scene uses.
    Animator* anim = lift->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    // Nothing has been played yet: the first state in the list is the current one.
    EXPECT_EQ(anim->CurrentState(), "Idle");
    CallBinding(Binding{anim, "Play", Value(std::string("Up"))});  // bound by name, as a button would
    Frames(30);
    EXPECT_NEAR(lift->transform.localPosition().y, 2.0f, 0.1f);  // keys were sorted by time
}

TEST_F(KeyframeAnimatorTest, ABadPropertyInASceneNamesThePlace) {
    WriteScene("Bad", R"({"objects": [
      {"name": "Lift", "components": [{"type": "KeyframeAnimator", "fields": {
        "states": ["Up"], "clips": [{"state": "Up", "curves": [{"property": "colour", "keys": [{"t": 0, "v": 1}]}]}]}}]}
    ]})");
    // One unknown property fails the whole load. The reason goes to the transcript, which is
    // searched for the offending word rather than for a complete line.
    EXPECT_FALSE(engine().LoadSceneNow("Bad"));
    bool named = false;
    for (auto& l : lines) named |= l.find("unknown animated property 'colour'") != std::string::npos;
    EXPECT_TRUE(named);
}

}  // namespace
}  // namespace rh::test
