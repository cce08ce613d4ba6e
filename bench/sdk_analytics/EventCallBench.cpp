// One analytics event call from the main thread while the worker uploads to a loopback collector:
// the call commits the event to the queue before it returns. Target: at most 50 µs median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "tests/sdk_analytics/FakeHost.h"
#include "tests/sdk_analytics/SdkTestSupport.h"
#include "tests/sdk_analytics/TestCollector.h"

namespace {

using rh::sdk::AnalyticsSdk;
using rh::sdk::testing::FakeHost;
using rh::sdk::testing::TempDir;
using rh::sdk::testing::TestCollector;

// Sorts the caller's samples in place and picks by truncated rank: with 20,000 samples the median
// is index 9999 and the 99th percentile index 19799. An empty list reports nothing.
void Percentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) { return micros[static_cast<std::size_t>(q * (micros.size() - 1))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["p99_us"] = at(0.99);
}

// Times each call by itself, since percentiles need single samples. The SDK is declared last, so
// it is destroyed before the host, folder and collector it works with.
template <typename Call>
void RunWithUploads(benchmark::State& state, Call call) {
    TestCollector collector;
    TempDir dir;
    FakeHost host(dir.Path(), false);
    auto settings = rh::sdk::testing::CollectorSettings(collector.Url(), collector.Key());
    settings.batchInterval = 0.01;  // the uploader keeps reading and deleting while we write
    // Far above the 20,000 events of a run, so the queue never reaches its cap.
    settings.queueCap = 10'000'000;
    AnalyticsSdk sdk(host, settings);
    sdk.Initialize();
    host.PumpUntil([&] { return sdk.IsInitialized(); });
    if (!sdk.IsInitialized()) {
        state.SkipWithError("the SDK did not start");
        return;
    }
    std::vector<double> micros;
    // Room for about a million samples up front, so the vector does not reallocate during the run.
    micros.reserve(1 << 20);
    std::int64_t i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        call(sdk, i++);
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        // The index has already moved on, so the host is first pumped after call 64, and then
        // after every 64th. The pause keeps that work out of the benchmark's own time.
        if ((i & 63) == 0) {
            state.PauseTiming();
            host.Pump();
            state.ResumeTiming();
        }
    }
    Percentiles(state, micros);
    // Counts what has arrived by now; events still queued are not in it, so it can be below the
    // number of calls.
    state.counters["delivered"] = static_cast<double>(collector.EventCount());
}

void BM_CustomEventWithMap(benchmark::State& state) {
    RunWithUploads(state, [](AnalyticsSdk& sdk, std::int64_t i) {
        sdk.CustomEvent("Level", {{"Number", std::to_string(i % 15)}, {"Status", "Started"}});
    });
}
BENCHMARK(BM_CustomEventWithMap)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_AdEvent(benchmark::State& state) {
    RunWithUploads(state, [](AnalyticsSdk& sdk, std::int64_t i) {
        sdk.AdEvent(rh::sdk::AdType::Interstitial, i % 2 ? "Level Complete" : "Pause", "0", "Admob");
    });
}
BENCHMARK(BM_AdEvent)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
