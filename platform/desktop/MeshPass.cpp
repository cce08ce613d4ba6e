/*
 * Turns a frame's list of mesh draws into instanced OpenGL draws. Init builds the programs, the
 * texture array and the static geometry. Each frame, Prepare must run first: it culls the draws,
 * splits them into opaque and see-through batches per mesh kind, sorts them and uploads them. The
 * draw methods then only read the instance lists, buffers and shadow count that Prepare left, so
 * the depth pass and the lit pass share one upload of the opaque meshes. Everything here, the
 * destructor included, needs the GL context current.
 */
#include "platform/desktop/MeshPass.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "platform/desktop/BlobShadows.h"
#include "platform/desktop/RiderRig.h"
#include "platform/desktop/Shaders.h"
#include "platform/desktop/SurfaceTextures.h"

namespace rh::desktop {
namespace {

// The shadow filters the lit shader is compiled for, in the order of MeshPass's programs.
constexpr int kShadowTapsOf[3] = {0, 1, 4};

// The inverse transpose of the model's 3x3 part up to scale: the cofactor matrix. It needs no division,
// so a mesh scaled to nothing gives no NaNs; the shader normalises.
void NormalMatrix(const glm::mat4& model, glm::vec3& n0, glm::vec3& n1, glm::vec3& n2) {
    // A model scaled by (2, 1, 1) gives the columns (1,0,0), (0,2,0), (0,0,2): the inverse
    // transpose diag(0.5, 1, 1) times the determinant 2.
    const glm::vec3 a(model[0]), b(model[1]), c(model[2]);
    // The cofactors carry the determinant's sign, so a mirrored model would get its normals turned
    // inside out. With scale (-1, 1, 1), b x c is (1,0,0) and the sign makes it (-1,0,0), as the
    // true inverse transpose has it.
    const float sign = glm::dot(a, glm::cross(b, c)) < 0 ? -1.0f : 1.0f;
    n0 = sign * glm::cross(b, c);
    n1 = sign * glm::cross(c, a);
    n2 = sign * glm::cross(a, b);
}

}  // namespace

// GL ignores the name 0 in these calls, so a pass whose Init stopped half way needs no special
// case.
MeshPass::~MeshPass() {
    for (auto& k : kinds_) {
        for (Batch* b : {&k.opaque, &k.seeThrough}) {
            glDeleteVertexArrays(1, &b->vao);
            glDeleteBuffers(1, &b->instanceBuffer);
        }
        glDeleteBuffers(1, &k.vertexBuffer);
        glDeleteBuffers(1, &k.indexBuffer);
    }
    glDeleteVertexArrays(1, &shadowVao_);
    glDeleteBuffers(1, &shadowQuad_);
    glDeleteBuffers(1, &shadowInstances_);
    glDeleteTextures(1, &surfaces_);
}

bool MeshPass::Init(std::string& error) {
    // SetSceneUniforms picks a program by this same index i, so kShadowTapsOf and the choice made
    // there must change together.
    for (int i = 0; i < 3; ++i) {
        const std::string taps =
            "#define SHADOW_TAPS " + std::to_string(kShadowTapsOf[i]) + "\n" + shaders::kMeshLighting;
        // Row 0 lights at the vertices and row 1 per pixel, the order SetSceneUniforms indexes by.
        // Both rows share one vertex source, and only row 0 defines BY_VERTEX for it.
        if (!meshPrograms_[0][i].Build("mesh by vertex", shaders::kMeshVertex, shaders::kMeshByVertexFragment,
                                       error, "#define BY_VERTEX 1\n" + taps) ||
            !meshPrograms_[1][i].Build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, error, taps))
            return false;
    }
    if (!shadowProgram_.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error))
        return false;
    if (!depthProgram_.Build("depth", shaders::kDepthVertex, shaders::kDepthFragment, error)) return false;
    glGenTextures(1, &surfaces_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces_);
    const int size = kSurfaceTextureSize;
    // Reserves level 0 for every layer without data; the loop below fills one layer at a time.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, size, size, kSurfaceCount, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // Layer i holds the surface whose enum value is i, which is why Prepare can hand that value to
    // the shader as the layer number.
    for (int i = 0; i < kSurfaceCount; ++i) {
        const std::vector<std::uint8_t> pixels = GenerateSurface(static_cast<Surface>(i), size, 1);
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, i, size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels.data());
    }
    // Has to follow the loop, since the smaller levels are averaged from level 0 of each layer.
    // The minifying filter reads those levels, and without them the texture would be incomplete.
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    // The enum value of a kind is its index in kinds_; Prepare looks kinds up the same way.
    for (int i = 0; i < kMeshKindCount; ++i) {
        KindGeometry& kind = kinds_[i];
        const MeshData mesh = BuildMesh(static_cast<MeshKind>(i));
        glGenBuffers(1, &kind.vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, kind.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, mesh.vertices.size() * sizeof(MeshVertex), mesh.vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &kind.indexBuffer);
        kind.indexCount = static_cast<GLsizei>(mesh.indices.size());
        // Both buffer names must exist before this call, because the vertex array records them.
        // The index buffer may still be empty: the vertex array keeps its name, not its contents.
        SetupBatch(kind, kind.opaque);
        SetupBatch(kind, kind.seeThrough);
        // The see-through vertex array is still bound here, so this bind only records the same
        // index buffer in it again. It is unbound below so that later index buffer binds cannot
        // alter it.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, kind.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.size() * sizeof(std::uint32_t),
                     mesh.indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
    }

    // Two triangles covering the square from -1 to 1, as x, y pairs: the six vertices DrawShadows
    // asks for.
    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &shadowVao_);
    glBindVertexArray(shadowVao_);
    glGenBuffers(1, &shadowQuad_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &shadowInstances_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowInstances_);
    glEnableVertexAttribArray(1);
    // Reads the first four floats of a BlobShadow as one vector, so the struct must keep them at
    // its start; the strength is found by its own offset.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(BlobShadow), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(BlobShadow),
                          reinterpret_cast<void*>(offsetof(BlobShadow, strength)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    return true;
}

