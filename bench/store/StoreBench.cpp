// A store set is a committed write, so it costs what one SQLite WAL commit costs. Each set changes the value:
// an unchanged set writes nothing and would measure only the cache. Target: at most 100 us median.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Store.h"

namespace {

namespace fs = std::filesystem;

// A store on a fresh file in a temporary folder, holding the keys the game uses.
class BenchStore {
public:
    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "rh-store-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        store_ = rh::Store::Open(dir_ / "store.sqlite", [](const std::string&) {});
        for (const char* key : {"LevelNo", "LevelOpenCount", "DemoPlayed", "ConsentSet", "Coins", "Policy",
                                "Rate", "Vibration", "Sound", "Music"})
            store_->SetInt(key, 1);
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    rh::Store* operator->() { return store_.get(); }

private:
    fs::path dir_;
    std::unique_ptr<rh::Store> store_;
};

// Besides the mean per set, reports the median and the 99th percentile of single sets: a WAL checkpoint now
// and then makes one set slow, and the median shows what a typical one costs.
void BM_StoreSetInt(benchmark::State& state) {
    BenchStore store;
    std::vector<double> micros;
    micros.reserve(1 << 20);
    int value = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        store->SetInt("LevelNo", ++value);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    if (!store->IsPersistent()) state.SkipWithError("the store runs in memory");
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["set_p50_us"] = micros[micros.size() / 2];
        state.counters["set_p99_us"] = micros[micros.size() * 99 / 100];
    }
}
BENCHMARK(BM_StoreSetInt)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_StoreSetFloat(benchmark::State& state) {
    BenchStore store;
    float value = 0.0f;
    for (auto _ : state) store->SetFloat("Volume", value += 0.25f);
}
BENCHMARK(BM_StoreSetFloat)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Sets spread over many keys, as a session touches them, each changing its value.
void BM_StoreSetManyKeys(benchmark::State& state) {
    BenchStore store;
    std::vector<std::string> keys;
    for (int i = 0; i < 256; ++i) keys.push_back("key-" + std::to_string(i));
    int value = 0;
    for (auto _ : state) {
        ++value;
        store->SetInt(keys[static_cast<size_t>(value) % keys.size()], value);
    }
}
BENCHMARK(BM_StoreSetManyKeys)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_StoreGetInt(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("LevelNo"));
}
BENCHMARK(BM_StoreGetInt);

}  // namespace

BENCHMARK_MAIN();
