/*
 * Generates the vertices and indices of each mesh kind in code. BuildMesh picks a recipe; simple
 * kinds are one primitive, while the character, trolley and arrow combine several. Each Builder
 * primitive first calls Begin to set the placement and paint, then adds points through Vertex and
 * faces through Quad or Triangle. Parts are appended to one shared MeshData, so indices are
 * counted from where the part's own vertices begin.
 */
#include "platform/desktop/MeshLibrary.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

namespace rh::desktop {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Round things are cut into this many sides (and a sphere into this many bands): a software renderer sets
// up every triangle on one thread, and the rider alone is a dozen round parts drawn twice a frame (into the
// shadow map too); more sides than this no longer show under smooth shading at a phone's size.
constexpr int kRoundSegments = 16;
constexpr int kSphereRings = 9;
// Alpha tells two kinds of paint apart: 0 here and in Shaded, 1 in Fixed.
const glm::vec4 kTakesColour{1, 1, 1, 0};

glm::vec4 Fixed(float r, float g, float b) { return {r, g, b, 1}; }
glm::vec4 Shaded(float k) { return {k, k, k, 0}; }

// Adds primitives in their own unit space through a placement matrix, keeping triangles facing out.
class Builder {
public:
    explicit Builder(MeshData& mesh) : mesh_(mesh) {}