// Records one batch's vertex layout: locations 0 to 2 step per vertex, 3 to 11 per instance, and
// the mesh shaders and depth shader have to agree with these numbers. The two batches of a kind
// share vertices and indices but have an instance buffer each. A pointer call captures whichever
// array buffer is bound at that moment, so the two binds must stay ahead of their own attributes.
void MeshPass::SetupBatch(KindGeometry& kind, Batch& batch) {
    glGenVertexArrays(1, &batch.vao);
    glBindVertexArray(batch.vao);
    glBindBuffer(GL_ARRAY_BUFFER, kind.vertexBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, paint)));
    glGenBuffers(1, &batch.instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, batch.instanceBuffer);
    // A matrix attribute takes one location per column: column 2 goes to location 5, 32 bytes into
    // the model.
    for (int column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(3 + column);
        glVertexAttribPointer(
            3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(offsetof(Instance, model) + column * sizeof(glm::vec4)));
        // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
        glVertexAttribDivisor(3 + column, 1);
    }
    const std::size_t normals[] = {offsetof(Instance, normal0), offsetof(Instance, normal1),
                                   offsetof(Instance, normal2)};
    for (int i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(7 + i);
        glVertexAttribPointer(7 + i, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(normals[i]));
        glVertexAttribDivisor(7 + i, 1);
    }
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(offsetof(Instance, color)));
    glVertexAttribDivisor(10, 1);
    glEnableVertexAttribArray(11);
    glVertexAttribPointer(11, 1, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(offsetof(Instance, surface)));
    glVertexAttribDivisor(11, 1);
    // The index buffer binding belongs to the bound vertex array, so this must happen while
    // batch.vao is bound. Init relies on it being left bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, kind.indexBuffer);
}

