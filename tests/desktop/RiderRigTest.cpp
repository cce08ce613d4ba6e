// The posed rider and the trolley's wheels: the figure stays on its feet and in its box in every state, the
// stride alternates, blends mix the two poses, a landing squashes, wheels turn with the distance rolled.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/desktop/RiderRig.h"

namespace rh::desktop {
namespace {

struct Extent {
    float low = 1e9f, high = -1e9f, side = 0;
};

// The box of the parts in figure space (a unit mesh fills -0.5..0.5 on each axis); a little larger than
// the figure where a part is turned.
Extent ExtentOf(const std::vector<MeshDraw>& parts) {
    Extent e;
    for (const MeshDraw& p : parts) {
        const glm::vec3 c(p.model[3]);
        float hy = 0, hx = 0, hz = 0;
        for (int i = 0; i < 3; ++i) {
            hx += std::abs(p.model[i].x) * 0.5f;
            hy += std::abs(p.model[i].y) * 0.5f;
            hz += std::abs(p.model[i].z) * 0.5f;
        }
        e.low = std::min(e.low, c.y - hy);
        e.high = std::max(e.high, c.y + hy);
        e.side = std::max({e.side, std::abs(c.x) + hx, std::abs(c.z) + hz});
    }
    return e;
}

std::vector<MeshDraw> Pose(RiderState state, float time, float phase = 0, float speed = 0, float blend = 1,
                           RiderState previous = RiderState::Idle) {
    MeshDraw rider{MeshKind::Character, glm::mat4(1), {0.2f, 0.4f, 0.9f, 1}, false, true, {}};
    rider.pose = {state, previous, blend, time, time, phase, speed};
    std::vector<MeshDraw> parts;
    AppendRider(rider, parts);
    return parts;
}

TEST(RiderRig, EveryStateKeepsTheFigureInItsBoxAndGroundedStatesOnTheirFeet) {
    for (int s = 0; s < kRiderStateCount; ++s) {
        const auto state = static_cast<RiderState>(s);
        const bool inAir =
            state == RiderState::TakeOff || state == RiderState::Air || state == RiderState::Fall;
        for (float t : {0.0f, 0.13f, 0.4f, 1.7f}) {
            const std::vector<MeshDraw> parts = Pose(state, t, t * 2.3f, 5.0f);
            ASSERT_GE(parts.size(), 18u);
            for (const MeshDraw& p : parts)
                for (int i = 0; i < 4; ++i)
                    for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(p.model[i][k])) << s;
            const Extent e = ExtentOf(parts);
            EXPECT_LT(e.side, 0.7f) << "state " << s << " at " << t;
            EXPECT_LT(e.high, 0.8f) << "state " << s << " at " << t;
            EXPECT_GT(e.low, -0.6f) << "state " << s << " at " << t;
            if (!inAir && state != RiderState::Victory) {
                EXPECT_LT(e.low, -0.47f) << "state " << s << " at " << t;
            }
        }
    }
}

// The shoes are the only parts of their colour; their centres tell where the feet are.
std::pair<float, float> FeetZ(const std::vector<MeshDraw>& parts) {
    std::vector<float> z;
    for (const MeshDraw& p : parts)
        if (glm::length(glm::vec3(p.color) - glm::vec3(0.16f, 0.14f, 0.16f)) < 1e-3f)
            z.push_back(p.model[3].z);
    EXPECT_EQ(z.size(), 2u);
    return z.size() == 2 ? std::pair{z[0], z[1]} : std::pair{0.0f, 0.0f};
}

TEST(RiderRig, TheRunningStrideSwapsTheFeetEveryHalfCycle) {
    const auto [l0, r0] = FeetZ(Pose(RiderState::Run, 1, 0.25f, 5));
    const auto [l1, r1] = FeetZ(Pose(RiderState::Run, 1, 0.75f, 5));
    EXPECT_GT(l0 - r0, 0.1f);  // left ahead
    EXPECT_GT(r1 - l1, 0.1f);  // then right ahead
    // Standing, both feet are side by side.
    const auto [li, ri] = FeetZ(Pose(RiderState::Idle, 1));
    EXPECT_NEAR(li, ri, 0.02f);
}

TEST(RiderRig, BlendsRunFromThePreviousPoseToTheNewOne) {
    const RiderJoints idle = JointsFor(RiderState::Idle, 0.5f, 0.25f, 5);
    const RiderJoints run = JointsFor(RiderState::Run, 0.5f, 0.25f, 5);
    RiderPoseSample s{RiderState::Run, RiderState::Idle, 0.0f, 0.5f, 0.5f, 0.25f, 5};
    EXPECT_FLOAT_EQ(JointsOf(s).hip[0], idle.hip[0]);
    s.blend = 1.0f;
    EXPECT_FLOAT_EQ(JointsOf(s).hip[0], run.hip[0]);
    s.blend = 0.5f;
    EXPECT_NEAR(JointsOf(s).hip[0], (idle.hip[0] + run.hip[0]) * 0.5f, 1e-3f);
    EXPECT_NEAR(MixJoints(idle, run, 0.25f).shoulder[1],
                idle.shoulder[1] + (run.shoulder[1] - idle.shoulder[1]) * 0.25f, 1e-3f);
}

TEST(RiderRig, ALandingSquashesTheFigureAndItSpringsBack) {
    const float standing = ExtentOf(Pose(RiderState::Idle, 0.3f)).high;
    const float impact = ExtentOf(Pose(RiderState::Land, 0.0f)).high;
    const float after = ExtentOf(Pose(RiderState::Land, 0.22f)).high;
    EXPECT_LT(impact, standing - 0.1f);
    EXPECT_NEAR(after, standing, 0.03f);
    // Crouched in the trolley, the rider is lower than standing too.
    EXPECT_LT(ExtentOf(Pose(RiderState::Ride, 0.5f)).high, standing - 0.08f);
}

TEST(RiderRig, TrolleyWheelsTurnByTheDistanceRolledOverTheirRadius) {
    auto spokeAngle = [](float z) {
        const MeshDraw cart{MeshKind::Trolley,
                            glm::translate(glm::mat4(1), {0, 0, z}) * glm::scale(glm::mat4(1), glm::vec3(2)),
                            {1, 0.6f, 0.2f, 1},
                            false,
                            false,
                            {}};
        std::vector<MeshDraw> parts;
        AppendTrolley(cart, parts);
        EXPECT_EQ(parts.size(), 1u + 4u * 3u);
        EXPECT_EQ(parts[0].kind, MeshKind::Trolley);
        const glm::vec3 spoke(parts[2].model[1]);  // the first wheel's first spoke, along its length
        return std::atan2(spoke.z, spoke.y);
    };
    const float radius = 0.15f * 2;
    const float turned = std::remainder(spokeAngle(0.2f) - spokeAngle(0.0f), 6.2831853f);
    EXPECT_NEAR(std::abs(turned), 0.2f / radius, 1e-3f);
}

TEST(RiderRig, ExpandFiguresTakesApartOnlyPosedRidersAndTrolleys) {
    std::vector<MeshDraw> in = {
        {MeshKind::Box, glm::mat4(1), glm::vec4(1), false, false, {}},
        {MeshKind::Character, glm::mat4(1), glm::vec4(1), true, false, {}},  // a statue keeps its one mesh
        {MeshKind::Character, glm::mat4(1), glm::vec4(1), true, true, {}},
    };
    std::vector<MeshDraw> out;
    ExpandFigures(in, out);
    ASSERT_GT(out.size(), 3u + 17u);
    EXPECT_EQ(out[0].kind, MeshKind::Box);
    EXPECT_EQ(out[1].kind, MeshKind::Character);
    for (std::size_t i = 2; i < out.size(); ++i) EXPECT_NE(out[i].kind, MeshKind::Character);
}

}  // namespace
}  // namespace rh::desktop
