// Rigid bodies: kinematic ones follow their objects, dynamic ones fall and collide, and a switch
// from kinematic to dynamic hands the body to gravity.
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Rendering.h"
#include "tests/physics/PhysicsFixture.h"

namespace rh::test {
namespace {

// Places colliders and bodies in a small world, lets simulated time pass and checks where things
// ended up, what a ray meets or which callbacks arrived. Game code and physics both write to the
// same transforms: a kinematic body takes its place from its object, while a dynamic one gives its
// object the place the simulation finds. Several tests therefore run a short stretch first, so
// that the world already knows the bodies before the game changes them.
class BodyTest : public PhysicsTest {
protected:
    // A cart as a trolley is built: the object with its boarding trigger and body, the solid cart as child 0.
    GameObject* Cart(glm::vec3 at) {
        GameObject* cart = Trigger("Trolley", at, {2, 2, 3});
        cart->AddComponent<Rigidbody>()->isKinematic = true;
        Solid("Body", {0, 0, 0}, {1.5f, 1, 2.5f}, cart);
        return cart;
    }
};

TEST_F(BodyTest, AKinematicCartSwitchedToDynamicFallsAndLands) {
    // The ground box is 1 high and centred at -0.5, so its top lies at y = 0 and resting heights
    // can be read directly.
    Solid("Ground", {0, -0.5f, 0}, {30, 1, 30});
    GameObject* cart = Cart({0, 5, 0});
    Seconds(1.0);
    EXPECT_FLOAT_EQ(cart->transform.position().y, 5.0f);  // kinematic: physics leaves it alone

    cart->GetComponent<Rigidbody>()->isKinematic = false;
    // With a gravity of about 9.8, 0.3 seconds give a drop of about 0.44 and a speed of about 2.9,
    // well clear of both bounds.
    Seconds(0.3);
    EXPECT_LT(cart->transform.position().y, 4.8f);
    EXPECT_LT(cart->GetComponent<Rigidbody>()->velocity.y, -1.0f);
    // The trigger is 2 high and would hold the cart at y = 1 if it counted as solid; the child, 1
    // high, lets it down to 0.5.
    Seconds(3.0);
    // It lands on its solid child (half its height above the ground), not on the trigger.
    EXPECT_NEAR(cart->transform.position().y, 0.5f, 0.06f);
}

TEST_F(BodyTest, AKinematicBodyFollowsItsObjectAndPushesDynamicBodies) {
    Solid("Ground", {0, -0.5f, 0}, {30, 1, 30});
    GameObject* pusher = Solid("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
    pusher->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* crate = Solid("Crate", {0, 0.5f, 0}, {1, 1, 1});
    crate->AddComponent<Rigidbody>();
    // The gap between the two facing sides is 2 units, so contact comes after about 40 frames and
    // the other 80 push.
    for (int i = 0; i < 120; ++i) {
        pusher->transform.Translate({0.05f, 0, 0});  // 3 units a second, moved by the game
        Frames(1);
    }
    // 120 steps of 0.05 from -3 end at exactly 3: the crate's resistance must not hold a kinematic
    // body back.
    EXPECT_NEAR(pusher->transform.position().x, 3.0f, 1e-4f);
    EXPECT_GT(crate->transform.position().x, 3.5f);  // shoved ahead of the pusher
}

TEST_F(BodyTest, ADynamicBodyMovedByTheGameJumpsThereAndKeepsASetVelocity) {
    GameObject* ball = Ball("Ball", {0, 10, 0});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->useGravity = false;
    // Lets the simulation take the ball in at its old place, so the move below has to override a
    // position it already holds.
    Seconds(0.2);
    ball->transform.SetPosition({4, 2, 0});
    rb->velocity = {1, 0, 0};
    Seconds(1.0);
    // One second at speed 1 from the new x of 4. A body that fell back to its old place would be
    // near x = 1 and y = 10.
    EXPECT_NEAR(ball->transform.position().x, 5.0f, 0.05f);
    EXPECT_NEAR(ball->transform.position().y, 2.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity.x, 1.0f, 1e-3f);
}

TEST_F(BodyTest, ASolidChildMovedInsideItsBodyCarriesItsShape) {
    GameObject* cart = Cart({0, 0, 0});
    GameObject* body = &cart->GetChild(0);
    GameObject* ball = Ball("Ball", {0, 3, 0}, 0.25f);
    // Without gravity the ball would hang still at y = 3, so any movement has to come from the
    // cart's shape.
    ball->GetComponent<Rigidbody>()->useGravity = false;
    Seconds(0.1);
    // Multiplying by (1, 0, 1) clears the old height before 3 is added, which puts the box right
    // where the ball is. The cart itself stays put; just the child moves.
    body->transform.SetLocalPosition(body->transform.localPosition() * glm::vec3(1, 0, 1) +
                                     glm::vec3(0, 3.0f, 0));  // the body hops up into the ball
    Seconds(0.5);
    EXPECT_GT(glm::length(ball->transform.position() - glm::vec3(0, 3, 0)), 0.2f);
}

TEST_F(BodyTest, RaysHitTheNearestSolidColliderAndSkipTriggersUnlessAsked) {
    Trigger("Mist", {0, 0, 3}, {2, 2, 1});
    Solid("Wall", {0, 0, 6}, {4, 4, 1});
    Seconds(0.05);
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, 20, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Wall");
    // The wall is 1 thick around z = 6, so its near face is at 5.5. The mist in front of it starts
    // at 2.5.
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, 20, hit, true));
    EXPECT_EQ(hit.collider->gameObject().name, "Mist");
    // Pointing the other way there is nothing to hit, and the result is false.
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, -1}, 20, hit));
}

