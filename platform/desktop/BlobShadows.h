#pragma once
// Where the soft ground shadows of a frame go. A flagged mesh casts a disc straight down onto the highest
// top of another mesh below it; over a gap it casts none, which is exactly what the player needs to see.
#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/RenderFrame.h"

namespace rh::desktop {

struct BlobShadow {
    glm::vec3 centre{0};  // on the ground surface
    float radius = 0;
    float strength = 0;  // 0..1 darkness at the centre
};

struct WorldBounds {
    glm::vec3 min{0}, max{0};
};

// The axis-aligned box around a mesh of the given kind placed by model (a plane is flat, a hoop thin).
WorldBounds BoundsOf(MeshKind kind, const glm::mat4& model);

std::vector<BlobShadow> FindBlobShadows(const std::vector<MeshDraw>& meshes);

}  // namespace rh::desktop
