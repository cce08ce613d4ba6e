// The levels' costs: loading the gameplay scene with all fifteen levels built from their files (at most
// 30 ms), and the bot's tour of the fifteen levels headless, reported as how many times faster than real
// time it plays (at least 1000).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/Game.h"
#include "levels/LevelBot.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Host.h"
#include "platform/engine/Store.h"

namespace {

// Owns one running game on its own data folder. The game is built on the host by reference, so the
// host has to outlive it, and both have to be gone before the folder is removed.
struct Installed {
    std::filesystem::path data = std::filesystem::temp_directory_path() / "rh-bench-levels";
    std::unique_ptr<rh::Host> host;
    std::unique_ptr<rh::Game> game;
    Installed() {
        // Leftovers from a run that ended before its destructor would otherwise bring their stored
        // values into this one.
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        rh::Host::Options o;
        o.contentDir = std::filesystem::path(RAILHOP_SOURCE_DIR) / "content";
        o.dataDir = data;
        host = std::make_unique<rh::Host>(o);
        game = std::make_unique<rh::Game>(*host);
    }
    ~Installed() {
        game.reset();
        host.reset();
        std::filesystem::remove_all(data);
    }
    // Level 14 is reached by clearing "DemoPlayed", not by its number: 3 stores 1 and 3, while 14
    // stores 0 and 0. Both keys are written before the scene loads.
    void StartLevel(int level) {
        rh::Engine& e = host->engine();
        e.store().SetInt("DemoPlayed", level == 14 ? 0 : 1);
        e.store().SetInt("LevelNo", level == 14 ? 0 : level);
        rh::Time::SetTimeScale(1.0f);
        e.LoadSceneNow("GamePlay");
        host->Tick();
    }
};

void BM_LoadGamePlayWithAllLevels(benchmark::State& state) {
    Installed game;
    game.host->engine().store().SetInt("DemoPlayed", 1);
    for (auto _ : state) {
        if (!game.host->engine().LoadSceneNow("GamePlay"))
            state.SkipWithError("the gameplay scene did not load");
    }
}
BENCHMARK(BM_LoadGamePlayWithAllLevels)->Unit(benchmark::kMillisecond);

void BM_BotTourOfFifteenLevels(benchmark::State& state) {
    Installed game;
    double played = 0.0, wall = 0.0;
    for (auto _ : state) {
        for (int level = 0; level <= 14; ++level) {
            const auto start = std::chrono::steady_clock::now();
            // The timed span covers the scene load and first tick as well as the bot's play, so
            // the reported speed includes them.
            game.StartLevel(level);
            const levels::BotRun run = levels::RunBot(game.host->engine(), [&] { game.host->Tick(); });
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!run.ok) {
                state.SkipWithError(run.error.c_str());
                return;
            }
            played += run.seconds;
        }
    }
    state.counters["game_s_per_tour"] = played / static_cast<double>(state.iterations());
    state.counters["times_real_time"] = played / wall;
}
// Three tours make 45 level runs. If they played 1800 s of game time in 1.5 s, the counters would
// read 600 per tour and 1200 times real time.
BENCHMARK(BM_BotTourOfFifteenLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
