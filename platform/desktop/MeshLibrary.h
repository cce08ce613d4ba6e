#pragma once
// The geometry of every mesh kind a frame can name, built once on the CPU from a few primitives.
// Unit meshes fit the 1x1x1 box centred on the origin:
//   Box       the whole box
//   Sphere    diameter 1
//   Cylinder  diameter 1, height 1, along Y, capped
//   Capsule   diameter 1, height 1, along Y: a straight middle of 0.5 between rounded caps
//   Plane     1x1 in XZ at y = 0, facing +Y
//   Character a figure 1 tall, feet at y = -0.5, facing +Z; the shirt takes the draw's colour
//   Trolley   a rail cart 1 long along Z; the tub takes the draw's colour (its wheels are drawn apart)
//   Arrow     a flat arrow pointing +Z, lying in XZ
//   Ring      a hoop in XY (facing Z), outer diameter 1
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/RenderFrame.h"

namespace rh::desktop {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    // How a vertex is coloured: the draw's colour times paint.rgb when paint.a is 0, paint.rgb itself when
    // paint.a is 1 (a figure's face, a cart's wheels), mixed in between.
    glm::vec4 paint;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
};

inline constexpr int kMeshKindCount = 9;

MeshData BuildMesh(MeshKind kind);

}  // namespace rh::desktop