    void Box(const glm::mat4& place, glm::vec4 paint) {
        struct Face {
            glm::vec3 n, u, v;
        };
        // In each row u cross v equals n, so the corners run counter-clockwise seen from outside.
        static constexpr Face faces[] = {
            {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
            {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
            {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        };
        Begin(place, paint);
        for (const Face& f : faces) {
            // Corners are not shared between faces. Each face has four of its own with its own
            // normal, 24 in all, which keeps the edges hard under smooth shading.
            const auto base = Vertex(f.n * 0.5f - f.u * 0.5f - f.v * 0.5f, f.n);
            Vertex(f.n * 0.5f + f.u * 0.5f - f.v * 0.5f, f.n);
            Vertex(f.n * 0.5f + f.u * 0.5f + f.v * 0.5f, f.n);
            Vertex(f.n * 0.5f - f.u * 0.5f + f.v * 0.5f, f.n);
            Quad(base, base + 1, base + 2, base + 3);
        }
    }

    // A sphere of diameter 1, or the band of it between two latitudes (radians, -pi/2 at the bottom).
    void Sphere(const glm::mat4& place, glm::vec4 paint, float lat0 = -kPi / 2, float lat1 = kPi / 2,
                int segments = kRoundSegments, int rings = kSphereRings) {
        Begin(place, paint);
        const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
        // Both loops include their last step, so the first column is repeated at the full turn.
        // With 16 segments and 9 rings that makes 10 rows of 17, or 170 vertices.
        for (int i = 0; i <= rings; ++i) {
            const float lat = lat0 + (lat1 - lat0) * i / rings;
            for (int j = 0; j <= segments; ++j) {
                const float lon = 2 * kPi * j / segments;
                const glm::vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat),
                                  std::cos(lat) * std::sin(lon)};
                Vertex(n * 0.5f, n);
            }
        }
        const auto row = static_cast<std::uint32_t>(segments + 1);
        for (int i = 0; i < rings; ++i) {
            for (int j = 0; j < segments; ++j) {
                // a + 1 is the next vertex around and a + row the one above it. At a pole a whole
                // row falls on one point, and Triangle drops the empty halves.
                const std::uint32_t a = base + i * row + j;
                Quad(a, a + 1, a + row + 1, a + row);
            }
        }
    }

    // Diameter 1, height 1 along Y.
    void Cylinder(const glm::mat4& place, glm::vec4 paint, bool caps = true, int segments = kRoundSegments) {
        Begin(place, paint);
        const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
        for (int j = 0; j <= segments; ++j) {
            const float a = 2 * kPi * j / segments;
            const glm::vec3 n{std::cos(a), 0, std::sin(a)};
            Vertex(n * 0.5f + glm::vec3(0, -0.5f, 0), n);
            Vertex(n * 0.5f + glm::vec3(0, 0.5f, 0), n);
        }
        for (int j = 0; j < segments; ++j) {
            // Vertices come in pairs, bottom then top, so a + 2 is the next bottom one and a + 1
            // the top above a.
            const std::uint32_t a = base + 2 * j;
            Quad(a, a + 2, a + 3, a + 1);
        }
        if (!caps) return;
        // The caps repeat the rim with normals along the axis; sharing the side's vertices would
        // round off the edge.
        for (float y : {-0.5f, 0.5f}) {
            const glm::vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
            const auto centre = Vertex({0, y, 0}, n);
            for (int j = 0; j <= segments; ++j) {
                const float a = 2 * kPi * j / segments;
                Vertex({0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n);
            }
            for (int j = 0; j < segments; ++j) Triangle(centre, centre + 1 + j, centre + 2 + j);
        }
    }

    void Capsule(const glm::mat4& place, glm::vec4 paint) {
        // The tube fills -0.25 to 0.25 and each dome adds 0.25 beyond it, so the whole is 1 tall.
        // The tube needs no caps because the domes cover its ends.
        Cylinder(place * glm::scale(glm::mat4(1), {1, 0.5f, 1}), paint, false);
        Sphere(place * glm::translate(glm::mat4(1), {0, 0.25f, 0}) * glm::scale(glm::mat4(1), {1, 0.5f, 1}),
               paint, 0, kPi / 2, 24, 7);
        Sphere(place * glm::translate(glm::mat4(1), {0, -0.25f, 0}) * glm::scale(glm::mat4(1), {1, 0.5f, 1}),
               paint, -kPi / 2, 0, 24, 7);
    }

    // A hoop around Z: the centre line has radius major, the tube radius minor.
    void Torus(const glm::mat4& place, glm::vec4 paint, float major, float minor, int segments = 40,
               int sides = 12) {
        Begin(place, paint);
        const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
        for (int i = 0; i <= segments; ++i) {
            const float t = 2 * kPi * i / segments;
            const glm::vec3 radial{std::cos(t), std::sin(t), 0};
            for (int j = 0; j <= sides; ++j) {
                const float p = 2 * kPi * j / sides;
                const glm::vec3 n = radial * std::cos(p) + glm::vec3(0, 0, std::sin(p));
                // n points from the tube's centre line to its surface, so it serves both as the
                // offset and as the normal.
                Vertex(radial * major + n * minor, n);
            }
        }
        const auto row = static_cast<std::uint32_t>(sides + 1);
        for (int i = 0; i < segments; ++i) {
            for (int j = 0; j < sides; ++j) {
                const std::uint32_t a = base + i * row + j;
                Quad(a, a + row, a + row + 1, a + 1);
            }
        }
    }

    // A flat polygon in XZ (convex, any winding) extruded from y0 to y1.
    void Prism(const glm::mat4& place, glm::vec4 paint, const std::vector<glm::vec2>& outline, float y0,
               float y1) {
        Begin(place, paint);
        const auto n = static_cast<std::uint32_t>(outline.size());
        for (float y : {y0, y1}) {
            // Tells top from bottom by comparing with y1, so y0 and y1 must differ.
            const glm::vec3 normal{0, y == y1 ? 1.0f : -1.0f, 0};
            const auto first = static_cast<std::uint32_t>(mesh_.vertices.size());
            for (const auto& p : outline) Vertex({p.x, y, p.y}, normal);
            // A fan from the first corner, which covers the outline exactly only when it is
            // convex.
            for (std::uint32_t i = 1; i + 1 < n; ++i) Triangle(first, first + i, first + i + 1);
        }
        glm::vec2 centre{0};
        for (const auto& p : outline) centre += p / static_cast<float>(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const glm::vec2 a = outline[i], b = outline[(i + 1) % n];
            // Perpendicular to the edge, on a side that depends on the winding; the next line
            // turns it away from the centre. Neighbouring corners must differ, because an edge of
            // no length has no direction.
            glm::vec3 normal = glm::normalize(glm::vec3(b.y - a.y, 0, -(b.x - a.x)));
            if (glm::dot(glm::vec2(normal.x, normal.z), (a + b) * 0.5f - centre) < 0) normal = -normal;
            const auto q = Vertex({a.x, y0, a.y}, normal);
            Vertex({b.x, y0, b.y}, normal);
            Vertex({b.x, y1, b.y}, normal);
            Vertex({a.x, y1, a.y}, normal);
            Quad(q, q + 1, q + 2, q + 3);
        }
    }

    // One-sided, facing +Y.
    void Plane(const glm::mat4& place, glm::vec4 paint) {
        Begin(place, paint);
        const glm::vec3 up{0, 1, 0};
        const auto q = Vertex({-0.5f, 0, -0.5f}, up);
        Vertex({0.5f, 0, -0.5f}, up);
        Vertex({0.5f, 0, 0.5f}, up);
        Vertex({-0.5f, 0, 0.5f}, up);
        // In this order the first triangle would face down; Triangle sees the upward normals and
        // swaps it.
        Quad(q, q + 1, q + 2, q + 3);
    }

private:
    void Begin(const glm::mat4& place, glm::vec4 paint) {
        place_ = place;
        // Normals need the inverse transpose to stay perpendicular when a part is stretched
        // unevenly. The placement must therefore be invertible: a scale of 0 on any axis breaks
        // the normals.
        normalPlace_ = glm::transpose(glm::inverse(glm::mat3(place)));
        paint_ = paint;
    }

    // Applies the current placement and paint and returns the new vertex's index in the whole
    // mesh, ready for Triangle and Quad.
    std::uint32_t Vertex(glm::vec3 p, glm::vec3 n) {
        mesh_.vertices.push_back(
            {glm::vec3(place_ * glm::vec4(p, 1)), glm::normalize(normalPlace_ * n), paint_});
        return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
    }

    // Orders each triangle so it faces the way its vertex normals point; a placement that mirrors
    // therefore cannot turn a part inside out.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& va = mesh_.vertices[a];
        const auto& vb = mesh_.vertices[b];
        const auto& vc = mesh_.vertices[c];
        const glm::vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
        // Compares the squared length of the cross product, so the limit depends on the placed
        // size: legs of 0.01 at a right angle give 1e-8 and stay.
        if (glm::dot(face, face) < 1e-14f) return;  // a sliver at a pole
        if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    // The corners must go around the outline in order, since the split runs from a to c.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // Held by reference, so the mesh must outlive the builder.
    MeshData& mesh_;
    glm::mat4 place_{1};
    glm::mat3 normalPlace_{1};
    glm::vec4 paint_{kTakesColour};
};

// Scales first, then moves. As the box, sphere, cylinder and capsule are one unit in size, size is
// the part's final extent.
glm::mat4 At(glm::vec3 centre, glm::vec3 size) {
    return glm::scale(glm::translate(glm::mat4(1), centre), size);
}

// Stands from -0.5 under the shoes to 0.5 at the top of the hair, facing +Z. EffectDirector relies
// on this height of 1 to find the rider's feet.
void BuildCharacter(Builder& b) {
    const glm::vec4 skin = Fixed(1.0f, 0.80f, 0.64f);
    const glm::vec4 jeans = Fixed(0.20f, 0.28f, 0.52f);
    const glm::vec4 shoes = Fixed(0.16f, 0.14f, 0.16f);
    const glm::vec4 hair = Fixed(0.30f, 0.19f, 0.11f);
    const glm::vec4 eyes = Fixed(0.08f, 0.08f, 0.12f);
    for (float side : {-1.0f, 1.0f}) {
        b.Box(At({side * 0.085f, -0.47f, 0.02f}, {0.11f, 0.06f, 0.17f}), shoes);
        b.Cylinder(At({side * 0.085f, -0.28f, 0}, {0.12f, 0.34f, 0.12f}), jeans);
        // Tilts the arm about its own middle so that the lower end swings outwards. That end comes
        // to about x 0.237, y -0.118, where the hand sphere sits at 0.238, -0.13; change them
        // together.
        const glm::mat4 arm =
            glm::rotate(glm::translate(glm::mat4(1), {side * 0.215f, 0.04f, 0}), side * 0.14f, {0, 0, 1});
        b.Capsule(arm * glm::scale(glm::mat4(1), {0.09f, 0.32f, 0.09f}), Shaded(0.85f));
        b.Sphere(At({side * 0.238f, -0.13f, 0}, {0.09f, 0.09f, 0.09f}), skin);
        b.Sphere(At({side * 0.05f, 0.36f, 0.122f}, {0.044f, 0.044f, 0.044f}), eyes);
    }
    b.Capsule(At({0, 0.05f, 0}, {0.34f, 0.42f, 0.22f}), kTakesColour);
    b.Sphere(At({0, 0.345f, 0}, {0.28f, 0.28f, 0.28f}), skin);
    // A cap slightly larger than the head, starting 0.25 radians above its equator so that the
    // face stays free.
    b.Sphere(At({0, 0.35f, -0.005f}, {0.30f, 0.30f, 0.30f}), hair, 0.25f, kPi / 2, kRoundSegments, 4);
}

void BuildTrolley(Builder& b) {
    // The wheels are separate parts that turn (RiderRig); the cart keeps its axles.
    const glm::vec4 steel = Fixed(0.42f, 0.43f, 0.46f);
    // Turns a cylinder from Y to X. The scale is applied before the turn, so 0.72 becomes the
    // axle's length across the cart.
    const glm::mat4 alongX = glm::rotate(glm::mat4(1), kPi / 2, {0, 0, 1});
    for (float z : {-0.3f, 0.3f}) {
        b.Cylinder(glm::translate(glm::mat4(1), {0, -0.33f, z}) * alongX *
                       glm::scale(glm::mat4(1), {0.06f, 0.72f, 0.06f}),
                   steel, true, 10);
    }
    b.Box(At({0, -0.25f, 0}, {0.7f, 0.06f, 0.9f}), steel);
    b.Box(At({0, -0.17f, 0}, {0.8f, 0.08f, 0.96f}), Shaded(0.8f));
    // Each pass adds one long side and one end wall, each with a rim on top.
    for (float s : {-1.0f, 1.0f}) {
        b.Box(At({s * 0.37f, 0.05f, 0}, {0.06f, 0.44f, 0.96f}), kTakesColour);
        b.Box(At({0, 0.05f, s * 0.45f}, {0.8f, 0.44f, 0.06f}), kTakesColour);
        b.Box(At({s * 0.39f, 0.29f, 0}, {0.08f, 0.05f, 1.0f}), Shaded(1.2f));
        b.Box(At({0, 0.29f, s * 0.47f}, {0.86f, 0.05f, 0.06f}), Shaded(1.2f));
    }
}

void BuildArrow(Builder& b) {
    b.Box(At({0, 0, -0.2f}, {0.3f, 0.15f, 0.6f}), kTakesColour);
    // The head begins at z 0.1, where the shaft from -0.5 ends, and comes to a point at 0.5; both
    // are 0.15 thick.
    b.Prism(glm::mat4(1), kTakesColour, {{-0.5f, 0.1f}, {0.5f, 0.1f}, {0, 0.5f}}, -0.075f, 0.075f);
}

}  // namespace

// A kind without a case would give an empty mesh, so a new MeshKind needs its recipe here.
MeshData BuildMesh(MeshKind kind) {
    MeshData mesh;
    Builder b(mesh);
    switch (kind) {
        case MeshKind::Box:
            b.Box(glm::mat4(1), kTakesColour);
            break;
        case MeshKind::Sphere:
            b.Sphere(glm::mat4(1), kTakesColour);
            break;
        case MeshKind::Cylinder:
            b.Cylinder(glm::mat4(1), kTakesColour);
            break;
        case MeshKind::Capsule:
            b.Capsule(glm::mat4(1), kTakesColour);
            break;
        case MeshKind::Plane:
            b.Plane(glm::mat4(1), kTakesColour);
            break;
        case MeshKind::Character:
            BuildCharacter(b);
            break;
        case MeshKind::Trolley:
            BuildTrolley(b);
            break;
        case MeshKind::Arrow:
            BuildArrow(b);
            break;
        case MeshKind::Ring:
            // 0.42 plus 0.08 gives an outer radius of 0.5, so the ring is one unit across.
            b.Torus(glm::mat4(1), kTakesColour, 0.42f, 0.08f);
            break;
    }
    return mesh;
}

}  // namespace rh::desktop
