// The browser's main(), built by platform/web: the game in a page, the same game, driver and desktop
// client as the native build, compiled to WebAssembly. The page (shell.html) turns its address into the
// arguments below:
//   ?headless=1&script=demo    plays the built-in first run on the simulated clock and hands the page the
//                              transcript (window.railhop.transcript), byte for byte the native one
//   ?headless=1&script=NAME    the same with content/scripts/NAME.script (or the web tests' NAME)
//   ?scene=NAME                opens that scene instead of the splash
// Without headless the game runs in the page's canvas on the browser's frame clock with touch, keyboard,
// gamepad and sound. Progress lives in /data, which the page keeps in IndexedDB.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Driver.h"
#include "app/Game.h"
#include "platform/desktop/Client.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Host.h"
#include "platform/engine/Store.h"
#include "platform/web/WebStorage.h"

namespace {

struct Args {
    bool headless = false;
    std::string script, scene;
};

// Names from the address reach only the content folder: a script is a plain file name there.
bool SafeName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

bool Parse(int argc, char** argv, Args& a, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        const bool hasValue = i + 1 < argc;
        if (s == "--headless")
            a.headless = true;
        else if (s == "--script" && hasValue)
            a.script = argv[++i];
        else if (s == "--scene" && hasValue)
            a.scene = argv[++i];
        else {
            error = "unknown page argument " + s;
            return false;
        }
    }
    if (!a.script.empty() && !SafeName(a.script))
        error = "the script name \"" + a.script + "\" is not a plain name";
    if (!a.scene.empty() && !SafeName(a.scene))
        error = "the scene name \"" + a.scene + "\" is not a plain name";
    return error.empty();
}

void Report(const char* key, const std::string& text) {
    EM_ASM(
        {
            window.railhop = window.railhop || {};
            window.railhop[UTF8ToString($0)] = UTF8ToString($1);
        },
        key, text.c_str());
}

// The headless runner in the page: the whole script runs at once on the simulated clock, as natively.
int RunHeadless(rh::Host::Options opt, const Args& args) {
    opt.headless = true;
    rh::Host host(opt);
    std::string transcript;
    const bool echo = std::getenv("RAILHOP_ECHO") != nullptr;
    host.out = [&](const std::string& line) {
        transcript += line;
        transcript += '\n';
        if (echo) std::printf("%s\n", line.c_str());
    };
    rh::Game game(host);
    game.Start(args.scene);
    rh::Driver driver(host);
    game.AddDriverCommands(driver);
    bool ok = true;
    if (!args.script.empty()) {
        // The game's own scripts, then the web tests' checks that the page carries beside them.
        auto file = opt.contentDir / "scripts" / (args.script + ".script");
        if (!std::filesystem::exists(file))
            file = std::filesystem::path("/checks") / (args.script + ".script");
        std::ifstream in(file);
        if (!in) {
            Report("error", "cannot read " + file.string());
            return 2;
        }
        ok = driver.Run(in, file.string());
    } else {
        for (int i = 0; i < 30 * 60 && !host.engine().quitRequested(); ++i) host.Tick();
    }
    game.Stop();
    Report("transcript", transcript);
    if (!ok) Report("error", driver.error());
    return ok ? 0 : 1;
}

struct Page {
    std::unique_ptr<rh::Host> host;
    std::unique_ptr<rh::Game> game;
    std::unique_ptr<rh::desktop::Client> client;
    rh::web::StoreSync sync;
    bool firstFrame = true;
};

void PageFrame(void* arg) {
    auto& page = *static_cast<Page*>(arg);
    const bool open = page.client->Frame();
    page.sync.AfterFrame();
    // What the frame cost, for the page's benchmark: the game, physics and drawing, without waiting.
    EM_ASM(
        {
            var r = window.railhop;
            r.frames = (r.frames || 0) + 1;
            r.frameMs = $0;
            r.workMs = (r.workMs || 0) + $0;
        },
        page.client->LastFrame().total);
    if (page.firstFrame) {
        page.firstFrame = false;
        EM_ASM({
            if (window.railhopFirstFrame) window.railhopFirstFrame();
        });
    }
    if (!open || page.host->engine().quitRequested()) {
        page.game->Stop();
        page.sync.Flush();
        emscripten_cancel_main_loop();
        EM_ASM({
            if (window.railhopQuit) window.railhopQuit();
        });
    }
}

int RunPage(rh::Host::Options opt, const Args& args) {
    static Page page;  // lives as long as the page; the browser calls PageFrame once a frame
    opt.headless = false;
    opt.screenWidth = EM_ASM_INT({ return Math.max(1, window.innerWidth | 0); });
    opt.screenHeight = EM_ASM_INT({ return Math.max(1, window.innerHeight | 0); });
    page.host = std::make_unique<rh::Host>(opt);
    page.host->out = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
    page.game = std::make_unique<rh::Game>(*page.host);

    rh::desktop::ClientSettings settings;
    settings.window.width = opt.screenWidth;
    settings.window.height = opt.screenHeight;
    // The browser paces frames to the display and owns vsync; the page's links open in a new tab.
    settings.frameCap = 0;
    settings.window.vsync = false;
    settings.window.msaaSamples = 0;
    std::string error;
    page.client = rh::desktop::Client::Open(*page.host, settings, error);
    if (!page.client) {
        Report("error", "no WebGL2 canvas: " + error);
        std::fprintf(stderr, "railhop: no WebGL2 canvas (%s)\n", error.c_str());
        return 1;
    }
    page.game->Start(args.scene);
    page.sync.Watch(rh::Store::FileIn(opt.dataDir));
    emscripten_set_main_loop_arg(PageFrame, &page, 0, false);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    std::string error;
    if (!Parse(argc, argv, args, error)) {
        Report("error", error);
        std::fprintf(stderr, "railhop: %s\n", error.c_str());
        return 2;
    }
    rh::Host::Options opt;
    opt.contentDir = "/content";
    opt.dataDir = rh::web::kDataDir;
    rh::web::PrepareDataDir();
    if (args.headless) {
        const int code = RunHeadless(opt, args);
        // The page learns the run is over once the store has reached IndexedDB.
        rh::web::FlushThen("done");
        return code;
    }
    return RunPage(opt, args);
}
