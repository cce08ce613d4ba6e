/*
 * Draws all trails and particles of a frame as one blended triangle list. Init must succeed first:
 * it builds the program and records the vertex layout. Draw then rebuilds the vertices on the CPU,
 * uploads them and restores the culling and depth-write state it changed.
 */
#include "platform/desktop/EffectPass.h"

#include <algorithm>
#include <cmath>

#include "platform/desktop/Shaders.h"

namespace rh::desktop {

// GL ignores names that are 0, so a pass whose Init failed early has nothing to delete here. The
// GL context must still be current.
EffectPass::~EffectPass() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &buffer_);
}

bool EffectPass::Init(std::string& error) {
    if (!program_.Build("effect", shaders::kEffectVertex, shaders::kEffectFragment, error)) return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The vertex array remembers each attribute's layout and the buffer bound at that moment, so
    // the buffer is bound first. Attributes 0 to 3 follow EffectVertex, and a new field there
    // needs its own entry here.
    const auto stride = static_cast<GLsizei>(sizeof(EffectVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(EffectVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(EffectVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(EffectVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(EffectVertex, shape)));
    glBindVertexArray(0);
    return true;
}

void EffectPass::Draw(const RenderFrame& frame, const SceneUniforms& scene, RenderCounters& counters) {
    vertices_.clear();
    for (const auto& trail : frame.trails) AppendTrail(trail, scene.cameraPos, vertices_);
    // The columns are the camera's right, up and backward axes in the world; normalising the
    // quaternion keeps them at unit length.
    const glm::mat3 axes = glm::mat3_cast(glm::normalize(frame.camera.rotation));
    // At a lower quality only a share of the particles is drawn, spread evenly over each effect.
    const std::size_t every =
        particleShare_ >= 1.0f
            ? 1
            : static_cast<std::size_t>(std::lround(1.0f / std::max(particleShare_, 0.05f)));
    // A share of 0.5 takes every 2nd particle and 0.3 every 3rd (3.33 rounded); anything at or
    // below 0.05 takes every 20th.
    for (std::size_t i = 0; i < frame.particles.size(); i += every)
        AppendParticle(frame.particles[i], axes[0], axes[1], vertices_);
    // Set before the early return, so a frame without effects reports 0.
    counters.effectVertices = static_cast<int>(vertices_.size());
    if (vertices_.empty()) return;

    program_.Use();
    glUniformMatrix4fv(program_.Uniform("uViewProj"), 1, GL_FALSE, &scene.viewProj[0][0]);
    glUniform3fv(program_.Uniform("uCameraPos"), 1, &scene.cameraPos[0]);
    glUniform3fv(program_.Uniform("uFogColor"), 1, &scene.fogColor[0]);
    glUniform2fv(program_.Uniform("uFog"), 1, &scene.fog[0]);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, vertices_.size() * sizeof(EffectVertex), vertices_.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The triangles are not sorted by depth, so a near one must not write depth and hide those
    // drawn after it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // ribbons twist; both sides show
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++counters.drawCalls;
    glEnable(GL_CULL_FACE);
    // Depth clears obey this mask too, so leaving it off would keep later frames from clearing
    // depth.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace rh::desktop