void MeshPass::Prepare(const std::vector<MeshDraw>& meshes, const SceneUniforms& scene,
                       const Frustum& frustum, RenderCounters& counters) {
    for (auto& k : kinds_) {
        for (Batch* b : {&k.opaque, &k.seeThrough}) {
            // Clearing keeps the vectors' capacity, so frames of similar size need no new
            // allocations.
            b->instances.clear();
            b->depth.clear();
        }
    }
    auto add = [&](const MeshDraw& m, bool textured) {
        const auto kindIndex = static_cast<std::size_t>(m.kind);
        // Parts arrive here without the main loop's check of their kind. The cast to an unsigned
        // type turns a negative value into a huge one, so one comparison covers both ends.
        if (kindIndex >= kinds_.size()) return;
        Instance inst{m.model, {}, {}, {}, m.color, textured ? static_cast<float>(m.surface) : -1.0f};
        NormalMatrix(m.model, inst.normal0, inst.normal1, inst.normal2);
        KindGeometry& kind = kinds_[kindIndex];
        // Each part is sorted by its own alpha, so one figure can have parts in both batches.
        Batch& batch = m.color.a < 0.999f ? kind.seeThrough : kind.opaque;
        batch.instances.push_back(inst);
        // Measured to the mesh's origin. The entry must be pushed together with the instance, as
        // SortByDepth pairs the two lists by index.
        batch.depth.push_back(glm::length(glm::vec3(m.model[3]) - scene.cameraPos));
    };
    for (const MeshDraw& m : meshes) {
        const auto kindIndex = static_cast<std::size_t>(m.kind);
        // Draws with no alpha are dropped before the counters, so they count neither as culled nor
        // as drawn.
        if (kindIndex >= kinds_.size() || m.color.a <= 0.0f) continue;
        const glm::vec3 centre(m.model[3]);
        // A corner of the unit box lies half of each column away from the centre, so half the sum
        // of the column lengths can never be too short, even for a sheared model. An unscaled mesh
        // gets 1.5, where its corner is about 0.87 away.
        const float radius = 0.5f * (glm::length(glm::vec3(m.model[0])) + glm::length(glm::vec3(m.model[1])) +
                                     glm::length(glm::vec3(m.model[2])));
        if (!frustum.SphereVisible(centre, radius)) {
            ++counters.culledMeshes;
            continue;
        }
        // Counts a figure once, however many parts it is split into below.
        ++counters.meshInstances;
        // A Character that isn't posed is drawn whole from its library mesh; a Trolley is always
        // taken apart.
        if ((m.kind == MeshKind::Character && m.posed) || m.kind == MeshKind::Trolley) {
            // Figures come apart into their moving parts; a part reaches no further than its figure's box.
            parts_.clear();
            if (m.kind == MeshKind::Trolley)
                AppendTrolley(m, parts_);
            else
                AppendRider(m, parts_);
            // Moving parts go untextured, or the texture would swim over them; the cart's body keeps its own.
            for (const MeshDraw& part : parts_) add(part, part.kind == MeshKind::Trolley);
        } else {
            add(m, true);
        }
    }
    for (auto& k : kinds_) {
        // Opaque meshes near to far, so that the depth test spares the pixels they hide (a software
        // renderer shades each one); see-through ones far to near, so that they blend over what is behind.
        SortByDepth(k.opaque, false);
        SortByDepth(k.seeThrough, true);
        Upload(k.opaque);
        Upload(k.seeThrough);
    }

    // Works from the whole list, not just the meshes that passed the frustum test.
    const std::vector<BlobShadow> shadows =
        blobShadows_ ? FindBlobShadows(meshes) : std::vector<BlobShadow>{};
    // Falls to 0 when blob shadows are off or none are found, and DrawShadows then leaves the old
    // buffer contents alone.
    shadowCount_ = static_cast<GLsizei>(shadows.size());
    counters.blobShadows = shadowCount_;
    if (shadowCount_ > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, shadowInstances_);
        glBufferData(GL_ARRAY_BUFFER, shadows.size() * sizeof(BlobShadow), shadows.data(), GL_STREAM_DRAW);
    }
}

// Sorts indices rather than the instances themselves, which are 30 floats each. Depths {5, 2, 9}
// give the order {1, 0, 2} near first and {2, 0, 1} far first.
void MeshPass::SortByDepth(Batch& batch, bool farFirst) {
    if (batch.instances.size() < 2) return;
    order_.resize(batch.instances.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        return farFirst ? batch.depth[a] > batch.depth[b] : batch.depth[a] < batch.depth[b];
    });
    sorted_.clear();
    for (std::size_t i : order_) sorted_.push_back(batch.instances[i]);
    // Only the instances are reordered, so batch.depth no longer matches them after this. Prepare
    // clears both before they are filled again.
    batch.instances.swap(sorted_);
}

// An empty batch keeps last frame's data in its buffer; the draw methods skip it by looking at the
// instance list.
void MeshPass::Upload(Batch& batch) {
    if (batch.instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, batch.instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, batch.instances.size() * sizeof(Instance), batch.instances.data(),
                 GL_STREAM_DRAW);
}

