// The game in its desktop window: the same game and driver as headless, on the real clock, with the
// player's controls, sound and pictures.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/Driver.h"
#include "app/Game.h"
#include "platform/desktop/Client.h"
#include "platform/engine/Engine.h"

namespace rh {

int RunWindow(const Host::Options& options, const GameOptions& game) {
    Host::Options o = options;
    o.headless = false;
    Host host(o);
    // The transcript goes to standard output as it happens, as it does headless.
    host.out = [](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    };
    Game g(host);

    desktop::ClientSettings settings;
    settings.window.width = o.screenWidth;
    settings.window.height = o.screenHeight;
    settings.openLinks = game.script.empty();
    std::string error;
    auto client = desktop::Client::Open(host, settings, error);
    if (!client) {
        std::fprintf(stderr, "railhop: no window (%s); --headless runs without a display\n", error.c_str());
        return 1;
    }
    for (const auto& [seconds, file] : game.screenshots) client->ScreenshotAt(seconds, file);
    g.Start(game.scene);

    Driver driver(host);
    g.AddDriverCommands(driver);
    client->AddCommands(driver);
    bool open = true;
    driver.SetFrameStep([&] {
        if (open) open = client->Frame();
        // The window closed or the game quit: the script stops at this line.
        if (!open) host.engine().Quit();
    });

    bool ok = true;
    const bool scripted = !game.script.empty();
    if (scripted) {
        std::ifstream file(game.script);
        if (!file) {
            std::fprintf(stderr, "railhop: cannot read %s\n", game.script.c_str());
            return 2;
        }
        ok = driver.Run(file, game.script);
    }
    // A run with a script, screenshots or a length in seconds ends by itself once all of them are done;
    // otherwise the window stays until the player closes it or the game quits.
    const bool ends = scripted || !game.screenshots.empty() || game.seconds > 0;
    while (ok && open && !host.engine().quitRequested()) {
        if (ends && !client->ScreenshotsPending() && host.RealTime() >= game.seconds) break;
        open = client->Frame();
    }
    g.Stop();
    std::fflush(stdout);
    if (!ok) {
        std::fprintf(stderr, "railhop: %s\n", driver.error().c_str());
        return 1;
    }
    if (!client->FailedScreenshots().empty()) {
        std::fprintf(stderr, "railhop: cannot write %s\n", client->FailedScreenshots().front().c_str());
        return 1;
    }
    return 0;
}

}  // namespace rh
