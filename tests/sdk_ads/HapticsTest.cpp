// The haptics library's transcript stand-in.
#include <gtest/gtest.h>

#include "platform/sdk/haptics/Haptics.h"
#include "tests/sdk_ads/FakeHost.h"

namespace rh::sdk::test {
namespace {

TEST(Haptics, EachPulseIsOneHLineNamingItAndAnyVibrationFallback) {
    FakeHost host;
    TranscriptHaptics haptics(host);
    Haptics::Install(&haptics);
    Haptics::Haptic(HapticTypes::Success);
    Haptics::Haptic(HapticTypes::Warning, false);
    Haptics::Haptic(HapticTypes::Failure, false);
    Haptics::Haptic(HapticTypes::Success, true);
    Haptics::Install(nullptr);
    Haptics::Haptic(HapticTypes::Failure);  // nothing installed: no pulse, no crash
    EXPECT_EQ(host.Lines(),
              (std::vector<std::string>{"H success", "H warning", "H failure", "H success +vibrate"}));
}

}  // namespace
}  // namespace rh::sdk::test
