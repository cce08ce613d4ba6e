// The capsule queries the character steps on: exact gaps to boxes, spheres and capsules in any
// orientation, and sweeps that stop within the skin of the first touch and never pass through.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <random>

#include "platform/physics/ShapeQuery.h"

namespace rh::test {
namespace {

using query::Shape;

// The gap measured the slow way: many points along the mover's segment, each against the obstacle.
float SampledGap(const Shape& mover, const Shape& obstacle) {
    float best = INFINITY;
    for (int i = 0; i <= 4000; ++i) {
        const glm::vec3 p = mover.a + (mover.b - mover.a) * (static_cast<float>(i) / 4000.0f);
        float d;
        if (obstacle.kind == Shape::Kind::Box) {
            const glm::vec3 local = glm::transpose(obstacle.basis) * (p - obstacle.center);
            d = glm::length(local - glm::clamp(local, -obstacle.half, obstacle.half));
        } else {
            const glm::vec3 axis = obstacle.b - obstacle.a;
            const float t = glm::clamp(glm::dot(p - obstacle.a, axis) / glm::dot(axis, axis), 0.0f, 1.0f);
            d = glm::length(p - (obstacle.a + axis * t)) - obstacle.radius;
        }
        best = std::min(best, d - mover.radius);
    }
    return best;
}

glm::mat3 RandomTurn(std::mt19937& rng) {
    std::normal_distribution<float> n;
    return glm::mat3_cast(glm::normalize(glm::quat(n(rng), n(rng), n(rng), n(rng))));
}

glm::vec3 RandomPoint(std::mt19937& rng, float spread) {
    std::uniform_real_distribution<float> u(-spread, spread);
    return {u(rng), u(rng), u(rng)};
}

TEST(ShapeQuery, GapsToTurnedBoxesAndCapsulesMatchTheSampledGap) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> size(0.1f, 2.0f);
    int measured = 0;
    for (int i = 0; i < 400; ++i) {
        const Shape mover = query::Capsule(RandomPoint(rng, 4.0f), RandomPoint(rng, 4.0f), size(rng) * 0.5f);
        const Shape obstacle =
            i % 2 ? query::Box(RandomPoint(rng, 1.0f), RandomTurn(rng), {size(rng), size(rng), size(rng)})
                  : query::Capsule(RandomPoint(rng, 2.0f), RandomPoint(rng, 2.0f), size(rng) * 0.5f);
        const float sampled = SampledGap(mover, obstacle);
        if (sampled < 0.05f) continue;  // overlaps have no sampled reference
        ++measured;
        const query::Gap g = query::Distance(mover, obstacle);
        ASSERT_NEAR(g.distance, sampled, 2e-3f) << "case " << i;
        // The normal is the way out: a nudge along it widens the gap by as much.
        Shape nudged = mover;
        query::Translate(nudged, g.normal * 0.01f);
        EXPECT_NEAR(query::Distance(nudged, obstacle).distance, g.distance + 0.01f, 1e-3f) << "case " << i;
    }
    EXPECT_GT(measured, 200);
}

TEST(ShapeQuery, ACoreSunkIntoABoxIsPushedOutThroughTheNearestFace) {
    const Shape floor = query::Box({0, -0.5f, 0}, glm::mat3(1.0f), {10, 0.5f, 10});
    const query::Gap sunk = query::Distance(query::Sphere({2, -0.2f, 0}, 0.1f), floor);
    EXPECT_NEAR(sunk.distance, -0.3f, 1e-5f);
    EXPECT_EQ(sunk.normal, glm::vec3(0, 1, 0));
    // Near a side face, out through the side.
    const query::Gap side = query::Distance(query::Capsule({9.9f, -0.8f, 0}, {9.9f, -0.6f, 0}, 0.05f), floor);
    EXPECT_NEAR(side.distance, -0.15f, 1e-5f);
    EXPECT_EQ(side.normal, glm::vec3(1, 0, 0));
}

struct BoxPair {
    const char* name;
    glm::vec3 at;            // the second box's centre; both are unit cubes
    glm::vec3 turnA, turnB;  // Euler degrees
    bool touching;
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const BoxPair& c, std::ostream* os) { *os << c.name; }

class BoxPairs : public ::testing::TestWithParam<BoxPair> {};

TEST_P(BoxPairs, TouchWhenNoAxisSeparatesThem) {
    const BoxPair c = GetParam();
    auto turn = [](glm::vec3 d) { return glm::mat3_cast(glm::quat(glm::radians(d))); };
    const Shape a = query::Box({0, 0, 0}, turn(c.turnA), glm::vec3(0.5f));
    const Shape b = query::Box(c.at, turn(c.turnB), glm::vec3(0.5f));
    EXPECT_EQ(query::Touching(a, b), c.touching);
    EXPECT_EQ(query::Touching(b, a), c.touching);
}

// Two cubes edge to edge, their leading edges crossed: only the axis across both edges tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxPairs,
    ::testing::Values(BoxPair{"ApartAlongX", {1.05f, 0, 0}, {}, {}, false},
                      BoxPair{"FaceToFace", {0.95f, 0.3f, 0}, {}, {}, true},
                      BoxPair{"Inside", {0.1f, 0, 0}, {10, 20, 30}, {}, true},
                      BoxPair{"EdgesCrossedApart", {1.424f, 0, 0}, {0, 0, 45}, {0, 45, 0}, false},
                      BoxPair{"EdgesCrossedTouching", {1.404f, 0, 0}, {0, 0, 45}, {0, 45, 0}, true},
                      BoxPair{
                          "CornerToFaceApart", {0.5f + 0.866f + 0.01f, 0, 0}, {}, {35.264f, 45, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct SweepCase {
    const char* name;
    glm::vec3 from, motion;
    bool hits;
};
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class Sweeps : public ::testing::TestWithParam<SweepCase> {};

// A capsule (radius 0.3, 1.2 tall) swept past a box of 2 x 1 x 2 turned 30 degrees about Y.
TEST_P(Sweeps, StopWithinTheSkinOfTheFirstTouchAndNeverPassThrough) {
    const SweepCase c = GetParam();
    const float skin = 0.002f;
    const Shape box = query::Box(
        {0, 0.5f, 0}, glm::mat3_cast(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0))), {1, 0.5f, 1});
    const Shape mover = query::Capsule(c.from - glm::vec3(0, 0.3f, 0), c.from + glm::vec3(0, 0.3f, 0), 0.3f);
    const query::Hit h = query::Sweep(mover, c.motion, box, skin);
    EXPECT_EQ(h.hit, c.hits);
    // Walking the motion in small steps: nothing short of the stop comes inside half the skin.
    const float end = h.hit ? h.fraction : 1.0f;
    for (int i = 0; i <= 2000; ++i) {
        Shape at = mover;
        query::Translate(at, c.motion * (end * static_cast<float>(i) / 2000.0f));
        ASSERT_GE(query::Distance(at, box).distance, 0.5f * skin - 1e-5f) << "step " << i;
    }
    if (h.hit) {
        Shape at = mover;
        query::Translate(at, c.motion * h.fraction);
        EXPECT_LE(query::Distance(at, box).distance, skin + 1e-5f);
        EXPECT_LT(glm::dot(h.normal, c.motion), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Sweeps,
    ::testing::Values(SweepCase{"HeadOnIntoAFace", {-4, 0.8f, 0}, {6, 0, 0}, true},
                      SweepCase{"DownOntoTheTop", {0.2f, 3, 0.1f}, {0, -4, 0}, true},
                      SweepCase{"OntoACorner", {2.5f, 3, 2.5f}, {-2, -3, -2}, true},
                      SweepCase{"ShortOfTheBox", {-4, 0.8f, 0}, {1, 0, 0}, false},
                      SweepCase{"PastTheBox", {-4, 0.8f, 3}, {8, 0, 0}, false},
                      SweepCase{"AlongTheTopResting", {0, 1.6015f, 0}, {0.4f, 0, 0.3f}, false},
                      SweepCase{"UpOffTheTopResting", {0, 1.6015f, 0}, {0, 1, 0}, false},
                      SweepCase{"DownIntoTheTopResting", {0, 1.6015f, 0}, {0, -0.5f, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rh::test
