#pragma once
// The lit meshes of a frame, one instanced draw per mesh kind (and per opaque / see-through), and the
// blob shadows in one more. Internal to the renderer.
#include <array>
#include <string>
#include <vector>

#include "platform/desktop/CameraMath.h"
#include "platform/desktop/GlProgram.h"
#include "platform/desktop/MeshLibrary.h"
#include "platform/desktop/RenderCounters.h"

namespace rh::desktop {

struct SceneUniforms {
    glm::mat4 viewProj{1};
    glm::vec3 cameraPos{0};
    glm::vec3 toLight{0, 1, 0};
    glm::vec3 ambientSky{0.5f};
    glm::vec3 ambientGround{0.3f};
    glm::vec3 fogColor{1};
    glm::vec2 fog{40, 220};
    glm::vec3 rimColor{0.9f};
    // The sun's shadow map: world to its texture space and depth, and how many taps soften its edge (0 off).
    glm::mat4 shadowMatrix{1};
    GLuint shadowMap = 0;
    int shadowTaps = 0;
    float shadowTexel = 1.0f / 1024.0f;
    bool pixelLighting = true;  // false: lit at the vertices, cheaper for a software renderer
};

class MeshPass {
public:
    MeshPass() = default;
    ~MeshPass();
    MeshPass(const MeshPass&) = delete;
    MeshPass& operator=(const MeshPass&) = delete;

    bool Init(std::string& error);
    // Culls, sorts and uploads the frame's meshes.
    void Prepare(const std::vector<MeshDraw>& meshes, const SceneUniforms& scene, const Frustum& frustum,
                 RenderCounters& counters);
    void DrawOpaque(const SceneUniforms& scene, RenderCounters& counters);
    void DrawShadows(const SceneUniforms& scene, RenderCounters& counters);
    void DrawSeeThrough(const SceneUniforms& scene, RenderCounters& counters);
    // The opaque meshes' depth as the sun sees them, into the bound shadow-map target.
    void DrawDepth(const glm::mat4& lightViewProj, RenderCounters& counters);
    // Blob shadows are for when there is no shadow map.
    void SetBlobShadows(bool on) { blobShadows_ = on; }

private:
    struct Instance {
        glm::mat4 model;
        glm::vec3 normal0, normal1, normal2;
        glm::vec4 color;
        float surface;  // texture layer, -1 for none
    };
    struct Batch {
        GLuint vao = 0;
        GLuint instanceBuffer = 0;
        std::vector<Instance> instances;
        std::vector<float> depth;  // distance of each instance from the camera
    };
    struct KindGeometry {
        GLuint vertexBuffer = 0;
        GLuint indexBuffer = 0;
        GLsizei indexCount = 0;
        Batch opaque, seeThrough;
    };

    void SetupBatch(KindGeometry& kind, Batch& batch);
    void SortByDepth(Batch& batch, bool farFirst);
    void Upload(Batch& batch);
    void DrawBatches(bool seeThrough, const SceneUniforms& scene, RenderCounters& counters);
    void SetSceneUniforms(const SceneUniforms& scene);

    // The lit shaders, lit at the vertices then per pixel, each compiled once per shadow filter (no map,
    // one tap, four taps).
    std::array<std::array<GlProgram, 3>, 2> meshPrograms_;
    GlProgram shadowProgram_;
    GlProgram depthProgram_;
    GLuint surfaces_ = 0;  // the generated textures, one layer per surface
    bool blobShadows_ = true;
    std::array<KindGeometry, kMeshKindCount> kinds_{};
    GLuint shadowVao_ = 0, shadowQuad_ = 0, shadowInstances_ = 0;
    GLsizei shadowCount_ = 0;
    std::vector<std::size_t> order_;  // scratch for sorting, kept between frames
    std::vector<Instance> sorted_;
    std::vector<MeshDraw> parts_;  // scratch: one figure taken apart
};

}  // namespace rh::desktop
