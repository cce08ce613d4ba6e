#pragma once
// Counters the renderer's passes add to during one Draw.

namespace rh::desktop {

struct RenderCounters {
    int drawCalls = 0;
    int meshInstances = 0;
    int culledMeshes = 0;
    int blobShadows = 0;
    int effectVertices = 0;
    int uiElements = 0;
};

}  // namespace rh::desktop
