// Tweens over simulated frames at 60 per second.
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/motion/Tween.h"
#include "tests/engine/EngineFixture.h"

namespace rh::test {
namespace {

// Runs tweens on plain objects for a known number of frames and compares the result with values
// worked out by hand. At 60 frames a second, 30 frames are half a second, so a linear one-second
// tween should then be halfway. Tests start a tween, chain its settings before the first frame,
// advance time and read the transform, a completion callback's counter or the count of active
// tweens. The callbacks capture the test's locals by reference, so those locals have to outlive
// the tweens that use them.
class TweenTest : public EngineTest {
protected:
    GameObject* Thing(glm::vec3 at = glm::vec3(0.0f)) {
        GameObject* o = engine().CreateObject("Thing");
        o->transform.SetLocalPosition(at);
        return o;
    }
    float Y(GameObject* o) const { return o->transform.localPosition().y; }
};

TEST_F(TweenTest, AHopRisesFiveHundredInOneSecondAndComesBackInTheNext) {
    GameObject* body = Thing({2, 7, 3});
    int rises = 0, landings = 0;
    tween::LocalMoveY(body->transform, 507.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        ++rises;
        // The target is worked out when the rise completes, so the position must already be
        // exactly 507 by then; 507 - 500 leads back to the starting height of 7. It also shows
        // that a callback may start a new tween on the same transform.
        tween::LocalMoveY(body->transform, Y(body) - 500.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
            ++landings;
        });
    });
    Frames(30);
    EXPECT_NEAR(Y(body), 257.0f, 0.01f);  // linear: halfway at half time, no snapping
    Frames(30);
    EXPECT_FLOAT_EQ(Y(body), 507.0f);
    EXPECT_EQ(rises, 1);
    Frames(30);  // the fall starts in the frame after the rise ends
    EXPECT_NEAR(Y(body), 257.0f, 0.01f);
    Frames(30);
    EXPECT_FLOAT_EQ(Y(body), 7.0f);
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(rises, 1);
    // The object started at x = 2 and z = 3, and two tweens on Y must leave both exactly as they
    // were.
    EXPECT_EQ(body->transform.localPosition().x, 2.0f);
    EXPECT_EQ(body->transform.localPosition().z, 3.0f);
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenTest, OneAxisLeavesTheOthersFreeForOtherMovers) {
    GameObject* o = Thing();
    tween::LocalMoveY(o->transform, 10.0f, 1.0f);
    for (int i = 0; i < 60; ++i) {
        // Sixty steps of 0.1 add up to 6. A tween that wrote back the whole position it saw at its
        // start would wipe these steps out.
        o->transform.Translate({0.1f, 0, 0});  // something else moves it sideways meanwhile
        Frames(1);
    }
    EXPECT_NEAR(o->transform.localPosition().x, 6.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Y(o), 10.0f);
}

TEST_F(TweenTest, EasingsShapeTheWayButAllArriveAtTheEnd) {
    struct Case {
        Ease ease;
        float atHalf;  // share of the way covered at half time
    };
    const Case cases[] = {{Ease::Linear, 0.5f},    {Ease::OutQuad, 0.75f},   {Ease::InQuad, 0.25f},
                          {Ease::InOutQuad, 0.5f}, {Ease::OutCubic, 0.875f}, {Ease::InCubic, 0.125f}};
    for (const Case& c : cases) {
        // The ease is printed as a number so that a failure tells which case of the table it
        // belongs to.
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.atHalf, 1e-5f) << static_cast<int>(c.ease);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 1.0f), 1.0f);
    }
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);  // overshoots before settling
    // A tween with no easing set eases out.
    GameObject* o = Thing();
    tween::LocalMoveX(o->transform, 100.0f, 1.0f);
    Frames(30);
    // 75 of 100 at half time matches OutQuad; OutCubic would already be at 87.5 and Linear at 50.
    EXPECT_NEAR(o->transform.localPosition().x, 75.0f, 0.5f);
}

TEST_F(TweenTest, YoyoLoopsRunEverySecondPassBackToTheStart) {
    GameObject* o = Thing();
    o->transform.SetLocalScale(glm::vec3(1.0f));
    bool done = false;
    // Three passes of 30 frames each take Y from 1 to 1.4, back to 1 and again to 1.4. An odd
    // number of yoyo passes therefore ends on the target, an even one at the start.
    tween::Scale(o->transform, glm::vec3(1.2f, 1.4f, 0.0f), 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Yoyo)
        .OnComplete([&] { done = true; });
    Frames(30);  // end of pass 1: at the target
    EXPECT_NEAR(o->transform.localScale().y, 1.4f, 1e-4f);
    EXPECT_NEAR(o->transform.localScale().z, 0.0f, 1e-4f);
    Frames(15);  // halfway back
    EXPECT_NEAR(o->transform.localScale().y, 1.2f, 1e-3f);
    Frames(15);
    EXPECT_NEAR(o->transform.localScale().y, 1.0f, 1e-3f);
    // Two passes are over and one remains: the callback belongs to the whole set of loops, not to
    // a single pass.
    EXPECT_FALSE(done);
    Frames(30);  // the third pass ends on the target
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(o->transform.localScale().y, 1.4f);
}

