// The desktop client playing at 1280x720: frames per second, and where each frame's time goes (the engine,
// its physics steps, and drawing with presenting). Run it where there is a display, or under Xvfb as CI
// does; Mesa's software renderer is what CI machines have.
//
// BM_PlayBusiestLevel plays the busiest of the game's own levels (the one that shows the most meshes) in
// the real gameplay scene, the level bot running its route over and over, at each quality level (the
// argument: 1 Low, 2 Medium, 3 High). BM_PlayGeneratedLevel plays a generated level busier than any of the
// game's: about 630 meshes (blocks, a track with rails and sleepers, platforms, trolleys with a jump
// trail), some 420 colliders, the character running with its shadow and orbit camera, four bursts of
// confetti and the full play screen. RAILHOP_BENCH_SCENE=NAME (with RAILHOP_CONTENT=DIR) plays a scene of
// the game's content there instead; RAILHOP_BENCH_SHOT=FILE saves each case's last frame as a PNG (the
// quality's number is put before the extension). RAILHOP_BENCH_PASSES=1 times each render pass apart
// (waiting for the software renderer after each, so the frame rate itself reads lower).
// RAILHOP_BENCH_SECONDS=S plays each case for at least S seconds instead of 5.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "levels/LevelBot.h"
#include "platform/desktop/Client.h"
#include "platform/desktop/Quality.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Host.h"
#include "platform/engine/Input.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Rendering.h"