// Counts the pointer presses and drags that reach its object.
class PressLog : public Component {
public:
    int downs = 0, drags = 0, ups = 0;
    void OnMouseDown() override { ++downs; }
    void OnMouseDrag() override { ++drags; }
    void OnMouseUp() override { ++ups; }
};
RH_REGISTER(PressLog);

TEST_F(BodyTest, APressOverAColliderReachesItsObject) {
    GameObject* cam = engine().CreateObject("Main Camera");
    cam->AddComponent<Camera>();
    GameObject* model = Solid("Model", {0, 0, 5}, {1, 1, 1});
    auto* log = model->AddComponent<PressLog>();
    // Stands beside the line of sight, to show that a press goes to the object under the pointer
    // and not to every listener.
    GameObject* other = Solid("Other", {3, 0, 5}, {1, 1, 1});
    auto* otherLog = other->AddComponent<PressLog>();
    Frames(2);
    const glm::vec2 centre(engine().settings().screenWidth / 2.0f, engine().settings().screenHeight / 2.0f);
    engine().input().PointerDown(centre);
    Frames(1);
    engine().input().PointerMove(centre + glm::vec2(40, 0));
    // The pointer moves once but three frames pass, and at least three drags are expected: a held
    // press reports a drag per frame, even when the pointer rests.
    Frames(3);
    engine().input().PointerUp(centre + glm::vec2(40, 0));
    Frames(1);
    EXPECT_EQ(log->downs, 1);
    EXPECT_GE(log->drags, 3);
    EXPECT_EQ(log->ups, 1);
    EXPECT_EQ(otherLog->downs, 0);
}

TEST_F(BodyTest, ScenesPlaceCollidersAndBodiesByFieldName) {
    WriteScene("Yard", R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
      {"name": "Gate", "position": [0, 2, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [3, 0.2, 3], "isTrigger": true}},
                      {"type": "ContactLog"}]},
      {"name": "Rock", "position": [0, 4, 0],
       "components": [{"type": "SphereCollider", "fields": {"radius": 0.25, "center": [0, 0.25, 0]}},
                      {"type": "Rigidbody", "fields": {"mass": 3, "isKinematic": false, "useGravity": true}}]},
      {"name": "Post", "position": [5, 0, 0],
       "components": [{"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 2}},
                      {"type": "Rigidbody", "fields": {"isKinematic": true}}]}
    ]})");
    ASSERT_TRUE(engine().LoadSceneNow("Yard"));
    Seconds(3.0);
    // The gate is a trigger, so the falling rock passes through it and leaves one enter and one
    // exit.
    EXPECT_EQ(Contacts(), (std::vector<std::string>{"Gate enter Rock", "Gate exit Rock"}));
    // The sphere's centre offset equals its radius, 0.25, so the rock's origin is at its lowest
    // point and comes to rest at ground level.
    EXPECT_NEAR(engine().Find("Rock")->transform.position().y, 0.0f, 0.05f);  // its sphere sits 0.25 up
    EXPECT_FLOAT_EQ(engine().Find("Post")->transform.position().y, 0.0f);
}

}  // namespace
}  // namespace rh::test
