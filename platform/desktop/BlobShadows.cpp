/*
 * Finds the ground under each flagged mesh and sizes a dark disc for it. Every mesh is first
 * reduced to its world-space box by BoundsOf, and FindBlobShadows then compares only boxes, so a
 * tilted mesh counts as ground over its whole box. Each caster is tested against the full list, so
 * the cost grows with casters times meshes.
 */
#include "platform/desktop/BlobShadows.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace rh::desktop {
namespace {

// Shadows fade out over this height above the ground, and shrink as the caster rises.
constexpr float kFadeHeight = 8.0f;
constexpr float kBaseStrength = 0.5f;

}  // namespace

WorldBounds BoundsOf(MeshKind kind, const glm::mat4& model) {
    // Half sizes of each kind in its own space; most fill the unit box.
    glm::vec3 half{0.5f};
    if (kind == MeshKind::Plane) half.y = 0.0f;
    if (kind == MeshKind::Arrow) half.y = 0.075f;
    if (kind == MeshKind::Ring) half.z = 0.08f;
    const glm::vec3 centre(model[3]);
    glm::vec3 extent{0};
    // Each model axis adds its absolute reach, which keeps the box around a turned mesh. A unit
    // cube turned 45 degrees about Y reaches 0.354 + 0.354 = 0.707 along X.
    for (int axis = 0; axis < 3; ++axis) {
        extent += half[axis] * glm::abs(glm::vec3(model[axis]));
    }
    return {centre - extent, centre + extent};
}

std::vector<BlobShadow> FindBlobShadows(const std::vector<MeshDraw>& meshes) {
    std::vector<BlobShadow> shadows;
    std::vector<WorldBounds> bounds;
    bounds.reserve(meshes.size());
    for (const auto& m : meshes) bounds.push_back(BoundsOf(m.kind, m.model));

    for (std::size_t c = 0; c < meshes.size(); ++c) {
        if (!meshes[c].blobShadow) continue;
        const WorldBounds& caster = bounds[c];
        const glm::vec3 foot{(caster.min.x + caster.max.x) * 0.5f, caster.min.y,
                             (caster.min.z + caster.max.z) * 0.5f};
        // Feet may sink a little into the ground they stand on.
        const float tolerance = 0.25f * (caster.max.y - caster.min.y);
        std::optional<float> ground;
        for (std::size_t g = 0; g < meshes.size(); ++g) {
            // Flagged meshes never count as ground, so a caster cannot shade itself or another
            // caster. Mostly see-through meshes are passed over too.
            if (meshes[g].blobShadow || meshes[g].color.a < 0.5f) continue;
            const WorldBounds& b = bounds[g];
            if (foot.x < b.min.x || foot.x > b.max.x || foot.z < b.min.z || foot.z > b.max.z) continue;
            if (b.max.y > foot.y + tolerance) continue;
            if (!ground || b.max.y > *ground) ground = b.max.y;
        }
        if (!ground) continue;
        const float height = std::max(foot.y - *ground, 0.0f);
        const float strength = kBaseStrength * std::clamp(1.0f - height / kFadeHeight, 0.0f, 1.0f);
        if (strength <= 0) continue;
        const float footprint = 0.5f * std::max(caster.max.x - caster.min.x, caster.max.z - caster.min.z);
        // A caster 1 wide gets radius 0.575 and strength 0.5 on the ground; 4 units up these are
        // about 0.39 and 0.25. From 8 units up it gets no shadow.
        shadows.push_back({{foot.x, *ground, foot.z}, footprint * 1.15f / (1.0f + 0.12f * height), strength});
    }
    return shadows;
}

}  // namespace rh::desktop
