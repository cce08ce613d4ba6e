#include "platform/desktop/Renderer.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/desktop/CameraMath.h"
#include "platform/desktop/EffectPass.h"
#include "platform/desktop/GlProgram.h"
#include "platform/desktop/MeshPass.h"
#include "platform/desktop/Shaders.h"
#include "platform/desktop/UiPass.h"

namespace rh::desktop {
namespace {
constexpr int kSkyDivisor = 4;
}  // namespace

struct Renderer::Impl {
    GlProgram sky, skyComposite, fade;
    GLuint emptyVao = 0;
    // The sky's own picture: soft enough to draw at a quarter of the screen's width and height, which
    // saves most of a software renderer's frame.
    GLuint skyFbo = 0, skyTexture = 0;
    int skyWidth = 0, skyHeight = 0;
    MeshPass meshes;
    EffectPass effects;
    UiPass ui;
    RenderStats stats;
    // GPU timings come back a few frames late; a small ring keeps the driver from stalling on them.
    std::array<GLuint, 4> timers{};
    std::array<bool, 4> timerPending{};
    std::size_t timerIndex = 0;

    ~Impl() {
        glDeleteFramebuffers(1, &skyFbo);
        glDeleteTextures(1, &skyTexture);
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteQueries(static_cast<GLsizei>(timers.size()), timers.data());
    }

    void SizeSkyTarget(int viewportWidth, int viewportHeight) {
        const int w = std::max(1, (viewportWidth + kSkyDivisor - 1) / kSkyDivisor);
        const int h = std::max(1, (viewportHeight + kSkyDivisor - 1) / kSkyDivisor);
        if (w == skyWidth && h == skyHeight) return;
        skyWidth = w;
        skyHeight = h;
        if (skyTexture == 0) glGenTextures(1, &skyTexture);
        glBindTexture(GL_TEXTURE_2D, skyTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (skyFbo == 0) glGenFramebuffers(1, &skyFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, skyFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, skyTexture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The sky into its own small picture, before anything else of the frame.
    void RenderSky(const RenderFrame& frame, const glm::mat4& viewProj, int viewportWidth, int viewportHeight,
                   RenderCounters& counters) {
        const SkyView& s = frame.sky;
        const glm::mat4 inv = glm::inverse(viewProj);
        const glm::vec3 ground = s.fogColor * 0.92f;
        const glm::vec3 sun = -glm::normalize(frame.lightDirection);
        sky.Use();
        glUniformMatrix4fv(sky.Uniform("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
        glUniform3fv(sky.Uniform("uCameraPos"), 1, &frame.camera.position[0]);
        glUniform3fv(sky.Uniform("uTop"), 1, &s.top[0]);
        glUniform3fv(sky.Uniform("uHorizon"), 1, &s.horizon[0]);
        glUniform3fv(sky.Uniform("uTint"), 1, &s.tint[0]);
        glUniform3fv(sky.Uniform("uGround"), 1, &ground[0]);
        glUniform3fv(sky.Uniform("uSunDir"), 1, &sun[0]);
        glUniform1f(sky.Uniform("uRotation"), s.rotationDegrees);
        SizeSkyTarget(viewportWidth, viewportHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, skyFbo);
        glViewport(0, 0, skyWidth, skyHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++counters.drawCalls;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, viewportWidth, viewportHeight);
    }

    // After the opaque meshes, where depth lets it fill only the uncovered pixels.
    void DrawSky(bool behindMeshes, RenderCounters& counters) {
        skyComposite.Use();
        glUniform1i(skyComposite.Uniform("uSky"), 0);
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
    if (!impl->sky.Build("sky", shaders::kFullscreenVertex, shaders::kSkyFragment, error)) return nullptr;
    if (!impl->skyComposite.Build("sky composite", shaders::kFullscreenVertex, shaders::kSkyCompositeFragment,
                                  error)) {
        return nullptr;
    }
    if (!impl->fade.Build("fade", shaders::kFullscreenVertex, shaders::kFadeFragment, error)) return nullptr;
    if (!impl->meshes.Init(error) || !impl->effects.Init(error)) return nullptr;
    if (!impl->ui.Init(settings.fontFile, error)) return nullptr;
    glGenVertexArrays(1, &impl->emptyVao);
    glGenQueries(static_cast<GLsizei>(impl->timers.size()), impl->timers.data());
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

const RenderStats& Renderer::Stats() const { return impl_->stats; }

void Renderer::Draw(const RenderFrame& frame, int viewportWidth, int viewportHeight) {
    const auto start = std::chrono::steady_clock::now();
    Impl& r = *impl_;
    viewportWidth = std::max(viewportWidth, 1);
    viewportHeight = std::max(viewportHeight, 1);
    RenderCounters counters;
    r.BeginTimer();

    const float aspect = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
    const glm::mat4 view = ViewMatrix(frame.camera);
    const glm::mat4 viewProj = ProjectionMatrix(frame.camera, aspect) * view;
    r.RenderSky(frame, viewProj, viewportWidth, viewportHeight, counters);

    glViewport(0, 0, viewportWidth, viewportHeight);
    glDepthMask(GL_TRUE);
    glClearColor(frame.sky.horizon.r, frame.sky.horizon.g, frame.sky.horizon.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (frame.has3D) {
        const SkyView& s = frame.sky;
        SceneUniforms scene;
        scene.viewProj = viewProj;
        scene.cameraPos = frame.camera.position;
        scene.toLight = -glm::normalize(frame.lightDirection);
        // Bright, soft light as the game's art wants: much of it comes from the sky all round.
        scene.ambientSky = glm::mix(s.horizon, s.top, 0.4f) * s.tint * 0.45f + 0.22f;
        scene.ambientGround = glm::vec3(0.36f, 0.34f, 0.33f) * s.tint;
        scene.fogColor = s.fogColor;
        scene.fog = {s.fogStart, s.fogEnd};

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The view mirrors the left-handed world into GL's right-handed one, so outward faces wind clockwise.
        glFrontFace(GL_CW);
        r.meshes.Prepare(frame.meshes, scene, FrustumOf(viewProj), counters);
        r.meshes.DrawOpaque(scene, counters);
        r.DrawSky(true, counters);
        glEnable(GL_CULL_FACE);
        r.meshes.DrawShadows(scene, counters);
        r.meshes.DrawSeeThrough(scene, counters);
        r.effects.Draw(frame, scene, counters);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    } else {
        r.DrawSky(false, counters);
    }
    if (frame.fadeAlpha > 0.0f) r.DrawFade(frame.fadeAlpha, counters);
    r.ui.Draw(frame, viewportWidth, viewportHeight, counters);
    glBindVertexArray(0);
    r.EndTimer();

    RenderStats& st = r.stats;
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
