#pragma once
// Draws a RenderFrame with OpenGL 3.3: sky, fogged and lit meshes instanced by kind, blob shadows, trails,
// particles, the fade, then the UI in pixels. Needs the window's GL context current while it lives.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/desktop/Quality.h"
#include "platform/engine/RenderFrame.h"

namespace rh::desktop {

struct RendererSettings {
    // A bold geometric display face reads best on small phone-style buttons (Debian's fonts-league-spartan).
    std::string fontFile = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf";
    // For every text with a letter the display face lacks (and in its place when it is not installed).
    std::string fallbackFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// What the last Draw cost and did.
struct RenderStats {
    double drawMs = 0;  // CPU time inside Draw
    double gpuMs = -1;  // GPU time of a frame a few frames back; -1 until the driver has answered
    int drawCalls = 0;
    int meshInstances = 0;  // meshes drawn after culling
    int culledMeshes = 0;   // meshes outside the view, not sent
    int blobShadows = 0;
    int effectVertices = 0;  // trails and particles
    int uiElements = 0;
    std::size_t cachedTexts = 0;
    // With pass timing on: each pass's share of the frame, waited out with glFinish (milliseconds).
    double shadowMs = 0, skyMs = 0, opaqueMs = 0, effectsMs = 0, upscaleMs = 0, uiMs = 0;
};

class Renderer {
public:
    // Null with a message in error when a shader or the font fails.
    static std::unique_ptr<Renderer> Create(const RendererSettings& settings, std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Fills the viewport (the window's drawable size). The UI's pixels are the frame's screen size,
    // stretched to the viewport when the two differ.
    void Draw(const RenderFrame& frame, int viewportWidth, int viewportHeight);
    const RenderStats& Stats() const;
    // Shadows, resolution, anti-aliasing and particles; Medium until told.
    void SetQuality(Quality quality);
    Quality CurrentQuality() const;
    // Waits for the GPU after each pass to time it (a benchmark's view of where a frame goes; slower).
    void SetPassTiming(bool on);

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace rh::desktop
