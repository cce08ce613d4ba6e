// Engine costs that the frame budget depends on: one frame of a busy scene, and loading a large scene file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneLoader.h"

namespace {

// A tiny per-frame rule: what a spinning pickup or a blinking light does.
class Spinner : public rh::Component {
public:
    // A rate per second, since Update scales it by the frame's time. BigScene overrides the
    // default with values from 45 to 133.
    float speed = 90.0f;
    void Update() override { transform().Rotate({0.0f, speed * rh::Time::deltaTime(), 0.0f}); }
    static void Bind(rh::Binder<Spinner>& b) { b.Field("speed", &Spinner::speed); }
};
// A component without per-frame work (a marker, a collider's settings).
class Marker : public rh::Component {
public:
    int value = 0;
    // Filled from a {"ref": id} field, which gives the scene load references to resolve as well as
    // plain values.
    rh::Ref<rh::GameObject> link;
    static void Bind(rh::Binder<Marker>& b) { b.Field("value", &Marker::value).Field("link", &Marker::link); }
};
RH_REGISTER(Spinner);
RH_REGISTER(Marker);

std::filesystem::path SceneDir() {
    // The static initialiser runs once, so the folder is created on the first call and later calls
    // return the same path.
    static const auto dir = [] {
        auto d = std::filesystem::temp_directory_path() / "rh-bench-engine";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// 2,000 objects: 20 groups of one parent and 99 children; every fourth object spins (500); every child's
// marker links to another object by id.
std::string BigScene() {
    nlohmann::json objects = nlohmann::json::array();
    int n = 0;
    auto components = [&](int index, bool linked) {
        nlohmann::json comps = nlohmann::json::array();
        nlohmann::json fields = {{"value", index}};
        // Multiplying by 7 spreads the links over the whole scene: object 1 points ahead to o7,
        // object 300 to o100. Since 7 and 2000 share no factor, no two markers have the same
        // target.
        if (linked) fields["link"] = {{"ref", "o" + std::to_string((index * 7) % 2000)}};
        comps.push_back({{"type", "Marker"}, {"fields", fields}});
        if (index % 4 == 0) comps.push_back({{"type", "Spinner"}, {"fields", {{"speed", 45 + index % 90}}}});
        return comps;
    };
    for (int g = 0; g < 20; ++g) {
        nlohmann::json group = {{"name", "Group" + std::to_string(g)},
                                {"id", "o" + std::to_string(n)},
                                {"components", components(n, false)},
                                {"children", nlohmann::json::array()}};
        // The parent takes the first number of its group, so groups begin at 0, 100, 200 and so
        // on, and ids run from o0 to o1999. The modulus in components relies on that total.
        ++n;
        for (int i = 0; i < 99; ++i, ++n)
            group["children"].push_back({{"name", "Obj"},
                                         {"id", "o" + std::to_string(n)},
                                         {"position", {i * 1.5, 0, g * 2.0}},
                                         {"components", components(n, true)}});
        objects.push_back(group);
    }
    return nlohmann::json{{"objects", objects}}.dump();
}

// The temporary stream closes at the end of the statement, so the file is complete before a
// benchmark loads it.
void WriteScene() { std::ofstream(SceneDir() / "Big.json") << BigScene(); }

rh::Engine::Settings Settings() {
    rh::Engine::Settings s;
    s.sceneDirs = {SceneDir()};
    return s;
}

void BM_FrameOf2000ObjectsWith500Updating(benchmark::State& state) {
    WriteScene();
    rh::Engine engine(Settings());
    engine.LoadSceneNow("Big");
    // One frame is run before timing, so work done only on the first frame after a load stays out
    // of the result.
    engine.Frame(1.0 / 60.0);
    long long objects = engine.liveObjectCount();
    int spinners = static_cast<int>(engine.FindObjectsOfType<Spinner>().size());
    for (auto _ : state) engine.Frame(1.0 / 60.0);
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["updating"] = spinners;
}
BENCHMARK(BM_FrameOf2000ObjectsWith500Updating)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneFileOf2000Objects(benchmark::State& state) {
    WriteScene();
    rh::Engine engine(Settings());
    for (auto _ : state) {
        // From the second iteration on, the engine already holds the scene loaded by the one
        // before, so this times repeated loads in one engine, not a first load into an empty one.
        engine.LoadSceneNow("Big");
        engine.Frame(1.0 / 60.0);  // and the frame that follows the load
    }
    state.counters["objects"] = static_cast<double>(engine.liveObjectCount());
}
BENCHMARK(BM_LoadSceneFileOf2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// Calls the loader's Read directly and never loads the scene into the engine; set beside the full
// load benchmark, it shows how much of that time goes on reading the file. DoNotOptimize keeps the
// unused result from being optimised away.
void BM_ParseSceneFileOnly(benchmark::State& state) {
    WriteScene();
    rh::Engine engine(Settings());
    rh::SceneLoader loader(engine);
    for (auto _ : state) benchmark::DoNotOptimize(loader.Read("Big"));
}
BENCHMARK(BM_ParseSceneFileOnly)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
