// The victory shot's pivot carries the camera round the rider: a tree (decor) on one side of the circle
// and a wall on the other never come between the camera and the rider, nor does the camera enter either.
#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Rendering.h"
#include "platform/physics/CameraPivot.h"
#include "tests/physics/PhysicsFixture.h"

namespace rh::test {
namespace {

class CameraPivotTest : public PhysicsTest {
protected:
    CameraPivotTest() {
        Solid("Ground", {0, -0.5f, 0}, {40, 1, 40});
        rider = engine().CreateObject("Rider");
        auto* capsule = rider->AddComponent<CapsuleCollider>();
        capsule->radius = 0.35f;
        capsule->height = 1.8f;
        capsule->center = {0, 0.9f, 0};
        pivot = engine().CreateObject("Pivot");
        pivot->transform.SetPosition({0, 1.2f, 0});
        spin = pivot->AddComponent<CameraPivot>();
        spin->ignore = rider;
        camera = engine().CreateObject("Camera", pivot);
        camera->transform.SetLocalPosition(kRest);
        camera->AddComponent<Camera>();
    }
    float Reach() const { return glm::length(camera->transform.position() - pivot->transform.position()); }
    // Nothing, not even a thin probe, lies between the pivot and the camera.
    bool Clear() {
        const glm::vec3 from = pivot->transform.position();
        const glm::vec3 way = camera->transform.position() - from;
        RaycastHit hit;
        return !world().CameraCast(from, 0.1f, way, glm::length(way), hit, rider);
    }

    static constexpr glm::vec3 kRest{0.0f, 1.6f, -4.8f};
    GameObject* rider;
    GameObject* pivot;
    CameraPivot* spin;
    GameObject* camera;
};

TEST_F(CameraPivotTest, CirclesTheRiderClearOfATreeAndAWall) {
    const float rest = glm::length(kRest);
    GameObject* tree = Solid<SphereCollider>("Crown", {4.8f, 2.8f, 0}, glm::vec3(1));
    tree->GetComponent<Collider>()->radius = 0.9f;
    tree->GetComponent<Collider>()->cameraOnly = true;
    Solid("Wall", {-4.8f, 2, 0}, {0.5f, 4, 3});
    Seconds(0.1);
    ASSERT_NEAR(Reach(), rest, 1e-4f) << "the rider it circles is not in the way";

    float nearest = rest;
    for (int frame = 0; frame < 480; ++frame) {  // one turn in 8 s, as the victory shot turns
        pivot->transform.Rotate({0, 360.0f / 480.0f, 0});
        Frames(1);
        nearest = std::min(nearest, Reach());
        ASSERT_TRUE(Clear()) << "frame " << frame;
        ASSERT_GT(glm::distance(camera->transform.position(), tree->transform.position()), 0.9f + 0.15f)
            << "frame " << frame;
        const glm::vec3 out = glm::max(
            glm::abs(camera->transform.position() - glm::vec3(-4.8f, 2, 0)) - glm::vec3(0.25f, 2, 1.5f),
            glm::vec3(0.0f));
        ASSERT_GT(glm::length(out), 0.15f) << "frame " << frame;  // from the wall's surface
        ASSERT_LE(Reach(), rest + 1e-4f);
    }
    EXPECT_LT(nearest, 4.0f) << "the tree and the wall stand on its circle";
    Seconds(2.0);
    EXPECT_NEAR(Reach(), rest, 1e-3f) << "back out where it was hung";
}

TEST_F(CameraPivotTest, TakesARehungCameraWhereItNowHangs) {
    Seconds(0.1);
    camera->transform.SetParent(nullptr);
    camera->transform.SetPosition({0, 10, 0});  // away, and moved while away
    Frames(2);
    EXPECT_EQ(camera->transform.position(), glm::vec3(0, 10, 0)) << "left alone once it has left";
    camera->transform.SetParent(&pivot->transform);
    camera->transform.SetLocalPosition({2, 0, 0});
    pivot->transform.Rotate({0, 90, 0});
    Frames(1);
    EXPECT_NEAR(Reach(), 2.0f, 1e-4f);
    EXPECT_NEAR(camera->transform.localPosition().x, 2.0f, 1e-4f);
}

}  // namespace
}  // namespace rh::test
