// A trolley ride put together from the pieces the game uses: a kinematic cart on a path follower, the
// character standing on its body, a hop tweened on the body, and a derailment handed to gravity.
#include "platform/engine/GameObject.h"
#include "platform/motion/PathFollower.h"
#include "platform/motion/Tween.h"
#include "platform/physics/CharacterBody.h"
#include "tests/physics/PhysicsFixture.h"

namespace rh::test {
namespace {

class RideTest : public PhysicsTest {
protected:
    RideTest() {
        Solid("Start", {0, -0.5f, 0}, {6, 1, 6});
        trolley = Trigger("Trolley", {0, 0.5f, 0}, {2, 2, 2});
        trolley->AddComponent<Rigidbody>()->isKinematic = true;
        cart = Solid("Body", {0, 0, 0}, {2, 1, 2}, trolley);
        follower = trolley->AddComponent<PathFollower>();
        follower->points = {{0, 0.5f, 0}, {10, 0.5f, 0}, {20, 0.5f, 0}, {30, 0.5f, 0}};
        follower->speed = 5.0f;
        follower->orientToPath = false;
        player = engine().CreateObject("Character");
        player->tag = "Player";
        auto* capsule = player->AddComponent<CapsuleCollider>();
        capsule->radius = 0.35f;
        capsule->height = 1.8f;
        capsule->center = {0, 0.9f, 0};
        player->AddComponent<CharacterBody>();
        player->AddComponent<ContactLog>();
        player->transform.SetLocalPosition({0, 1.2f, 0});
    }
    glm::vec3 PlayerAt() const { return player->transform.position(); }

    GameObject* trolley;
    GameObject* cart;
    GameObject* player;
    PathFollower* follower;
};

TEST_F(RideTest, TheCartCarriesItsRiderHopsWithItAndFallsWhenDerailed) {
    Seconds(0.5);
    ASSERT_NEAR(PlayerAt().y, 1.0f, 0.05f);  // standing on the cart's top
    EXPECT_EQ(Contacts(), (std::vector<std::string>{"Trolley enter Character", "Character enter Trolley"}));

    player->transform.SetParent(&cart->transform);  // boarding, as the ride does
    follower->StartMoving();
    Seconds(1.0);
    EXPECT_NEAR(trolley->transform.position().x, 5.0f, 0.1f);
    EXPECT_NEAR(PlayerAt().x, trolley->transform.position().x, 0.05f);
    EXPECT_NEAR(PlayerAt().y, 1.0f, 0.05f);

    bool landed = false;
    tween::LocalMoveY(cart->transform, 3.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        tween::LocalMoveY(cart->transform, 0.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
            landed = true;
        });
    });
    Seconds(0.5);
    EXPECT_GT(PlayerAt().y, 3.5f);  // lifted with the hop
    Seconds(0.6);
    EXPECT_TRUE(landed);
    EXPECT_NEAR(PlayerAt().y, 1.0f, 0.1f);

    // Derailed: the follower goes, the rider is let go, and the cart falls.
    Destroy(follower);
    player->transform.SetParent(nullptr);
    trolley->GetComponent<Rigidbody>()->isKinematic = false;
    const float x = trolley->transform.position().x;
    Seconds(1.0);
    EXPECT_LT(trolley->transform.position().y, -2.0f);
    EXPECT_NEAR(trolley->transform.position().x, x, 0.5f);
    EXPECT_LT(PlayerAt().y, -2.0f);
}

}  // namespace
}  // namespace rh::test