TEST_F(TweenTest, EndlessLoopsNeverCompleteAndRestartJumpsBack) {
    GameObject* a = Thing();
    GameObject* b = Thing();
    bool completed = false;
    tween::LocalMoveY(a->transform, 1.0f, 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo)
        .OnComplete([&] { completed = true; });
    tween::LocalMoveY(b->transform, 1.0f, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
    // Both start at the opposite extreme, so they only pass the checks below if the tween really
    // visits both ends.
    float lowest = 1.0f, highest = 0.0f;
    // 600 frames are 20 full passes of 30 frames, which also puts both tweens on a pass boundary
    // for the check that follows.
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        lowest = std::min(lowest, Y(a));
        highest = std::max(highest, Y(a));
    }
    EXPECT_FALSE(completed);
    EXPECT_LT(lowest, 0.05f);
    EXPECT_GT(highest, 0.95f);
    Frames(6);  // a fifth into a pass: the restarting tween is low again, the yoyo on its way
    // 606 frames leave 6 of 30 into the pass, which is 0.2 of the way.
    EXPECT_NEAR(Y(b), 0.2f, 0.02f);
    EXPECT_EQ(tween::ActiveCount(), 2);
}

TEST_F(TweenTest, GameTimeStopsWithTheTimeScaleRealTimeDoesNot) {
    GameObject* game = Thing();
    GameObject* real = Thing();
    tween::LocalMoveY(game->transform, 1.0f, 1.0f).SetEase(Ease::Linear);
    tween::LocalMoveY(real->transform, 1.0f, 1.0f).SetEase(Ease::Linear).SetUnscaledTime();
    Frames(1);
    // One frame runs first so that the frozen value is not simply the starting position.
    const float before = Y(game);
    engine().time().timeScale = 0.0f;
    Frames(30);
    EXPECT_FLOAT_EQ(Y(game), before);
    // The one frame before the freeze and the 30 during it both count for the unscaled tween.
    EXPECT_NEAR(Y(real), 31.0f / 60.0f, 1e-3f);
}

TEST_F(TweenTest, ATweenDiesWithItsObjectWithoutCompleting) {
    GameObject* o = Thing();
    bool completed = false;
    Tween t = tween::LocalMoveY(o->transform, 5.0f, 0.5f).OnComplete([&] { completed = true; });
    Frames(10);
    EXPECT_TRUE(t.IsActive());
    Destroy(o);
    // Twice the tween's full length, so a completion that was merely delayed would have shown up
    // by now.
    Frames(60);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(completed);
    // On a live tween Kill(true) completes it and calls back, so the check below proves that the
    // handle no longer reaches anything.
    t.SetEase(Ease::Linear).Kill(true);  // a dead handle is harmless
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, KillStopsWhereItIsOrCompletesOnRequest) {
    GameObject* a = Thing();
    GameObject* b = Thing();
    int calls = 0;
    Tween ta =
        tween::LocalMoveY(a->transform, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++calls; });
    Tween tb =
        tween::LocalMoveY(b->transform, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++calls; });
    Frames(30);
    ta.Kill();
    tb.Kill(true);
    EXPECT_NEAR(Y(a), 5.0f, 0.01f);
    EXPECT_FLOAT_EQ(Y(b), 10.0f);
    EXPECT_EQ(calls, 1);
    // Long enough for both to have finished had they still been running, so a second call or
    // further movement would show.
    Frames(60);
    EXPECT_NEAR(Y(a), 5.0f, 0.01f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, TweensSurviveASceneLoadOnlyWithTheirObjects) {
    GameObject* stays = Thing();
    DontDestroyOnLoad(stays);
    GameObject* goes = Thing();
    tween::LocalMoveY(stays->transform, 1.0f, 1.0f).SetEase(Ease::Linear);
    tween::LocalMoveY(goes->transform, 1.0f, 1.0f).SetEase(Ease::Linear);
    WriteScene("Next", R"({"objects": []})");
    ASSERT_TRUE(engine().LoadSceneNow("Next"));
    Frames(60);
    // The count reaches zero in two ways: one tween finished its second, the other went with its
    // object in the scene load. The height of the kept object tells them apart.
    EXPECT_EQ(tween::ActiveCount(), 0);
    EXPECT_FLOAT_EQ(Y(stays), 1.0f);
}

TEST_F(TweenTest, SnappingRoundsToWholeNumbersOnlyWhenAsked) {
    GameObject* a = Thing();
    GameObject* b = Thing();
    tween::LocalMoveX(a->transform, 10.0f, 1.0f).SetEase(Ease::Linear).SetSnapping(true);
    tween::LocalMoveX(b->transform, 10.0f, 1.0f).SetEase(Ease::Linear);
    // Seven frames put the exact value at 10 * 7 / 60 = 1.17, which snaps to 1. Six frames would
    // give 1.0 and hide the difference between the two.
    Frames(7);
    EXPECT_EQ(a->transform.localPosition().x, std::round(a->transform.localPosition().x));
    EXPECT_NE(b->transform.localPosition().x, std::round(b->transform.localPosition().x));
}

}  // namespace
}  // namespace rh::test
