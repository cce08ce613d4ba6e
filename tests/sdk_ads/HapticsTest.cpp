// The haptics library's facade, its transcript output and the service that installs it.
#include <gtest/gtest.h>

#include "platform/engine/Host.h"
#include "platform/engine/Service.h"
#include "platform/sdk/haptics/Haptics.h"
#include "tests/sdk_ads/FakeHost.h"

namespace rh::sdk::test {
namespace {

TEST(Haptics, EachPulseIsOneHLineNamingItAndAnyVibrationFallback) {
    FakeHost host;
    TranscriptHaptics haptics(host);
    Haptics::Install(&haptics);
    Haptics::Success();
    Haptics::Warning();
    Haptics::Failure();
    Haptics::Haptic(HapticTypes::Success, true);
    Haptics::Install(nullptr);
    Haptics::Failure();  // nothing installed: no pulse, no crash
    EXPECT_EQ(host.Lines(),
              (std::vector<std::string>{"H success", "H warning", "H failure", "H success +vibrate"}));
}

TEST(Haptics, TheGameWideServiceWritesPulsesToTheTranscriptWhileItLives) {
    ScratchDir dir;
    Host::Options options;
    options.dataDir = options.contentDir = dir.path();
    Host host(options);
    {
        ServiceSet services(host);
        host.Tick();
        Haptics::Warning();
    }
    Haptics::Success();  // the service is gone: nothing more is written
    std::vector<std::string> pulses;
    for (const auto& line : host.lines())
        if (line.find(" H ") != std::string::npos) pulses.push_back(line);
    EXPECT_EQ(pulses, std::vector<std::string>{"0.017 H warning"});
}

}  // namespace
}  // namespace rh::sdk::test