namespace {

// What moving platforms and riding trolleys cost the engine each frame: their transforms change.
class Drift : public rh::Component {
public:
    glm::vec3 travel{0.0f, 0.0f, 12.0f};
    float period = 4.0f;
    void Start() override { home_ = transform().position(); }
    void Update() override {
        const float phase = static_cast<float>(std::sin(rh::Time::time() * 6.2831853 / period));
        transform().SetPosition(home_ + travel * phase);
    }
    static void Bind(rh::Binder<Drift>& b) {
        b.Field("travel", &Drift::travel).Field("period", &Drift::period);
    }

private:
    glm::vec3 home_{0.0f};
};
RH_REGISTER(Drift);

using nlohmann::json;

// Processor time of the whole process (the software renderer's threads included), in ms: steadier than
// the wall clock on a shared machine, and what the frame costs the cores it has.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

json Mesh(const char* kind, const char* color, json size, bool shadow = false) {
    json f = {{"mesh", kind}, {"color", color}, {"size", size}};
    if (shadow) f["blobShadow"] = true;
    return {{"type", "MeshRenderer"}, {"fields", f}};
}

json Box(json size, bool trigger = false) {
    return {{"type", "BoxCollider"}, {"fields", {{"size", size}, {"isTrigger", trigger}}}};
}

// A solid coloured box of the level: drawn and collided with.
json Solid(const std::string& name, json position, json size, const char* color, json more = json::array()) {
    json components = {Mesh("Box", color, size), Box(size)};
    for (auto& c : more) components.push_back(c);
    return {{"name", name}, {"position", position}, {"components", components}};
}

json Object(const std::string& name, json position, json components) {
    return {{"name", name}, {"position", position}, {"components", components}};
}

json UiObject(const std::string& name, json rect, json components, json children = json::array()) {
    const json transform = {{"type", "RectTransform"}, {"fields", rect}};
    components.insert(components.begin(), transform);
    return {{"name", name}, {"components", components}, {"children", children}};
}

json Anchored(json anchor, json position, json size) {
    return {
        {"anchorMin", anchor}, {"anchorMax", anchor}, {"anchoredPosition", position}, {"sizeDelta", size}};
}

json Drifting(json travel, double period) {
    return json::array({{{"type", "Rigidbody"}, {"fields", {{"isKinematic", true}, {"useGravity", false}}}},
                        {{"type", "Drift"}, {"fields", {{"travel", travel}, {"period", period}}}}});
}

std::string BusyLevel() {
    json objects = json::array();
    objects.push_back({{"name", "Main Camera"},
                       {"position", {0, 4.2, -9}},
                       {"rotation", {16, 0, 0}},
                       {"components",
                        {{{"type", "Camera"}},
                         {{"type", "CharacterCamera"}, {"fields", {{"target", {{"ref", "Character"}}}}}}}}});
    objects.push_back(Solid("Ground", {0, -0.5, 60}, {140, 1, 200}, "#86c95f"));
    const char* colours[] = {"#ff5d8f", "#3ec6e0", "#ffc928", "#7b6cf6", "#ff8a3d", "#2fbf71"};
    for (int i = 0; i < 300; ++i) {  // blocks along both sides of the course
        const double side = i % 2 == 0 ? -1 : 1, h = 1 + (i * 7 % 5) * 0.6;
        objects.push_back(Solid("Block" + std::to_string(i),
                                {side * (6 + (i * 13 % 17)), h / 2, (i / 2) * 1.3}, {1.6, h, 1.6},
                                colours[i % 6]));
    }
    for (int i = 0; i < 80; ++i)  // the path the player runs on
        objects.push_back(Object("Tile" + std::to_string(i), {0, 0.05, -2 + i * 2.2},
                                 {Mesh("Box", i % 2 ? "#f4e6c8" : "#eedbb4", {3.2, 0.1, 1.9})}));
    for (int i = 0; i < 120; ++i)  // a track beside it
        objects.push_back(Object("Sleeper" + std::to_string(i), {5, 0.04, -6 + i * 1.6},
                                 {Mesh("Box", "#9a6b45", {2.4, 0.08, 0.4})}));
    for (double x : {4.2, 5.8})
        objects.push_back(Object("Rail", {x, 0.12, 90}, {Mesh("Box", "#6b6f7a", {0.15, 0.12, 200})}));
    for (int i = 0; i < 40; ++i) {  // platforms (five of them moving), pillars and pickups
        const json position = {-3 - (i % 3) * 3.0, 1 + i % 4, 8 + i * 4};
        objects.push_back(Solid("Platform" + std::to_string(i), position, {3, 0.5, 3}, "#ffffff",
                                i % 8 == 0 ? Drifting({0, 1.5, 0}, 2 + i % 5) : json::array()));
        objects.push_back(
            Solid("Pillar" + std::to_string(i), {7.5, 1.5, 4 + i * 5}, {1.2, 3, 1.2}, "#b8c4d6"));
        objects.push_back(
            Object("Pickup" + std::to_string(i), {-1.5 + (i % 3) * 1.5, 1, 6 + i * 4},
                   {Mesh("Sphere", "#ff4d6d", {0.7, 0.7, 0.7}, true), Box({0.7, 0.7, 0.7}, true)}));
    }
    for (int i = 0; i < 3; ++i) {  // trolleys riding the track, one with its jump trail
        json comps = {Mesh("Trolley", "#ffa62b", {1.7, 1.7, 1.7}, true), Box({1.7, 1.7, 1.7})};
        for (auto& c : Drifting({0, 0, 14}, 5 + i)) comps.push_back(c);
        if (i == 0) comps.push_back({{"type", "TrailRenderer"}, {"fields", {{"time", 0.8}}}});
        objects.push_back(Object("Trolley" + std::to_string(i), {5, 0.95, 10 + i * 30}, comps));
    }
    // The player, running up the course for the whole run.
    objects.push_back(
        Object("Character", {0, 0.2, 1},
               {{{"type", "CapsuleCollider"},
                 {"fields", {{"radius", 0.35}, {"height", 1.8}, {"center", {0, 0.9, 0}}}}},
                {{"type", "CharacterBody"}},
                {{"type", "CharacterInput"}, {"fields", {{"cameraObject", {{"ref", "Main Camera"}}}}}},
                {{"type", "RiderPose"}},
                {{"type", "MeshRenderer"},
                 {"fields",
                  {{"mesh", "Character"},
                   {"color", "#e63946"},
                   {"size", {1.8, 1.8, 1.8}},
                   {"offset", {0, 0.9, 0}},
                   {"blobShadow", true}}}}}));
    for (int i = 0; i < 4; ++i) {  // checkpoints, each with its confetti and its trigger
        objects.push_back(Object("Checkpoint" + std::to_string(i), {0, 2.6, 20 + i * 25},
                                 {Mesh("Ring", "#ffc928", {4.2, 4.2, 4.2}), Box({4, 4, 1}, true)}));
        objects.push_back(Object("Confetti" + std::to_string(i), {0, 2.6, 20 + i * 25},
                                 {{{"type", "ParticleBurst"}, {"fields", {{"count", 60}}}}}));
    }
    for (int i = 0; i < 26; ++i)  // fall zones under the course
        objects.push_back(Object("FallZone" + std::to_string(i), {0, -8, i * 8.0}, {Box({40, 2, 8}, true)}));

    json image = {{"type", "Image"}, {"fields", {{"color", "#3a86ff"}}}};
    json hearts = json::array();
    for (int i = 0; i < 4; ++i)
        hearts.push_back(
            UiObject("Life" + std::to_string(i), Anchored({0, 0.5}, {28 + i * 54, 0}, {48, 44}),
                     {{{"type", "Image"}, {"fields", {{"sprite", "Heart"}, {"color", "#ff4d6d"}}}}}));
    auto label = [](const char* text) {
        return json::array(
            {{{"name", "Label"}, {"components", {{{"type", "Text"}, {"fields", {{"text", text}}}}}}}});
    };
    json ui = {{"name", "GamePlayUI"},
               {"components", {{{"type", "Canvas"}, {"fields", {{"referenceResolution", {1280, 720}}}}}}},
               {"children",
                {UiObject("Lifes", Anchored({0, 1}, {140, -48}, {240, 56}), json::array(), hearts),
                 UiObject("Countdown", Anchored({0.5, 1}, {0, -50}, {180, 56}), {image}, label("0:45")),
                 UiObject("PauseBtn", Anchored({1, 1}, {-72, -52}, {64, 64}), {image, {{"type", "Button"}}}),
                 UiObject("ActionBtn", Anchored({1, 0}, {-125, 145}, {150, 150}),
                          {image, {{"type", "Button"}}}, label("JUMP")),
                 UiObject("SprintBtn", Anchored({1, 0}, {-275, 85}, {104, 104}),
                          {image, {{"type", "Button"}}}, label("RUN"))}}};
    objects.push_back(ui);
    return json{{"objects", objects}}.dump();
}

struct Run {
    std::filesystem::path dir;
    std::unique_ptr<rh::Host> host;
    std::unique_ptr<rh::Game> game;
    std::unique_ptr<rh::desktop::Client> client;
};

// realLevels: the game's own content and its gameplay scene; otherwise the generated level.
std::unique_ptr<Run> Start(std::string& error, bool realLevels = false) {
    auto run = std::make_unique<Run>();
    run->dir = std::filesystem::temp_directory_path() / ("rh-bench-desktop-" + std::to_string(::getpid()));
    std::filesystem::create_directories(run->dir / "content" / "scenes");
    std::string scene = "BusyLevel";
    rh::Host::Options o;
    o.headless = false;
    o.dataDir = run->dir / "data";
    o.contentDir = run->dir / "content";
    if (realLevels) {
        scene = "MainMenu";
        o.contentDir = RAILHOP_SOURCE_DIR "/content";
    } else if (const char* named = std::getenv("RAILHOP_BENCH_SCENE")) {
        scene = named;
        const char* content = std::getenv("RAILHOP_CONTENT");
        o.contentDir = content != nullptr ? content : RAILHOP_SOURCE_DIR "/content";
    } else {
        std::ofstream(o.contentDir / "scenes" / "BusyLevel.json") << BusyLevel();
    }
    std::filesystem::create_directories(o.dataDir);
    run->host = std::make_unique<rh::Host>(o);
    run->host->out = [&error](const std::string& line) {
        if (line.find(" E ") != std::string::npos) error += line + "\n";
    };
    run->game = std::make_unique<rh::Game>(*run->host);
    rh::desktop::ClientSettings settings;
    settings.window.vsync = false;
    settings.frameCap = 0;
    settings.openLinks = false;
    run->client = rh::desktop::Client::Open(*run->host, settings, error);
    if (!run->client) return nullptr;
    run->game->Start(scene);
    if (run->host->engine().activeSceneName() != scene) {
        error = "scene " + scene + " did not load: " + error;
        return nullptr;
    }
    return run;
}

void SaveShot(Run& run, int quality) {
    const char* shot = std::getenv("RAILHOP_BENCH_SHOT");
    if (shot == nullptr) return;
    std::filesystem::path file(shot);
    if (quality > 0) file.replace_extension(std::to_string(quality) + file.extension().string());
    run.client->ScreenshotAt(0, file);
    run.client->Frame();
}

// The gameplay scene with a level running, past its first frames.
void OpenLevel(Run& run, int level) {
    rh::Engine& engine = run.host->engine();
    rh::PlayerPrefs::SetInt("DemoPlayed", 1);
    rh::PlayerPrefs::SetInt("LevelNo", level);
    engine.LoadSceneNow("GamePlay");
    for (int i = 0; i < 3; ++i) run.client->Frame();
}

// The level whose scene shows the most meshes, in view or not, of the levels the selection offers.
int BusiestLevel(Run& run, int& meshes) {
    int best = 0;
    meshes = -1;
    for (int level = 0; level <= 13; ++level) {
        OpenLevel(run, level);
        rh::RenderFrame frame;
        rh::CollectFrame(run.host->engine(), frame);
        if (static_cast<int>(frame.meshes.size()) > meshes) {
            meshes = static_cast<int>(frame.meshes.size());
            best = level;
        }
    }
    return best;
}

// Each played frame's engine, physics and draw times, reported per frame beside the frame rate.
struct FrameSums {
    double engine = 0, physics = 0, draw = 0;
    void Add(const rh::desktop::FrameTimes& t) {
        engine += t.engine;
        physics += t.physics;
        draw += t.draw;
    }
    void Report(benchmark::State& state) const {
        const double n = static_cast<double>(state.iterations());
        state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
        state.counters["engine_ms"] = engine / n;
        state.counters["physics_ms"] = physics / n;
        state.counters["draw_ms"] = draw / n;
    }
};

// The last frame's draw counts, then the run taken down and its folder removed.
void Finish(benchmark::State& state, std::unique_ptr<Run>& run) {
    const auto& stats = run->client->renderer().Stats();
    state.counters["drawn"] = stats.meshInstances;
    state.counters["draw_calls"] = stats.drawCalls;
    const std::filesystem::path dir = run->dir;
    run.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void BM_PlayBusiestLevel(benchmark::State& state) {
    std::string error;
    auto run = Start(error, true);
    if (!run) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int quality = static_cast<int>(state.range(0));
    rh::PlayerPrefs::SetInt(rh::desktop::kQualityKey, quality);
    int meshes = 0;
    const int level = BusiestLevel(*run, meshes);
    rh::Engine& engine = run->host->engine();
    // The bot holds references into the level it plays, so each lap gets a fresh one.
    auto newBot = [&] {
        OpenLevel(*run, level);
        levels::LevelPlan plan;
        glm::vec3 origin;
        std::string why;
        if (!levels::RunningLevel(engine, plan, origin, why)) return std::unique_ptr<levels::LevelBot>{};
        return std::make_unique<levels::LevelBot>(levels::LevelBot::Play(engine, plan, origin));
    };
    std::unique_ptr<levels::LevelBot> bot = newBot();
    if (!bot) {
        state.SkipWithError("the level bot found no running level");
        return;
    }
    for (int i = 0; i < 30; ++i) {
        bot->BeforeFrame();
        run->client->Frame();
        bot->AfterFrame();
    }
    FrameSums sums;
    double gpu = 0;
    double passes[6] = {};
    const bool timePasses = std::getenv("RAILHOP_BENCH_PASSES") != nullptr;
    run->client->renderer().SetPassTiming(timePasses);
    int laps = 0;
    double cpu = 0;
    for (auto _ : state) {
        if (!bot->BeforeFrame() || bot->finished()) {
            // Round again from the start; the reload is not what is measured.
            state.PauseTiming();
            bot = newBot();
            ++laps;
            state.ResumeTiming();
            if (!bot) break;
            bot->BeforeFrame();
        }
        const double cpuStart = ProcessCpuMs();
        run->client->Frame();
        bot->AfterFrame();
        sums.Add(run->client->LastFrame());
        const auto& st = run->client->renderer().Stats();
        gpu += std::max(0.0, st.gpuMs);
        const double split[6] = {st.shadowMs, st.skyMs, st.opaqueMs, st.effectsMs, st.upscaleMs, st.uiMs};
        for (int i = 0; i < 6; ++i) passes[i] += split[i];
        cpu += ProcessCpuMs() - cpuStart;
    }
    SaveShot(*run, quality);
    const double n = static_cast<double>(state.iterations());
    state.SetLabel("level " + std::to_string(level) + ", " + std::to_string(meshes) + " meshes");
    sums.Report(state);
    state.counters["gpu_ms"] = gpu / n;
    state.counters["cpu_ms"] = cpu / n;
    state.counters["laps"] = laps;
    if (timePasses) {
        const char* names[6] = {"shadow_ms", "sky_ms", "opaque_ms", "effects_ms", "upscale_ms", "ui_ms"};
        for (int i = 0; i < 6; ++i) state.counters[names[i]] = passes[i] / n;
    }
    Finish(state, run);
}
double CaseSeconds() {
    const char* text = std::getenv("RAILHOP_BENCH_SECONDS");
    const double s = text != nullptr ? std::atof(text) : 0.0;
    return std::isfinite(s) && s > 0.0 ? s : 5.0;
}

BENCHMARK(BM_PlayBusiestLevel)
    ->Arg(2)
    ->Arg(3)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(CaseSeconds());

void BM_PlayGeneratedLevel(benchmark::State& state) {
    std::string error;
    auto run = Start(error);
    if (!run) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The player runs up the course, slightly to the left; shaders, texts and caches settle meanwhile.
    run->host->engine().input().stick = {-0.15f, 1.0f};
    for (int i = 0; i < 30; ++i) run->client->Frame();
    FrameSums sums;
    for (auto _ : state) {
        run->client->Frame();
        sums.Add(run->client->LastFrame());
    }
    SaveShot(*run, 0);
    sums.Report(state);
    const auto& stats = run->client->renderer().Stats();
    state.counters["meshes"] = stats.meshInstances + stats.culledMeshes;
    Finish(state, run);
}
BENCHMARK(BM_PlayGeneratedLevel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(CaseSeconds());

}  // namespace

BENCHMARK_MAIN();
