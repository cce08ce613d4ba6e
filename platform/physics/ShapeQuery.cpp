#include "platform/physics/ShapeQuery.h"

#include <algorithm>
#include <cmath>

namespace rh::query {

namespace {

constexpr float kTiny = 1e-12f;

void CoreBounds(Shape& s) {
    s.lo = glm::min(s.a, s.b) - glm::vec3(s.radius);
    s.hi = glm::max(s.a, s.b) + glm::vec3(s.radius);
}

// Nearest points of segments p1 + s*d1 and p2 + t*d2.
void NearestOfSegments(const glm::vec3& p1, const glm::vec3& d1, const glm::vec3& p2, const glm::vec3& d2,
                       float& s, float& t) {
    const glm::vec3 r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    if (a <= kTiny && e <= kTiny) {
        s = t = 0.0f;
        return;
    }
    if (a <= kTiny) {
        s = 0.0f;
        t = std::clamp(f / e, 0.0f, 1.0f);
        return;
    }
    const float c = glm::dot(d1, r);
    if (e <= kTiny) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
        return;
    }
    const float b = glm::dot(d1, d2);
    const float denom = a * e - b * b;
    s = denom > kTiny ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
    t = (b * s + f) / e;
    if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
    } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
    }
}

// The parameter on segment a + t*d (box-local) nearest to the box of half extents e. The squared
// distance is convex and quadratic between the points where the segment crosses a face plane, so the
// minimum is found exactly on each of those pieces.
float NearestToBox(const glm::vec3& a, const glm::vec3& d, const glm::vec3& e) {
    float cuts[8];
    int n = 0;
    cuts[n++] = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) <= kTiny) continue;
        for (float face : {-e[i], e[i]}) {
            const float t = (face - a[i]) / d[i];
            if (t <= 0.0f || t >= 1.0f) continue;
            int k = n++;  // kept in order as they come
            for (; cuts[k - 1] > t; --k) cuts[k] = cuts[k - 1];
            cuts[k] = t;
        }
    }
    cuts[n++] = 1.0f;
    float bestT = 0.0f, best = INFINITY;
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = cuts[k], t1 = cuts[k + 1];
        const glm::vec3 mid = a + d * (0.5f * (t0 + t1));
        // On this piece each axis is either inside the slab or beyond one face of it.
        glm::vec3 off(0.0f), dir(0.0f);
        for (int i = 0; i < 3; ++i) {
            if (mid[i] > e[i]) {
                off[i] = a[i] - e[i];
                dir[i] = d[i];
            } else if (mid[i] < -e[i]) {
                off[i] = a[i] + e[i];
                dir[i] = d[i];
            }
        }
        const float den = glm::dot(dir, dir);
        const float t = den > kTiny ? std::clamp(-glm::dot(off, dir) / den, t0, t1) : t0;
        const glm::vec3 g = off + dir * t;
        const float f = glm::dot(g, g);
        if (f < best) {
            best = f;
            bestT = t;
        }
    }
    return bestT;
}

// A mover's core inside a box: the shortest push out along the box's face normals.
Gap OutOfBox(const glm::vec3& a, const glm::vec3& b, float radius, const Shape& box) {
    Gap g;
    g.distance = -INFINITY;
    for (int i = 0; i < 3; ++i) {
        for (float sign : {-1.0f, 1.0f}) {
            const float nearest =
                std::min(sign * a[i], sign * b[i]) - radius;  // the mover's extent along the face normal
            const float depth = box.half[i] - nearest;
            if (-depth > g.distance) {
                g.distance = -depth;
                g.normal = box.basis[i] * sign;
            }
        }
    }
    return g;
}

Gap BetweenPoints(const glm::vec3& onMover, const glm::vec3& onObstacle, float radii) {
    const glm::vec3 diff = onMover - onObstacle;
    const float len = glm::length(diff);
    Gap g;
    g.distance = len - radii;
    // Cores that meet give no direction: out upwards, the usual way out of the ground.
    g.normal = len > 1e-6f ? diff / len : glm::vec3(0.0f, 1.0f, 0.0f);
    return g;
}

}  // namespace

Shape Box(const glm::vec3& center, const glm::mat3& basis, const glm::vec3& half) {
    Shape s;
    s.kind = Shape::Kind::Box;
    s.center = center;
    s.basis = basis;
    s.half = half;
    const glm::vec3 reach =
        glm::abs(basis[0]) * half.x + glm::abs(basis[1]) * half.y + glm::abs(basis[2]) * half.z;
    s.lo = center - reach;
    s.hi = center + reach;
    return s;
}

