// The effects read off the frames: a burst where a checkpoint marker went, a sparkle where a pickup went,
// dust at the feet on landing and while running, a poof at a respawn, sparks along a jump trail; none
// for what merely left with the scene; and every particle gone after its time.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/desktop/EffectDirector.h"

namespace rh::desktop {
namespace {

MeshDraw At(MeshKind kind, glm::vec3 p) {
    return {kind, glm::scale(glm::translate(glm::mat4(1), p), glm::vec3(1.8f)), glm::vec4(1), false, false,
            {}};
}
MeshDraw Rider(glm::vec3 p, RiderState state, float phase = 0) {
    MeshDraw m = At(MeshKind::Character, p);
    m.posed = true;
    m.pose.state = state;
    m.pose.phase = phase;
    return m;
}

class Effects : public ::testing::Test {
protected:
    // Plays one frame at 60 a second and returns its particles.
    std::vector<ParticleDraw> Play(std::vector<MeshDraw> meshes, const char* scene = "GamePlay",
                                   std::vector<TrailDraw> trails = {}) {
        RenderFrame f;
        f.scene = scene;
        f.meshes = std::move(meshes);
        f.trails = std::move(trails);
        now += 1.0 / 60.0;
        director.Update(f, now);
        return f.particles;
    }
    static glm::vec3 Mean(const std::vector<ParticleDraw>& ps) {
        glm::vec3 sum(0);
        for (const auto& p : ps) sum += p.position;
        return ps.empty() ? sum : sum / static_cast<float>(ps.size());
    }
    EffectDirector director;
    double now = 0;
};

TEST_F(Effects, ACollectedCheckpointBurstsAndATakenPickupSparklesWhereTheyWere) {
    const MeshDraw ring = At(MeshKind::Ring, {0, 2, 10}), pickup = At(MeshKind::Sphere, {3, 1, 20});
    EXPECT_TRUE(Play({ring, pickup}).empty());
    EXPECT_TRUE(Play({ring, pickup}).empty());
    const auto burst = Play({pickup});
    ASSERT_GT(burst.size(), 20u);
    EXPECT_LT(glm::length(Mean(burst) - glm::vec3(0, 2, 10)), 1.0f);
    const std::size_t before = director.Live();
    Play({});
    EXPECT_GT(director.Live(), before);
    // All of it fades out and is gone after a couple of seconds.
    for (int i = 0; i < 150; ++i) Play({});
    EXPECT_EQ(director.Live(), 0u);
}

TEST_F(Effects, WhatLeavesWithTheSceneIsNotCollected) {
    Play({At(MeshKind::Ring, {0, 2, 10}), At(MeshKind::Sphere, {3, 1, 20})}, "GamePlay");
    EXPECT_TRUE(Play({}, "LevelSelction").empty());
    EXPECT_EQ(director.Live(), 0u);
}

TEST_F(Effects, TheRiderRaisesDustOnLandingAndAtFootfallsAndAPoofAtARespawn) {
    Play({Rider({0, 0.9f, 0}, RiderState::Air)});
    const auto landed = Play({Rider({0, 0.9f, 0.1f}, RiderState::Land)});
    ASSERT_GT(landed.size(), 8u);
    EXPECT_LT(Mean(landed).y, 0.3f);  // at the feet, not the middle

    for (int i = 0; i < 60; ++i) Play({Rider({0, 0.9f, 0}, RiderState::Idle)});
    ASSERT_EQ(director.Live(), 0u);
    // Two strides of running: four footfalls.
    std::size_t puffs = 0;
    for (int i = 0; i <= 40; ++i) {
        const std::size_t live = director.Live();
        Play({Rider({0, 0.9f, 0}, RiderState::Run, i * 0.05f)});
        puffs += director.Live() > live;
    }
    EXPECT_EQ(puffs, 4u);

    for (int i = 0; i < 60; ++i) Play({Rider({0, 0.9f, 0}, RiderState::Idle)});
    const auto back = Play({Rider({0, 0.9f, -40}, RiderState::Idle)});
    ASSERT_GT(back.size(), 15u);
    EXPECT_LT(glm::length(Mean(back) - glm::vec3(0, 0.9f, -40)), 1.0f);
}

TEST_F(Effects, AJumpTrailThrowsSparksFromItsHead) {
    TrailDraw trail;
    trail.points = {{0, 1, 0}, {0, 2, 3}};
    const auto sparks = Play({}, "GamePlay", {trail});
    ASSERT_FALSE(sparks.empty());
    EXPECT_LT(glm::length(Mean(sparks) - glm::vec3(0, 2, 3)), 0.5f);
}

}  // namespace
}  // namespace rh::desktop
