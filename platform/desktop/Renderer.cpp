#include "platform/desktop/Renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "platform/desktop/CameraMath.h"
#include "platform/desktop/EffectPass.h"
#include "platform/desktop/Gl.h"
#include "platform/desktop/GlProgram.h"
#include "platform/desktop/MeshPass.h"
#include "platform/desktop/Shaders.h"
#include "platform/desktop/UiPass.h"

namespace rh::desktop {
namespace {

// The sun's shadow map covers this far around the rider, and this deep along the light.
constexpr float kShadowReach = 24.0f;
constexpr float kShadowDepth = 80.0f;

// Where the shadow map is centred: the rider when there is one in view, else ahead of the camera.
glm::vec3 ShadowFocus(const RenderFrame& frame) {
    for (const MeshDraw& m : frame.meshes)
        if (m.kind == MeshKind::Character && m.posed) return glm::vec3(m.model[3]);
    return frame.camera.position + frame.camera.rotation * glm::vec3(0, 0, 12);
}

}  // namespace

struct Renderer::Impl {
    // The sky compiled once per backdrop (hills, mountains, sea, abyss).
    std::array<GlProgram, 4> skies;
    // stretch puts a texture over the whole target: the sky behind the meshes, the view onto the screen.
    GlProgram stretch, fade;
    GLuint emptyVao = 0;
    // The sky's own picture: soft enough to draw at a fraction of the screen's width and height, which
    // saves most of a software renderer's frame.
    GLuint skyFbo = 0, skyTexture = 0;
    int skyWidth = 0, skyHeight = 0;
    // What the sky's picture was last drawn for: it depends only on where the camera looks, not where it
    // stands, so while the view turns by less than a fraction of its texels the picture is kept.
    struct SkyKey {
        glm::quat look{1, 0, 0, 0};
        float fov = 0, aspect = 0;
        SkyView sky;
        glm::vec3 light{0};
        bool valid = false;
    } skyKey;
    // The 3D view when it is drawn at a lower resolution or with anti-aliasing, then copied to the screen.
    // Without anti-aliasing the colour is a texture that a full-screen triangle stretches over the screen,
    // which a software renderer does far faster than a blit.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0, sceneTexture = 0;
    int sceneWidth = 0, sceneHeight = 0, sceneSamples = -1;
    // The sun's depth.
    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;
    MeshPass meshes;
    EffectPass effects;
    UiPass ui;
    RenderStats stats;
    Quality quality = Quality::Medium;
    bool passTiming = false;
    std::chrono::steady_clock::time_point passStart;
    // Closes the pass just drawn when timing passes: waits for it, adds its time to slot.
    void Pass(double& slot) {
        if (!passTiming) return;
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        slot += std::chrono::duration<double, std::milli>(now - passStart).count();
        passStart = now;
    }
    // GPU timings come back a few frames late; a small ring keeps the driver from stalling on them.
    std::array<GLuint, 4> timers{};
    std::array<bool, 4> timerPending{};
    std::size_t timerIndex = 0;

    ~Impl() {
        glDeleteFramebuffers(1, &skyFbo);
        glDeleteTextures(1, &skyTexture);
        glDeleteFramebuffers(1, &sceneFbo);
        glDeleteRenderbuffers(1, &sceneColor);
        glDeleteRenderbuffers(1, &sceneDepth);
        glDeleteTextures(1, &sceneTexture);
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowTexture);
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteQueries(static_cast<GLsizei>(timers.size()), timers.data());
    }

