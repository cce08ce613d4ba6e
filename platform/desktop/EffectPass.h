#pragma once
// Trails and particles of a frame, blended over the meshes in one draw. Internal to the renderer.
#include <string>
#include <vector>

#include "platform/desktop/EffectGeometry.h"
#include "platform/desktop/GlProgram.h"
#include "platform/desktop/MeshPass.h"

namespace rh::desktop {

class EffectPass {
public:
    EffectPass() = default;
    ~EffectPass();
    EffectPass(const EffectPass&) = delete;
    EffectPass& operator=(const EffectPass&) = delete;

    bool Init(std::string& error);
    void Draw(const RenderFrame& frame, const SceneUniforms& scene, RenderCounters& counters);
    void SetParticleShare(float share) { particleShare_ = share; }

private:
    float particleShare_ = 1.0f;
    GlProgram program_;
    GLuint vao_ = 0, buffer_ = 0;
    std::vector<EffectVertex> vertices_;
};

}  // namespace rh::desktop
