// The desktop's side of the SDK stand-ins, against the real stand-ins on a headless host: banners and the
// full-screen test ad drawn and taking their presses and the back key first, and haptic pulses that reach
// the transcript and the controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/desktop/ControllerRumble.h"
#include "platform/desktop/SdkBridges.h"
#include "platform/desktop/testing/VirtualGamepad.h"
#include "platform/engine/Host.h"
#include "platform/sdk/ads/AdsSdk.h"
#include "platform/sdk/ads/BannerView.h"
#include "platform/sdk/ads/InterstitialAd.h"
#include "platform/sdk/haptics/Haptics.h"
#include "tests/desktop/GlWindow.h"

namespace rh::desktop {
namespace {

class SdkBridgesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("rh-bridges-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Host::Options o;
        o.dataDir = dir;
        o.contentDir = dir;
        host = std::make_unique<Host>(o);
        host->out = [this](const std::string& line) { lines.push_back(line.substr(line.find(' ') + 1)); };
    }
    void TearDown() override {
        host.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    bool HasLine(const std::string& text) const {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    static bool Shows(const std::vector<UiDraw>& ui, const std::string& text) {
        return std::any_of(ui.begin(), ui.end(),
                           [&](const UiDraw& d) { return d.kind == UiKind::Text && d.text == text; });
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) host->Tick();
    }

    std::filesystem::path dir;
    std::unique_ptr<Host> host;
    std::vector<std::string> lines;
};

TEST_F(SdkBridgesTest, BannersAndTheFullScreenAdDrawOverTheGameAndTakeTheirPresses) {
    sdk::AdsSdk ads(*host);
    auto overlays = SdkOverlays();
    ASSERT_FALSE(overlays.empty());
    ScreenOverlay& adsOverlay = *overlays.front();
    adsOverlay.SetScreenSize(1280, 720);

    auto banner = sdk::BannerView::Create("banner-unit", sdk::AdSize::Banner(), sdk::AdPosition::Bottom);
    banner->LoadAd({});
    Ticks(3);
    std::vector<UiDraw> ui;
    adsOverlay.Draw(ui);
    ASSERT_TRUE(Shows(ui, "Test Ad"));
    // At the bottom centre: the press there is the banner's, beside it the game's.
    EXPECT_FALSE(adsOverlay.Modal());
    EXPECT_FALSE(adsOverlay.Press(100, 100));
    EXPECT_TRUE(adsOverlay.Press(640, 700));
    EXPECT_FALSE(adsOverlay.Back()) << "a banner leaves the back key to the game";

    std::shared_ptr<sdk::InterstitialAd> interstitial;
    sdk::InterstitialAd::Load("interstitial-unit", {}, [&](auto ad, auto) { interstitial = ad; });
    Ticks(3);
    ASSERT_TRUE(interstitial);
    interstitial->Show();
    Ticks(2);
    ASSERT_TRUE(adsOverlay.Modal());
    ui.clear();
    adsOverlay.Draw(ui);
    EXPECT_TRUE(Shows(ui, "Interstitial"));
    // The back key goes to the ad while it is up, and closes it (its close button works at once).
    EXPECT_TRUE(adsOverlay.Back());
    Ticks(2);
    EXPECT_FALSE(adsOverlay.Modal());
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("closed") != std::string::npos; }));
}

TEST_F(SdkBridgesTest, HapticPulsesStillReachTheTranscriptAndAlsoRumbleThePad) {
    std::string error;
    auto window = testing::OpenTestWindow(error);  // the controller subsystem
    ASSERT_TRUE(window) << error;
    sdk::TranscriptHaptics transcript(*host);
    sdk::Haptics::Install(&transcript);
    ControllerRumble rumble;
    {
        auto bridge = BridgeHaptics(rumble, [] { return 0.0; });
        ASSERT_TRUE(bridge);
        sdk::Haptics::Success();  // no pad yet: the transcript only
        testing::VirtualGamepad pad;
        window->PumpEvents();
        sdk::Haptics::Failure();
        EXPECT_EQ(pad.Rumbles().size(), 1u);
        EXPECT_TRUE(rumble.Busy());
    }
    EXPECT_EQ(sdk::Haptics::Installed(), &transcript) << "the transcript output is back in place";
    sdk::Haptics::Warning();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("H ", 0) == 0; }),
        3);
    EXPECT_TRUE(HasLine("H success"));
    EXPECT_TRUE(HasLine("H failure"));
    sdk::Haptics::Install(nullptr);
}

}  // namespace
}  // namespace rh::desktop
