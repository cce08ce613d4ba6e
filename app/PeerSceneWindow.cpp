// The peer benchmark scene in the desktop window (see PeerScene.h).
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/PeerScene.h"
#include "platform/desktop/Client.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace rh {

int RunPeerSceneWindow(const Host::Options& options) {
    using Clock = std::chrono::steady_clock;
    Host::Options o = options;
    o.headless = false;
    o.screenWidth = 1280;
    o.screenHeight = 720;
    Host host(o);
    Engine& engine = host.engine();
    PhysicsWorld world(engine);
    desktop::ClientSettings settings;
    settings.window.width = o.screenWidth;
    settings.window.height = o.screenHeight;
    settings.window.vsync = false;  // as the peer's project: every frame drawn as soon as it can be
    settings.frameCap = 0;
    settings.pauseWhenInactive = false;
    settings.openLinks = false;
    settings.gameSounds = false;  // the scene plays none, and the peer runs without a sound device
    settings.audio.driver = "dummy";
    std::string error;
    auto client = desktop::Client::Open(host, settings, error);
    if (!client) {
        std::fprintf(stderr, "railhop: no window (%s)\n", error.c_str());
        return 1;
    }
    PeerScene scene(engine, PeerSceneParams::FromEnvironment());
    const PeerSceneParams& p = scene.params();
    bool open = client->Frame();
    PrintFirstFrame();
    const auto first = Clock::now();
    auto prev = first;
    for (long f = 0; open; ++f) {
        const double elapsed = std::chrono::duration<double>(prev - first).count();
        if (p.render ? elapsed >= p.seconds : f >= p.frames) break;
        open = client->Frame();
        const auto now = Clock::now();
        scene.RecordFrame(std::chrono::duration_cast<std::chrono::microseconds>(now - prev).count());
        prev = now;
    }
    std::printf("%s\n",
                scene.ResultLine(std::chrono::duration<double, std::micro>(prev - first).count()).c_str());
    // SHOT=FILE keeps a picture of the scene as it stood at the end, as the peer's does.
    if (const char* shot = std::getenv("SHOT"); shot && *shot && open) {
        client->ScreenshotAt(0, shot);
        client->Frame();
    }
    engine.Clear();  // before the world goes
    return 0;
}

}  // namespace rh
