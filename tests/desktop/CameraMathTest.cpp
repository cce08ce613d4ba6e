/*
 * Checks the camera's view and projection matrices by pushing known world points through them and
 * looking at where they land on screen. The same matrix product then feeds the frustum, which is
 * asked about spheres inside, outside and across its edges.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/desktop/CameraMath.h"

namespace rh::desktop {
namespace {

// Divides by w to get from clip space to screen space, so the point must not lie in the camera's
// own plane, where w is 0.
glm::vec3 Ndc(const CameraView& camera, glm::vec3 world) {
    const glm::vec4 clip = ProjectionMatrix(camera, 16.0f / 9.0f) * ViewMatrix(camera) * glm::vec4(world, 1);
    return glm::vec3(clip) / clip.w;
}

CameraView At(glm::vec3 position, glm::quat rotation = {1, 0, 0, 0}) {
    CameraView c;
    c.position = position;
    c.rotation = rotation;
    return c;
}

TEST(CameraMath, IdentityLooksAlongPlusZWithPlusXOnTheRight) {
    const CameraView cam = At({0, 0, 0});
    const glm::vec3 ahead = Ndc(cam, {0, 0, 10});
    EXPECT_NEAR(ahead.x, 0, 1e-5);
    EXPECT_NEAR(ahead.y, 0, 1e-5);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    EXPECT_GT(Ndc(cam, {1, 0, 10}).x, 0.05f);
    EXPECT_GT(Ndc(cam, {0, 1, 10}).y, 0.05f);
    // Nearer things are nearer in depth.
    EXPECT_LT(Ndc(cam, {0, 0, 5}).z, Ndc(cam, {0, 0, 50}).z);
}

TEST(CameraMath, TurningRightAndPitchingDownFollowTheSceneConvention) {
    // A yaw of +90 degrees faces +X; a pitch of +30 degrees looks below the horizon.
    const CameraView yawed = At({0, 0, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    EXPECT_NEAR(Ndc(yawed, {10, 0, 0}).x, 0, 1e-4);
    const CameraView pitched = At({0, 0, 0}, glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)));
    // At 10 ahead, a line of sight 30 degrees down has dropped tan(30) * 10, about 5.77, so this
    // point must land in the middle of the screen.
    const glm::vec3 below = Ndc(pitched, {0, -std::tan(glm::radians(30.0f)) * 10, 10});
    EXPECT_NEAR(below.x, 0, 1e-4);
    EXPECT_NEAR(below.y, 0, 1e-4);
}

TEST(CameraMath, FrustumKeepsWhatIsInViewAndDropsTheRest) {
    const CameraView cam = At({0, 2, 0});
    const glm::mat4 vp = ProjectionMatrix(cam, 16.0f / 9.0f) * ViewMatrix(cam);
    const Frustum f = FrustumOf(vp);
    EXPECT_TRUE(f.SphereVisible({0, 2, 20}, 1));
    EXPECT_FALSE(f.SphereVisible({0, 2, -20}, 1));      // behind
    EXPECT_FALSE(f.SphereVisible({0, 2, 1000}, 1));     // past the far plane
    EXPECT_FALSE(f.SphereVisible({200, 2, 20}, 1));     // far off to the side
    // The centre is 0.5 behind the camera but the radius is 1, so part of the sphere reaches in
    // front.
    EXPECT_TRUE(f.SphereVisible({0, 2, -0.5f}, 1.0f));  // straddling the camera
}

}  // namespace
}  // namespace rh::desktop