Shape Capsule(const glm::vec3& a, const glm::vec3& b, float radius) {
    Shape s;
    s.a = a;
    s.b = b;
    s.radius = radius;
    CoreBounds(s);
    return s;
}

Shape Sphere(const glm::vec3& center, float radius) { return Capsule(center, center, radius); }

void Translate(Shape& s, const glm::vec3& by) {
    s.a += by;
    s.b += by;
    s.center += by;
    s.lo += by;
    s.hi += by;
}

bool Overlap(const Shape& s, const glm::vec3& lo, const glm::vec3& hi) {
    return s.lo.x <= hi.x && s.hi.x >= lo.x && s.lo.y <= hi.y && s.hi.y >= lo.y && s.lo.z <= hi.z &&
           s.hi.z >= lo.z;
}

Gap Distance(const Shape& mover, const Shape& obstacle) {
    const glm::vec3 d = mover.b - mover.a;
    if (obstacle.kind == Shape::Kind::Core) {
        float s = 0.0f, t = 0.0f;
        NearestOfSegments(mover.a, d, obstacle.a, obstacle.b - obstacle.a, s, t);
        return BetweenPoints(mover.a + d * s, obstacle.a + (obstacle.b - obstacle.a) * t,
                             mover.radius + obstacle.radius);
    }
    // Into the box's frame: there the box is axis-aligned about the origin.
    const glm::mat3 toLocal = glm::transpose(obstacle.basis);
    const glm::vec3 a = toLocal * (mover.a - obstacle.center);
    const glm::vec3 ld = toLocal * d;
    const glm::vec3 q = a + ld * NearestToBox(a, ld, obstacle.half);
    const glm::vec3 onBox = glm::clamp(q, -obstacle.half, obstacle.half);
    const glm::vec3 diff = q - onBox;
    const float len = glm::length(diff);
    if (len <= 1e-6f) return OutOfBox(a, a + ld, mover.radius, obstacle);
    return {len - mover.radius, obstacle.basis * (diff / len)};
}

namespace {

// The separating-axis test of two boxes: their faces' normals and the crossings of their edges.
bool BoxesOverlap(const Shape& a, const Shape& b) {
    glm::mat3 r, absR;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.basis[i], b.basis[j]);
            absR[i][j] = std::abs(r[i][j]) + 1e-6f;  // parallel edges give a zero axis: keep it harmless
        }
    const glm::vec3 d = b.center - a.center;
    const glm::vec3 t(glm::dot(d, a.basis[0]), glm::dot(d, a.basis[1]), glm::dot(d, a.basis[2]));
    const glm::vec3& ea = a.half;
    const glm::vec3& eb = b.half;
    for (int i = 0; i < 3; ++i)
        if (std::abs(t[i]) > ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2])
            return false;
    for (int j = 0; j < 3; ++j) {
        const float tb = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(tb) > ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j] + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

bool Touching(const Shape& a, const Shape& b) {
    if (a.kind == Shape::Kind::Core) return Distance(a, b).distance <= 0.0f;
    if (b.kind == Shape::Kind::Core) return Distance(b, a).distance <= 0.0f;
    return BoxesOverlap(a, b);
}

Hit Sweep(const Shape& mover, const glm::vec3& motion, const Shape& obstacle, float skin) {
    Hit h;
    // The gap is a convex function of the distance travelled, so a Newton step towards half the skin never
    // passes the first touch: each step is safe, and a flat face is reached in one.
    Shape at = mover;
    float lambda = 0.0f;
    for (int i = 0; i < 24; ++i) {
        const Gap g = Distance(at, obstacle);
        const float closing = -glm::dot(motion, g.normal);
        if (g.distance <= skin) {
            if (lambda > 0.0f || closing > 1e-7f) {
                h.hit = true;
                h.fraction = lambda;
                h.normal = g.normal;
            }
            return h;
        }
        if (closing <= 1e-7f) return h;  // parallel or moving away: the gap only grows from here
        const float step = (g.distance - 0.5f * skin) / closing;
        lambda += step;
        if (lambda >= 1.0f) return h;
        Translate(at, motion * step);
    }
    // Still closing in after many steps (a grazing pass along a rounded edge): stop where it got to.
    h.hit = true;
    h.fraction = lambda;
    h.normal = Distance(at, obstacle).normal;
    return h;
}

}  // namespace rh::query
