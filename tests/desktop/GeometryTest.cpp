// The CPU-side geometry: the meshes of every kind, where blob shadows fall, and trail and particle quads.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/desktop/BlobShadows.h"
#include "platform/desktop/EffectGeometry.h"
#include "platform/desktop/MeshLibrary.h"

namespace rh::desktop {
namespace {

glm::mat4 Place(glm::vec3 at, glm::vec3 size) { return glm::scale(glm::translate(glm::mat4(1), at), size); }

TEST(MeshLibrary, EveryKindFitsTheUnitBoxWithUnitNormalsAndWholeTriangles) {
    for (int k = 0; k < kMeshKindCount; ++k) {
        const MeshData mesh = BuildMesh(static_cast<MeshKind>(k));
        ASSERT_FALSE(mesh.vertices.empty()) << k;
        ASSERT_EQ(mesh.indices.size() % 3, 0u) << k;
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : mesh.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << k;
        }
        for (std::uint32_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size()) << k;
        EXPECT_GE(lo.x, -0.5f - 1e-4f) << k;
        EXPECT_GE(lo.y, -0.5f - 1e-4f) << k;
        EXPECT_GE(lo.z, -0.5f - 1e-4f) << k;
        EXPECT_LE(hi.x, 0.5f + 1e-4f) << k;
        EXPECT_LE(hi.y, 0.5f + 1e-4f) << k;
        EXPECT_LE(hi.z, 0.5f + 1e-4f) << k;
    }
    // The figure stands on its feet at the bottom of its box, so a character placed on the ground stands on
    // it.
    const MeshData figure = BuildMesh(MeshKind::Character);
    float lowest = 1;
    for (const MeshVertex& v : figure.vertices) lowest = std::min(lowest, v.position.y);
    EXPECT_NEAR(lowest, -0.5f, 0.02f);
}

TEST(MeshLibrary, ClosedShapesWindTheirFacesOutwards) {
    // For shapes round the centre, a face's winding normal points away from the centre, as its vertex normals
    // do.
    for (MeshKind kind : {MeshKind::Box, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule}) {
        const MeshData mesh = BuildMesh(kind);
        int inward = 0;
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            const MeshVertex& a = mesh.vertices[mesh.indices[t]];
            const MeshVertex& b = mesh.vertices[mesh.indices[t + 1]];
            const MeshVertex& c = mesh.vertices[mesh.indices[t + 2]];
            const glm::vec3 winding = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::dot(winding, winding) < 1e-12f) continue;  // a pole's sliver
            if (glm::dot(winding, a.normal + b.normal + c.normal) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0) << static_cast<int>(kind);
    }
}

TEST(BlobShadows, ACasterShadowsTheHighestTopBelowItAndNothingOverAGap) {
    const MeshDraw ground{MeshKind::Box, Place({0, -0.5f, 0}, {10, 1, 10}), glm::vec4(1), false};
    const MeshDraw ledge{MeshKind::Box, Place({3, 0.5f, 0}, {2, 1, 2}), glm::vec4(1), false};
    const MeshDraw roof{MeshKind::Box, Place({3, 6, 0}, {2, 1, 2}), glm::vec4(1), false};
    auto player = [](glm::vec3 feet) {
        return MeshDraw{MeshKind::Character, Place(feet + glm::vec3(0, 0.9f, 0), glm::vec3(1.8f)),
                        glm::vec4(1), true};
    };
    const struct {
        const char* what;
        glm::vec3 feet;
        bool shadow;
        float groundY;
    } cases[] = {
        {"standing on the ground", {0, 0, 0}, true, 0.0f},
        {"jumping over the ground", {0, 2, 0}, true, 0.0f},
        {"over the ledge, under the roof", {3, 1.5f, 0}, true, 1.0f},
        {"over the gap beyond the ground", {8, 1, 0}, false, 0},
        {"too high to matter", {0, 12, 0}, false, 0},
    };
    for (const auto& c : cases) {
        const auto shadows = FindBlobShadows({ground, ledge, roof, player(c.feet)});
        ASSERT_EQ(shadows.size(), c.shadow ? 1u : 0u) << c.what;
        if (!c.shadow) continue;
        EXPECT_NEAR(shadows[0].centre.y, c.groundY, 1e-4f) << c.what;
        EXPECT_NEAR(shadows[0].centre.x, c.feet.x, 1e-4f) << c.what;
    }
    // Higher up, the shadow is smaller and fainter, so the player can read the height of a jump.
    const auto low = FindBlobShadows({ground, player({0, 0.5f, 0})}),
               high = FindBlobShadows({ground, player({0, 3, 0})});
    EXPECT_GT(low[0].radius, high[0].radius);
    EXPECT_GT(low[0].strength, high[0].strength);
    // See-through meshes (a checkpoint's glow) catch no shadow.
    MeshDraw glass = ledge;
    glass.color.a = 0.3f;
    EXPECT_NEAR(FindBlobShadows({ground, glass, player({3, 1.5f, 0})})[0].centre.y, 0.0f, 1e-4f);
}

