// Driver scripts played against a fresh install of the whole game, headless, within a budget of frames:
// a line the driver cannot run is a script error with a message, never a crash or a hang.
#include <sstream>

#include "app/Game.h"
#include "fuzz/FuzzSupport.h"
#include "platform/engine/Host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Long scripts and long waits add no new paths, only time.
    if (size > 4096) return 0;
    const std::filesystem::path dataDir = rh::fuzz::Scratch() / "data";
    rh::fuzz::EmptyFolder(dataDir);
    rh::Host::Options o;
    o.contentDir = rh::fuzz::ContentDir();
    o.dataDir = dataDir;
    o.answerWaitSeconds = 2.0;
    rh::Host host(o);
    host.out = [](const std::string&) {};
    {
        rh::Game game(host);
        game.Start();
        rh::Driver driver(host);
        game.AddDriverCommands(driver);
        int frames = 0;
        driver.SetFrameStep([&] {
            if (++frames > 900)
                host.engine().Quit();
            else
                host.Tick();
        });
        std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
        if (!driver.Run(script, "fuzz.script")) {
            RH_FUZZ_CHECK(driver.error().rfind("fuzz.script:", 0) == 0, "an error names the line: %s",
                          driver.error().c_str());
        }
        game.Stop();
    }
    return 0;
}
