/*
 * Expands trails and particles into plain triangle lists, six vertices per trail segment or
 * particle. Both functions only append to out, so a caller can gather many effects in one vector.
 */
#include "platform/desktop/EffectGeometry.h"

namespace rh::desktop {

void AppendTrail(const TrailDraw& trail, glm::vec3 cameraPosition, std::vector<EffectVertex>& out) {
    const auto& p = trail.points;
    const std::size_t n = p.size();
    // One point has no direction, and n - 1 is a divisor below.
    if (n < 2) return;
    std::vector<glm::vec3> left(n), right(n);
    std::vector<float> along(n);
    glm::vec3 lastSide{0, 1, 0};
    for (std::size_t i = 0; i < n; ++i) {
        // Runs from the previous point to the next; the two ends use their single neighbour.
        const glm::vec3 tangent = p[i == n - 1 ? i : i + 1] - p[i == 0 ? 0 : i - 1];
        const glm::vec3 side = glm::cross(tangent, cameraPosition - p[i]);
        // Points that repeat, or a trail seen end on, keep the previous direction instead of collapsing.
        if (glm::dot(side, side) > 1e-12f) lastSide = glm::normalize(side);
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        // Half the width, from 35% at the oldest point to full at the newest: a width of 0.2 gives
        // 0.035 and 0.1.
        const float half = 0.5f * trail.width * (0.35f + 0.65f * t);
        left[i] = p[i] - lastSide * half;
        right[i] = p[i] + lastSide * half;
        along[i] = t;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        glm::vec4 c0 = trail.color, c1 = trail.color;
        c0.a *= along[i];
        c1.a *= along[i + 1];
        const EffectVertex a{left[i], {along[i], -1}, c0, 0}, b{right[i], {along[i], 1}, c0, 0};
        const EffectVertex c{right[i + 1], {along[i + 1], 1}, c1, 0},
            d{left[i + 1], {along[i + 1], -1}, c1, 0};
        out.insert(out.end(), {a, b, c, a, c, d});
    }
}

void AppendParticle(const ParticleDraw& particle, glm::vec3 cameraRight, glm::vec3 cameraUp,
                    std::vector<EffectVertex>& out) {
    const float h = particle.size * 0.5f;
    // The axes must have unit length, or the square would not measure size along its edges.
    const glm::vec3 r = cameraRight * h, u = cameraUp * h, c = particle.position;
    const EffectVertex a{c - r - u, {-1, -1}, particle.color, 1}, b{c + r - u, {1, -1}, particle.color, 1};
    const EffectVertex d{c + r + u, {1, 1}, particle.color, 1}, e{c - r + u, {-1, 1}, particle.color, 1};
    out.insert(out.end(), {a, b, d, a, d, e});
}

}  // namespace rh::desktop
