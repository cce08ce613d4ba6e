#pragma once
// Exact distance and sweep queries between a capsule (or sphere) and the solid shapes colliders build:
// boxes, spheres and capsules in any orientation. The character's step runs on these instead of
// Bullet's general convex casts: a few dozen flops per pair, and no penetration solver.
//
// A "core" shape is a segment swept by a radius: a capsule, or a sphere when both ends meet. Distances
// are between surfaces (negative when they overlap); normals point from the obstacle to the mover.
#include <glm/glm.hpp>

class btCollisionObject;

namespace rh::query {

struct Shape {
    enum class Kind { Box, Core };
    Kind kind = Kind::Core;
    // Core: the segment a..b and the radius around it.
    glm::vec3 a{0.0f}, b{0.0f};
    float radius = 0.0f;
    // Box: its centre, axes (columns) and half extents.
    glm::vec3 center{0.0f};
    glm::mat3 basis{1.0f};
    glm::vec3 half{0.0f};
    // World bounds, for quick rejection.
    glm::vec3 lo{0.0f}, hi{0.0f};
    const btCollisionObject* object = nullptr;  // who owns it, for the caller
};

Shape Box(const glm::vec3& center, const glm::mat3& basis, const glm::vec3& half);
Shape Capsule(const glm::vec3& a, const glm::vec3& b, float radius);
Shape Sphere(const glm::vec3& center, float radius);
void Translate(Shape& s, const glm::vec3& by);

struct Gap {
    float distance = 0.0f;  // surface to surface; negative inside
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

// The gap between a core shape (the mover) and any shape. Where the cores themselves overlap (the mover
// sunk deeper than its radius), the depth is the shortest way out along the box's faces, or straight up
// for two cores.
Gap Distance(const Shape& mover, const Shape& obstacle);
bool Overlap(const Shape& a, const glm::vec3& lo, const glm::vec3& hi);

// Whether two shapes of any kinds touch or overlap.
bool Touching(const Shape& a, const Shape& b);

// Moves the mover along `motion` until its surface comes within `skin` of the obstacle: the fraction
// of the motion it can travel (1 when it clears), and the obstacle's normal where it stops. A mover
// that starts within the skin is stopped at 0 only when the motion closes in; moving away or along the
// surface is free.
struct Hit {
    bool hit = false;
    float fraction = 1.0f;
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};
Hit Sweep(const Shape& mover, const glm::vec3& motion, const Shape& obstacle, float skin);

}  // namespace rh::query