TEST(EffectGeometry, ATrailIsARibbonThatFadesAndNarrowsTowardsItsOldestEnd) {
    TrailDraw trail;
    trail.points = {{0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {0, 1, 2}, {0, 1, 3}};  // one point repeats
    trail.width = 0.5f;
    std::vector<EffectVertex> v;
    AppendTrail(trail, {5, 1, 1.5f}, v);  // seen from the side
    ASSERT_EQ(v.size(), 6u * (trail.points.size() - 1));
    for (const EffectVertex& e : v) {
        EXPECT_TRUE(std::isfinite(e.position.x) && std::isfinite(e.position.y))
            << "a repeated point must not collapse it";
        EXPECT_EQ(e.shape, 0.0f);
    }
    // The newest end is opaque and full width; the oldest transparent and narrower.
    const EffectVertex& oldest = v.front();
    const EffectVertex& newest = v[v.size() - 2];
    EXPECT_EQ(oldest.color.a, 0.0f);
    EXPECT_FLOAT_EQ(newest.color.a, trail.color.a);
    auto halfWidthAt = [&](std::size_t quad, bool front) {
        const EffectVertex& a = v[quad * 6 + (front ? 0 : 5)];
        const EffectVertex& b = v[quad * 6 + (front ? 1 : 2)];
        return glm::distance(a.position, b.position) * 0.5f;
    };
    EXPECT_NEAR(halfWidthAt(3, false), trail.width * 0.5f, 1e-4f);
    EXPECT_LT(halfWidthAt(0, true), trail.width * 0.25f);
    // Facing the camera: the ribbon spreads across the view, not towards it.
    EXPECT_NEAR(oldest.position.x, 0.0f, 1e-4f);

    std::vector<EffectVertex> none;
    trail.points.resize(1);
    AppendTrail(trail, {5, 1, 0}, none);
    EXPECT_TRUE(none.empty());
}

TEST(EffectGeometry, AParticleIsASquareOfItsSizeFacingTheCamera) {
    std::vector<EffectVertex> v;
    const ParticleDraw p{{1, 2, 3}, 0.4f, {1, 0, 0, 0.5f}};
    AppendParticle(p, {1, 0, 0}, {0, 1, 0}, v);
    ASSERT_EQ(v.size(), 6u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const EffectVertex& e : v) {
        lo = glm::min(lo, e.position);
        hi = glm::max(hi, e.position);
        EXPECT_EQ(e.color, p.color);
        EXPECT_EQ(e.shape, 1.0f);
    }
    EXPECT_NEAR(hi.x - lo.x, 0.4f, 1e-5f);
    EXPECT_NEAR(hi.y - lo.y, 0.4f, 1e-5f);
    EXPECT_NEAR(hi.z - lo.z, 0.0f, 1e-5f);
    EXPECT_NEAR((hi.x + lo.x) / 2, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace rh::desktop