void MeshPass::SetSceneUniforms(const SceneUniforms& scene) {
    const int taps = scene.shadowMap != 0 ? scene.shadowTaps : 0;
    // Tap counts between the compiled ones round down: with a map, 2 or 3 taps use the one-tap
    // program and 4 or more the four-tap one. Without a map the count is forced to 0.
    const GlProgram& program = meshPrograms_[scene.pixelLighting ? 1 : 0][taps >= 4 ? 2 : taps >= 1 ? 1 : 0];
    program.Use();
    glUniformMatrix4fv(program.Uniform("uViewProj"), 1, GL_FALSE, &scene.viewProj[0][0]);
    glUniform3fv(program.Uniform("uToLight"), 1, &scene.toLight[0]);
    glUniform3fv(program.Uniform("uCameraPos"), 1, &scene.cameraPos[0]);
    glUniform3fv(program.Uniform("uAmbientSky"), 1, &scene.ambientSky[0]);
    glUniform3fv(program.Uniform("uAmbientGround"), 1, &scene.ambientGround[0]);
    glUniform3fv(program.Uniform("uFogColor"), 1, &scene.fogColor[0]);
    glUniform2fv(program.Uniform("uFog"), 1, &scene.fog[0]);
    glUniform3fv(program.Uniform("uRimColor"), 1, &scene.rimColor[0]);
    glUniformMatrix4fv(program.Uniform("uShadowMatrix"), 1, GL_FALSE, &scene.shadowMatrix[0][0]);
    glUniform1f(program.Uniform("uShadowTexel"), scene.shadowTexel);
    // Samplers take texture unit numbers, which must match the GL_TEXTURE1 and GL_TEXTURE2 binds
    // below.
    glUniform1i(program.Uniform("uSurfaces"), 1);
    glUniform1i(program.Uniform("uShadowMap"), 2);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, scene.shadowMap);
    // Goes back to unit 0 so that later texture binds don't replace the two made here.
    glActiveTexture(GL_TEXTURE0);
}

void MeshPass::DrawBatches(bool seeThrough, const SceneUniforms& scene, RenderCounters& counters) {
    bool uniformsSet = false;
    for (auto& k : kinds_) {
        Batch& batch = seeThrough ? k.seeThrough : k.opaque;
        if (batch.instances.empty()) continue;
        // Waits for the first batch with something in it, so an empty pass sets no program,
        // uniforms or textures.
        if (!uniformsSet) {
            SetSceneUniforms(scene);
            uniformsSet = true;
        }
        glBindVertexArray(batch.vao);
        glDrawElementsInstanced(GL_TRIANGLES, k.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instances.size()));
        ++counters.drawCalls;
    }
    glBindVertexArray(0);
}

// Draws only the opaque batches, so see-through meshes leave nothing in the map. The target,
// viewport and depth state are the caller's to set.
void MeshPass::DrawDepth(const glm::mat4& lightViewProj, RenderCounters& counters) {
    depthProgram_.Use();
    glUniformMatrix4fv(depthProgram_.Uniform("uLightViewProj"), 1, GL_FALSE, &lightViewProj[0][0]);
    for (auto& k : kinds_) {
        if (k.opaque.instances.empty()) continue;
        glBindVertexArray(k.opaque.vao);
        glDrawElementsInstanced(GL_TRIANGLES, k.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(k.opaque.instances.size()));
        ++counters.drawCalls;
    }
    glBindVertexArray(0);
}

void MeshPass::DrawOpaque(const SceneUniforms& scene, RenderCounters& counters) {
    // DrawSeeThrough and DrawShadows both leave blending on, so it has to be switched off here.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawBatches(false, scene, counters);
}

void MeshPass::DrawSeeThrough(const SceneUniforms& scene, RenderCounters& counters) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through meshes are still depth tested but don't write depth, so they cannot hide one
    // another. The mask is restored afterwards because clearing the depth buffer obeys it too.
    glDepthMask(GL_FALSE);
    DrawBatches(true, scene, counters);
    glDepthMask(GL_TRUE);
}

void MeshPass::DrawShadows(const SceneUniforms& scene, RenderCounters& counters) {
    if (shadowCount_ == 0) return;
    shadowProgram_.Use();
    glUniformMatrix4fv(shadowProgram_.Uniform("uViewProj"), 1, GL_FALSE, &scene.viewProj[0][0]);
    glUniform3fv(shadowProgram_.Uniform("uCameraPos"), 1, &scene.cameraPos[0]);
    glUniform2fv(shadowProgram_.Uniform("uFog"), 1, &scene.fog[0]);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // The quads show whichever way they wind. Culling is switched on again at the end, whatever it
    // was before.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative offsets pull the quads towards the viewer in depth, so that they don't flicker
    // against a surface they lie on.
    glPolygonOffset(-1.0f, -2.0f);
    glBindVertexArray(shadowVao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, shadowCount_);
    ++counters.drawCalls;
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

}  // namespace rh::desktop
