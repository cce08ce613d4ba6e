// The flat body that scrolls user-interface lists.
#include "platform/engine/GameObject.h"
#include "platform/engine/Ui.h"
#include "platform/physics/Rigidbody2D.h"
#include "tests/engine/EngineFixture.h"

namespace rh::test {
namespace {

// Sets a velocity on a flat body, runs frames and reads how far its object has moved. The
// fixture's object has a rectangle, so its movement appears in the anchored position; the last
// test leaves the rectangle out and reads the local position instead.
class Body2DTest : public EngineTest {
protected:
    Body2DTest() {
        list = engine().CreateObject("Content");
        rect = list->AddComponent<RectTransform>();
        body = list->AddComponent<Rigidbody2D>();
    }
    GameObject* list;
    RectTransform* rect;
    Rigidbody2D* body;
};

TEST_F(Body2DTest, KeepsItsVelocityUntilToldOtherwise) {
    Frames(1);
    body->velocity = {-300, 0};
    Frames(60);
    // The slack of 6 is what a speed of 300 covers in 0.02 seconds.
    EXPECT_NEAR(rect->anchoredPosition.x, -300.0f, 6.0f);  // a second of fixed steps, give or take one
    EXPECT_FLOAT_EQ(body->velocity.x, -300.0f);
    body->velocity = {0, 0};
    const float x = rect->anchoredPosition.x;
    Frames(30);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, x);
}

TEST_F(Body2DTest, StopsAgainstItsLimitsAndSlowsByItsDamping) {
    body->useLimits = true;
    body->min = {-100, 0};
    body->max = {100, 0};
    body->velocity = {500, 0};
    // Unlimited, the body would be near 500 by now; reaching the limit also takes its speed away.
    Frames(60);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 100.0f);
    EXPECT_FLOAT_EQ(body->velocity.x, 0.0f);

    body->useLimits = false;
    body->linearDamping = 2.0f;
    body->velocity = {-100, 0};
    // Undamped, two seconds at -100 would end near -100. With damping 2 the speed decays roughly
    // as e^(-2t), so the total way is about 100 / 2 = 50, from 100 to around 50.
    Frames(120);
    EXPECT_LT(std::abs(body->velocity.x), 10.0f);
    EXPECT_GT(rect->anchoredPosition.x, 100.0f - 60.0f);  // coasted to a stop well short of 200 units
}

TEST_F(Body2DTest, TimeScaleZeroHoldsTheList) {
    body->velocity = {200, 0};
    engine().time().timeScale = 0.0f;
    Frames(60);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 0.0f);
}

TEST_F(Body2DTest, WithoutARectangleItMovesTheLocalPosition) {
    GameObject* o = engine().CreateObject("Plain");
    auto* b = o->AddComponent<Rigidbody2D>();
    b->velocity = {0, 50};
    Frames(60);
    // One second at 50 units a second, with a little slack for the fixed steps.
    EXPECT_NEAR(o->transform.localPosition().y, 50.0f, 1.5f);
    EXPECT_FLOAT_EQ(o->transform.localPosition().z, 0.0f);
}

}  // namespace
}  // namespace rh::test
