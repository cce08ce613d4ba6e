// Scene files, loaded by the whole game (every component type, the services, the level expander) and
// played for two frames: a bad file is an error line and the running scene stays.
#include "app/Game.h"
#include "fuzz/FuzzSupport.h"
#include "platform/engine/Host.h"

namespace {

struct World {
    std::filesystem::path content = rh::fuzz::Scratch() / "content";
    std::unique_ptr<rh::Host> host;
    std::unique_ptr<rh::Game> game;
    std::vector<std::string> errors;

    World() {
        namespace fs = std::filesystem;
        // The game's own scenes and levels beside the file under test.
        fs::create_directories(content / "scenes");
        for (const auto& e : fs::directory_iterator(rh::fuzz::ContentDir() / "scenes"))
            fs::create_symlink(e.path(), content / "scenes" / e.path().filename());
        fs::create_directory_symlink(rh::fuzz::ContentDir() / "levels", content / "levels");
        fs::create_directories(rh::fuzz::Scratch() / "data");
        rh::Host::Options o;
        o.contentDir = content;
        o.dataDir = rh::fuzz::Scratch() / "data";
        o.answerWaitSeconds = 2.0;
        host = std::make_unique<rh::Host>(o);
        host->out = [this](const std::string& line) {
            if (line.find(" E ") != std::string::npos) errors.push_back(line);
        };
        game = std::make_unique<rh::Game>(*host);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    rh::fuzz::WriteFile(world.content / "scenes" / "Fuzz.json",
                        std::string_view(reinterpret_cast<const char*>(data), size));
    world.errors.clear();
    rh::Engine& engine = world.host->engine();
    const std::string before = engine.activeSceneName();
    const bool loaded = engine.LoadSceneNow("Fuzz");
    if (!loaded) {
        RH_FUZZ_CHECK(!world.errors.empty(), "a refused scene gives an error line");
        RH_FUZZ_CHECK(engine.activeSceneName() == before, "a refused scene leaves the running one");
    }
    rh::Time::SetTimeScale(1.0f);
    for (int i = 0; i < 2 && !engine.quitRequested(); ++i) world.host->Tick();
    return 0;
}
