// A game stand-in for the kill test: starts the SDK against a collector and records numbered events as
// fast as it can, printing each number once its call has returned, until it is killed.
//   sdk_analytics_killee DATA_DIR COLLECTOR_URL KEY
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "tests/sdk_analytics/FakeHost.h"
#include "tests/sdk_analytics/SdkTestSupport.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sdk_analytics_killee DATA_DIR COLLECTOR_URL KEY\n");
        return 2;
    }
    rh::sdk::testing::FakeHost host(argv[1], false);
    rh::sdk::AnalyticsSdk sdk(host, rh::sdk::testing::CollectorSettings(argv[2], argv[3]));
    sdk.Initialize();
    if (!host.PumpUntil([&] { return sdk.IsInitialized(); })) return 1;
    // Bounded: the test kills it long before the end.
    for (int i = 0; i < 200000; ++i) {
        sdk.CustomEvent("Level", {{"Number", std::to_string(i)}, {"Status", "Started"}});
        std::printf("%d\n", i);
        std::fflush(stdout);
        if (i % 20 == 0) {
            host.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return 0;
}
