// Opens the window, draws demo frames and saves each as a PNG.
//   render_demo [--size WxH] [--time SECONDS] [--frames N] --shot FRAME FILE [--shot FRAME FILE ...]
// FRAME is play, menu, win or busy. Exits non-zero when the window, the renderer or a file fails.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/Renderer.h"
#include "platform/desktop/Window.h"
#include "platform/desktop/demo/DemoFrames.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: render_demo [--size WxH] [--time S] [--frames N] --shot FRAME FILE ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace rh::desktop;
    WindowSettings settings;
    settings.title = "Railhop render demo";
    settings.vsync = false;
    double seconds = 2.0;
    int frames = 3;  // a few, so that every cache and timer has settled
    std::vector<std::pair<std::string, std::string>> shots;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &settings.width, &settings.height) != 2) return Usage();
        } else if (arg == "--time" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--frames" && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--shot" && i + 2 < argc) {
            shots.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else {
            return Usage();
        }
    }
    if (shots.empty()) return Usage();

    std::string error;
    auto window = Window::Open(settings, error);
    if (!window) {
        std::fprintf(stderr, "render_demo: %s\n", error.c_str());
        return 1;
    }
    auto renderer = Renderer::Create(RendererSettings{}, error);
    if (!renderer) {
        std::fprintf(stderr, "render_demo: %s\n", error.c_str());
        return 1;
    }
    for (const auto& [name, file] : shots) {
        rh::RenderFrame frame;
        if (!demo::FrameByName(name, seconds, frame)) {
            std::fprintf(stderr, "render_demo: no frame called %s\n", name.c_str());
            return 2;
        }
        frame.screenWidth = window->Width();
        frame.screenHeight = window->Height();
        for (int i = 0; i < frames; ++i) {
            window->PumpEvents();
            renderer->Draw(frame, window->Width(), window->Height());
            if (i + 1 < frames) window->SwapBuffers();
        }
        if (!window->SaveScreenshot(file)) {
            std::fprintf(stderr, "render_demo: cannot write %s\n", file.c_str());
            return 1;
        }
        window->SwapBuffers();
        const RenderStats& s = renderer->Stats();
        std::printf("%s -> %s: %dx%d, %d draw calls, %d meshes (%d culled), %d shadows, %.2f ms draw\n",
                    name.c_str(), file.c_str(), window->Width(), window->Height(), s.drawCalls,
                    s.meshInstances, s.culledMeshes, s.blobShadows, s.drawMs);
    }
    renderer.reset();  // before the window takes its GL context away
    return 0;
}