    void SizeSkyTarget(int width, int height, int divisor) {
        const int w = std::max(1, (width + divisor - 1) / divisor);
        const int h = std::max(1, (height + divisor - 1) / divisor);
        if (w == skyWidth && h == skyHeight) return;
        skyWidth = w;
        skyHeight = h;
        if (skyTexture == 0) glGenTextures(1, &skyTexture);
        glBindTexture(GL_TEXTURE_2D, skyTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        SampleLinearClamped();
        if (skyFbo == 0) glGenFramebuffers(1, &skyFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, skyFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, skyTexture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // An offscreen target for the 3D view, or none (0) when it is drawn straight to the screen.
    GLuint SceneTarget(int w, int h, int samples, int viewportWidth, int viewportHeight) {
        if (samples == 0 && w == viewportWidth && h == viewportHeight) return 0;
        if (w == sceneWidth && h == sceneHeight && samples == sceneSamples) return sceneFbo;
        sceneWidth = w;
        sceneHeight = h;
        sceneSamples = samples;
        if (sceneFbo == 0) {
            glGenFramebuffers(1, &sceneFbo);
            glGenRenderbuffers(1, &sceneColor);
            glGenRenderbuffers(1, &sceneDepth);
            glGenTextures(1, &sceneTexture);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        if (samples > 0) {
            glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
#if RH_GLES
            // ES blits a multisampled buffer only into one of the same format: the canvas has no alpha.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGB8, w, h);
#else
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
#endif
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
        } else {
            glBindTexture(GL_TEXTURE_2D, sceneTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // Stretched to the screen unfiltered: a software renderer copies it in half the time of a
            // filtered copy, and the interface is drawn sharp over it at full resolution anyway.
            SampleClamped(GL_NEAREST);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture, 0);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return sceneFbo;
    }

    void SizeShadowMap(int size) {
        if (size == shadowSize) return;
        shadowSize = size;
        if (shadowTexture == 0) glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        SampleLinearClamped();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (shadowFbo == 0) glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        const GLenum none = GL_NONE;  // depth only (glDrawBuffers: OpenGL ES has no glDrawBuffer)
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The sun's view of the play area around the focus, snapped to whole texels so edges do not crawl as
    // the rider moves.
    glm::mat4 LightViewProj(const RenderFrame& frame, int size) const {
        const glm::vec3 toLight = -glm::normalize(frame.lightDirection);
        const glm::vec3 up = std::abs(toLight.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        glm::mat4 view = glm::lookAt(glm::vec3(0), -toLight, up);
        glm::vec4 focus = view * glm::vec4(ShadowFocus(frame), 1);
        const float texel = 2.0f * kShadowReach / static_cast<float>(size);
        focus.x = std::floor(focus.x / texel) * texel;
        focus.y = std::floor(focus.y / texel) * texel;
        const glm::mat4 proj =
            glm::ortho(focus.x - kShadowReach, focus.x + kShadowReach, focus.y - kShadowReach,
                       focus.y + kShadowReach, -focus.z - kShadowDepth, -focus.z + kShadowDepth);
        return proj * view;
    }

    bool SkyStillFits(const RenderFrame& frame, float aspect) const {
        const SkyKey& k = skyKey;
        const SkyView &a = k.sky, &b = frame.sky;
        // 1 - |cos(half the angle)| below 1e-7: the view has turned by under 0.05 degrees.
        return k.valid && 1.0f - std::abs(glm::dot(k.look, frame.camera.rotation)) < 1e-7f &&
               k.fov == frame.camera.fovDegrees && k.aspect == aspect && a.top == b.top &&
               a.horizon == b.horizon && a.tint == b.tint && a.rotationDegrees == b.rotationDegrees &&
               a.fogColor == b.fogColor && a.backdrop == b.backdrop && k.light == frame.lightDirection;
    }

    // The sky into its own small picture, before anything else of the frame; kept from an earlier frame
    // while it still fits the view.
    void RenderSky(const RenderFrame& frame, const glm::mat4& viewProj, int width, int height, int divisor,
                   RenderCounters& counters) {
        const SkyView& s = frame.sky;
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        const int oldWidth = skyWidth, oldHeight = skyHeight;
        SizeSkyTarget(width, height, divisor);
        if (skyWidth == oldWidth && skyHeight == oldHeight && SkyStillFits(frame, aspect)) return;
        skyKey = {frame.camera.rotation, frame.camera.fovDegrees, aspect, s, frame.lightDirection, true};
        const glm::mat4 inv = glm::inverse(viewProj);
        const glm::vec3 ground = s.fogColor * 0.92f;
        const glm::vec3 sun = -glm::normalize(frame.lightDirection);
        const GlProgram& sky =
            skies[std::min<std::size_t>(static_cast<std::size_t>(s.backdrop), skies.size() - 1)];
        sky.Use();
        glUniformMatrix4fv(sky.Uniform("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
        glUniform3fv(sky.Uniform("uCameraPos"), 1, &frame.camera.position[0]);
        glUniform3fv(sky.Uniform("uTop"), 1, &s.top[0]);
        glUniform3fv(sky.Uniform("uHorizon"), 1, &s.horizon[0]);
        glUniform3fv(sky.Uniform("uTint"), 1, &s.tint[0]);
        glUniform3fv(sky.Uniform("uGround"), 1, &ground[0]);
        glUniform3fv(sky.Uniform("uFogColor"), 1, &s.fogColor[0]);
        glUniform3fv(sky.Uniform("uSunDir"), 1, &sun[0]);
        glUniform1f(sky.Uniform("uRotation"), s.rotationDegrees);
        glBindFramebuffer(GL_FRAMEBUFFER, skyFbo);
        glViewport(0, 0, skyWidth, skyHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++counters.drawCalls;
    }

    // After the opaque meshes, where depth lets it fill only the uncovered pixels.
    void DrawSky(bool behindMeshes, RenderCounters& counters) {
        stretch.Use();
        glUniform1i(stretch.Uniform("uPicture"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, skyTexture);
        if (behindMeshes) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++counters.drawCalls;
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }

    void DrawFade(float alpha, RenderCounters& counters) {
        fade.Use();
        glUniform4f(fade.Uniform("uColor"), 0, 0, 0, std::clamp(alpha, 0.0f, 1.0f));
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++counters.drawCalls;
    }

    void BeginTimer() {
#if !RH_GLES  // ES 3.0 has no timer queries (WebGL2 keeps them behind an extension): gpuMs stays -1
        GLuint& q = timers[timerIndex];
        if (timerPending[timerIndex]) {
            GLint ready = 0;
            glGetQueryObjectiv(q, GL_QUERY_RESULT_AVAILABLE, &ready);
            if (ready != 0) {
                GLuint64 ns = 0;
                glGetQueryObjectui64v(q, GL_QUERY_RESULT, &ns);
                stats.gpuMs = static_cast<double>(ns) / 1e6;
            }
        }
        // A query still unanswered after a full ring is simply reused.
        glBeginQuery(GL_TIME_ELAPSED, q);
        timerPending[timerIndex] = true;
#endif
    }

    void EndTimer() {
#if !RH_GLES
        glEndQuery(GL_TIME_ELAPSED);
#endif
        timerIndex = (timerIndex + 1) % timers.size();
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(const RendererSettings& settings, std::string& error) {
    auto impl = std::make_unique<Impl>();
    for (std::size_t i = 0; i < impl->skies.size(); ++i) {
        if (!impl->skies[i].Build("sky", shaders::kFullscreenVertex, shaders::kSkyFragment, error,
                                  "#define BACKDROP " + std::to_string(i) + "\n"))
            return nullptr;
    }
    if (!impl->stretch.Build("stretch", shaders::kFullscreenVertex, shaders::kStretchFragment, error))
        return nullptr;
    if (!impl->fade.Build("fade", shaders::kFullscreenVertex, shaders::kFadeFragment, error)) return nullptr;
    if (!impl->meshes.Init(error) || !impl->effects.Init(error)) return nullptr;
    if (!impl->ui.Init(settings.fontFile, settings.fallbackFontFile, error)) return nullptr;
    glGenVertexArrays(1, &impl->emptyVao);
    glGenQueries(static_cast<GLsizei>(impl->timers.size()), impl->timers.data());
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

const RenderStats& Renderer::Stats() const { return impl_->stats; }

void Renderer::SetQuality(Quality quality) { impl_->quality = quality; }
void Renderer::SetPassTiming(bool on) { impl_->passTiming = on; }
Quality Renderer::CurrentQuality() const { return impl_->quality; }

void Renderer::Draw(const RenderFrame& frame, int viewportWidth, int viewportHeight) {
    const auto start = std::chrono::steady_clock::now();
    Impl& r = *impl_;
    viewportWidth = std::max(viewportWidth, 1);
    viewportHeight = std::max(viewportHeight, 1);
    RenderCounters counters;
    r.BeginTimer();
    RenderStats& st = r.stats;
    st.shadowMs = st.skyMs = st.opaqueMs = st.effectsMs = st.upscaleMs = st.uiMs = 0;
    if (r.passTiming) {
        glFinish();
        r.passStart = std::chrono::steady_clock::now();
    }
    const QualitySettings q = SettingsFor(r.quality);
    // Anti-aliasing draws the view at full size; otherwise a lower resolution saves a software renderer most.
    const float scale = q.msaaSamples > 0 ? 1.0f : q.resolutionScale;
    const int sceneW = std::max(1, static_cast<int>(std::lround(viewportWidth * scale)));
    const int sceneH = std::max(1, static_cast<int>(std::lround(viewportHeight * scale)));

    const float aspect = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
    const glm::mat4 view = ViewMatrix(frame.camera);
    const glm::mat4 viewProj = ProjectionMatrix(frame.camera, aspect) * view;

    SceneUniforms scene;
    if (frame.has3D) {
        const SkyView& s = frame.sky;
        scene.viewProj = viewProj;
        scene.cameraPos = frame.camera.position;
        scene.toLight = -glm::normalize(frame.lightDirection);
        // Bright, soft light as the game's art wants: much of it comes from the sky all round.
        scene.ambientSky = glm::mix(s.horizon, s.top, 0.4f) * s.tint * 0.45f + 0.22f;
        scene.ambientGround = glm::vec3(0.36f, 0.34f, 0.33f) * s.tint;
        scene.rimColor = glm::mix(s.horizon, glm::vec3(1.0f), 0.5f) * s.tint;
        scene.fogColor = s.fogColor;
        scene.fog = {s.fogStart, s.fogEnd};
        scene.pixelLighting = q.pixelLighting;
        r.meshes.SetBlobShadows(q.shadowMapSize == 0);
        r.effects.SetParticleShare(q.particleShare);
        r.meshes.Prepare(frame.meshes, scene, FrustumOf(viewProj), counters);

        if (q.shadowMapSize > 0) {
            r.SizeShadowMap(q.shadowMapSize);
            const glm::mat4 light = r.LightViewProj(frame, q.shadowMapSize);
            glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
            glViewport(0, 0, q.shadowMapSize, q.shadowMapSize);
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(2.0f, 4.0f);
            r.meshes.DrawDepth(light, counters);
            glDisable(GL_POLYGON_OFFSET_FILL);
            r.Pass(st.shadowMs);
            // From clip space (-1..1) to the map's texture space and depth (0..1).
            const glm::mat4 bias =
                glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
            scene.shadowMatrix = bias * light;
            scene.shadowMap = r.shadowTexture;
            scene.shadowTaps = q.shadowTaps;
            scene.shadowTexel = 1.0f / static_cast<float>(q.shadowMapSize);
        }
    }
    r.RenderSky(frame, viewProj, sceneW, sceneH, q.skyDivisor, counters);
    r.Pass(st.skyMs);

    const GLuint target =
        frame.has3D ? r.SceneTarget(sceneW, sceneH, q.msaaSamples, viewportWidth, viewportHeight) : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    const int drawW = target != 0 ? sceneW : viewportWidth, drawH = target != 0 ? sceneH : viewportHeight;
    glViewport(0, 0, drawW, drawH);
    glDepthMask(GL_TRUE);
    glClearColor(frame.sky.horizon.r, frame.sky.horizon.g, frame.sky.horizon.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (frame.has3D) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The view mirrors the left-handed world into GL's right-handed one, so outward faces wind clockwise.
        glFrontFace(GL_CW);
        r.meshes.DrawOpaque(scene, counters);
        r.DrawSky(true, counters);
        r.Pass(st.opaqueMs);
        glEnable(GL_CULL_FACE);
        r.meshes.DrawShadows(scene, counters);
        r.meshes.DrawSeeThrough(scene, counters);
        r.effects.Draw(frame, scene, counters);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        r.Pass(st.effectsMs);
        if (target != 0 && q.msaaSamples > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, viewportWidth, viewportHeight, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            ++counters.drawCalls;
            r.Pass(st.upscaleMs);
        } else if (target != 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, viewportWidth, viewportHeight);
            glDisable(GL_BLEND);
            r.stretch.Use();
            glUniform1i(r.stretch.Uniform("uPicture"), 0);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, r.sceneTexture);
            glBindVertexArray(r.emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++counters.drawCalls;
            r.Pass(st.upscaleMs);
        }
        glViewport(0, 0, viewportWidth, viewportHeight);
    } else {
        r.DrawSky(false, counters);
    }
    if (frame.fadeAlpha > 0.0f) r.DrawFade(frame.fadeAlpha, counters);
    r.ui.Draw(frame, viewportWidth, viewportHeight, counters);
    glBindVertexArray(0);
    r.Pass(st.uiMs);
    r.EndTimer();

    st.drawCalls = counters.drawCalls;
    st.meshInstances = counters.meshInstances;
    st.culledMeshes = counters.culledMeshes;
    st.blobShadows = counters.blobShadows;
    st.effectVertices = counters.effectVertices;
    st.uiElements = counters.uiElements;
    st.cachedTexts = r.ui.CachedTexts();
    st.drawMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace rh::desktop
