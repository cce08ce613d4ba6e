// The ads stand-ins: initialization threads, loads, full-screen ads and the background, the fallback
// network, what is on screen, settings and commands.
#include <fstream>
#include <thread>

#include "platform/sdk/ads/BannerFrame.h"
#include "tests/sdk_ads/AdsTestSupport.h"

namespace rh::sdk::test {
namespace {

// Records what the fallback network tells a listener, one line per callback.
struct OrvelListener final : IOrvelAdsInitializationListener, IOrvelAdsLoadListener, IOrvelAdsShowListener {
    // Lines are kept in callback order. Tests that compare the whole list therefore fail on a
    // missing, repeated or reordered callback.
    std::vector<std::string> heard;
    void OnInitializationComplete() override { heard.push_back("init complete"); }
    // Only this callback records the message text; load and show failures record the placement and
    // the error's name.
    void OnInitializationFailed(OrvelAdsInitializationError e, const std::string& m) override {
        heard.push_back(std::string("init failed ") + OrvelAdsName(e) + " " + m);
    }
    void OnOrvelAdsAdLoaded(const std::string& p) override { heard.push_back("loaded " + p); }
    void OnOrvelAdsFailedToLoad(const std::string& p, OrvelAdsLoadError e, const std::string&) override {
        heard.push_back("load failed " + p + " " + OrvelAdsName(e));
    }
    void OnOrvelAdsShowFailure(const std::string& p, OrvelAdsShowError e, const std::string&) override {
        heard.push_back("show failure " + p + " " + OrvelAdsName(e));
    }
    void OnOrvelAdsShowStart(const std::string& p) override { heard.push_back("show start " + p); }
    void OnOrvelAdsShowClick(const std::string& p) override { heard.push_back("show click " + p); }
    void OnOrvelAdsShowComplete(const std::string& p, OrvelAdsShowCompletionState s) override {
        heard.push_back("show complete " + p + " " + OrvelAdsName(s));
    }
};

// Adds nothing to AdsTest; it groups the initialization tests under a name of their own.
class PrimaryInit : public AdsTest {};

// Follows one answer through two threads: the completion callback runs on a worker, and the work
// it gives to ExecuteInUpdate runs on the main thread during a frame.
TEST_F(PrimaryInit, CompletesOnAWorkerAndHandsExecutorWorkToTheMainThreadAtTheBookedFrame) {
    // A default-constructed id stands for no thread, so comparing with it later shows whether the
    // callback ran.
    std::thread::id callbackThread, handedThread;
    std::int64_t handedFrame = -1;
    MobileAds::Initialize([&](const InitializationStatus& status) {
        callbackThread = std::this_thread::get_id();
        EXPECT_EQ(status.getAdapterStatusMap().size(), 1u);
        MobileAdsEventExecutor::ExecuteInUpdate([&] {
            handedThread = std::this_thread::get_id();
            handedFrame = host.Frame();
        });
    });
    // The locals captured by reference are read right after this, so both the callback and the
    // work it handed over must have finished within this one frame.
    host.Pump();
    EXPECT_NE(callbackThread, std::thread::id());
    EXPECT_NE(callbackThread, host.MainThread());
    EXPECT_EQ(handedThread, host.MainThread());
    EXPECT_EQ(handedFrame, 1);
    // The whole list of K lines is compared, so a second initialize or initialized line would fail
    // too.
    EXPECT_EQ(host.Texts('K'), (std::vector<std::string>{"mobileads initialize", "mobileads initialized"}));
}

// The booked latency alone sets the frame: 0.5 s at 60 frames a second is frame 30, and the
// worker's 0.2 s stall adds nothing to it.
TEST_F(PrimaryInit, ASlowWorkerDoesNotMoveTheAnswerHeadless) {
    Say("primary init stall 0.2");
    Say("primary init latency 0.5");
    std::int64_t handedFrame = -1;
    MobileAds::Initialize([&](const InitializationStatus&) {
        MobileAdsEventExecutor::ExecuteInUpdate([&] { handedFrame = host.Frame(); });
    });
    // Frame 29 is the last one before the answer is due, so nothing may have been handed over yet.
    host.Pump(29);
    EXPECT_EQ(handedFrame, -1);
    host.Pump();
    EXPECT_EQ(handedFrame, 30);
}

// Where ad events are raised: on the main thread with the option on, on the SDK's own thread without.
TEST_F(AdsTest, TheMainThreadOptionDecidesWhereLoadCompletionsRun) {
    // The option is set before each load, and the thread id starts empty in each pass, so the
    // second result cannot be left over from the first.
    for (const bool onMain : {false, true}) {
        MobileAds::SetRaiseAdEventsOnMainThread(onMain);
        std::thread::id where;
        InterstitialAd::Load(kInterstitialUnit, AdRequest{},
                             [&](std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>) {
                                 where = std::this_thread::get_id();
                             });
        host.Pump();
        // The callback's thread must equal the main thread exactly when the option is on.
        EXPECT_EQ(where == host.MainThread(), onMain);
    }
    EXPECT_TRUE(host.HasLine("K mobileads events-on-main-thread on"));
}

// One row of settings and the expected answer. The commands and the error describe the
// interstitial, while online applies to all three kinds.
struct LoadCase {
    const char* name;
    std::vector<std::string> commands;
    bool online;
    std::optional<int> errorCode;  // nothing: the load fills
    // Read only when errorCode is set; the cases that fill leave it empty.
    std::string errorMessage;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class PrimaryLoads : public AdsTest, public ::testing::WithParamInterface<LoadCase> {};

// Every kind answers one frame after the load by default; fill, no fill and errors are set per kind.
TEST_P(PrimaryLoads, AnswerOneFrameLaterAsTheSettingsSay) {
    const auto& c = GetParam();
    // Completions then run on the thread that pumps, so the answers can be read without locking
    // after Pump.
    MobileAds::SetRaiseAdEventsOnMainThread(true);
    // The settings and the connection are in place before a load starts, so all three loads run
    // under the same conditions.
    for (const auto& line : c.commands) Say(line);
    host.SetInternet(c.online);
    auto interstitial = StartLoad<InterstitialAd>(kInterstitialUnit);
    auto rewarded = StartLoad<RewardedAd>(kRewardedUnit);
    auto appOpen = StartLoad<AppOpenAd>(kAppOpenUnit);
    // A load never answers inside the call that starts it, even when it is going to fail.
    EXPECT_FALSE(interstitial->answered || rewarded->answered || appOpen->answered);
    host.Pump();
    // Stops here if an answer is missing, because the checks below read its ad or its error.
    ASSERT_TRUE(interstitial->answered && rewarded->answered && appOpen->answered);
    // Only the interstitial is set up by the cases; the other kinds fill unless offline.
    if (c.errorCode) {
        ASSERT_TRUE(interstitial->error);
        EXPECT_EQ(interstitial->error->GetCode(), *c.errorCode);
        EXPECT_EQ(interstitial->error->GetMessage(), c.errorMessage);
        // Log lines name an ad by its kind and a number; this is the first interstitial of the
        // test's host.
        EXPECT_TRUE(host.HasLine("K interstitial-1 load-failed " + std::to_string(*c.errorCode) + " " +
                                 c.errorMessage));
    } else {
        EXPECT_TRUE(interstitial->ad && interstitial->ad->CanShowAd());
        EXPECT_TRUE(host.HasLine("K interstitial-1 loaded"));
    }
    // In the NoFill and error cases the other kinds must still have an ad, which shows that a
    // setting for one kind does not spill over.
    EXPECT_EQ(rewarded->ad != nullptr, c.online);
    EXPECT_EQ(appOpen->ad != nullptr, c.online);
}

// An error without a code expects 0 and "Internal error."; with one, the first word is the code
// and the rest the message, so "1 Bad unit" gives 1 and "Bad unit". FillAgain shows that a later
// command replaces an earlier one, also when the earlier one was given for all kinds.
INSTANTIATE_TEST_SUITE_P(
    Each, PrimaryLoads,
    ::testing::Values(
        LoadCase{"Fill", {}, true, std::nullopt, ""},
        LoadCase{"NoFill", {"primary interstitial nofill"}, true, AdErrorCode::NoFill, "No fill."},
        LoadCase{"ErrorDefault", {"primary interstitial error"}, true, 0, "Internal error."},
        LoadCase{"ErrorWithCode", {"primary interstitial error 1 Bad unit"}, true, 1, "Bad unit"},
        LoadCase{"FillAgain",
                 {"primary all nofill", "primary interstitial fill", "primary all fill"},
                 true,
                 std::nullopt,
                 ""},
        LoadCase{"Offline", {}, false, AdErrorCode::NetworkError, "Network error."}),
    [](const auto& info) { return std::string(info.param.name); });

// 0.25 s at 60 frames a second is 15 frames: still silent after 14, answered after one more.
TEST_F(AdsTest, LatencyIsInRealTimeFrames) {
    Say("primary rewarded latency 0.25");
    auto rewarded = StartLoad<RewardedAd>(kRewardedUnit);
    host.Pump(14);
    EXPECT_FALSE(rewarded->answered);
    host.Pump();
    EXPECT_TRUE(rewarded->answered);
}

// A full-screen ad opens at the next frame, takes the foreground away, and by default (headless) closes by
// itself 2 s after it opened, a rewarded ad being earned first.
TEST_F(AdsTest, ARewardedAdBackgroundsTheGameIsEarnedAndClosesByItself) {
    // The handlers append to one vector, so they all have to run on the thread that reads it.
    MobileAds::SetRaiseAdEventsOnMainThread(true);
    auto ad = Load<RewardedAd>(kRewardedUnit);
    ASSERT_TRUE(ad);
    std::vector<std::string> events;
    ad->OnAdFullScreenContentOpened += [&] { events.push_back("opened"); };
    ad->OnAdFullScreenContentClosed += [&] { events.push_back("closed"); };
    ad->OnAdPaid +=
        [&](const AdValue& v) { events.push_back("paid " + std::to_string(v.value) + v.currencyCode); };
    ad->Show([&](const Reward& r) { events.push_back("earned " + r.type); });
    // Show uses the ad up at once, but the screen opens only in the next frame, so the game is
    // still in the foreground here.
    EXPECT_FALSE(ad->CanShowAd()) << "one show per loaded ad";
    EXPECT_TRUE(host.InForeground());
    host.Pump();
    EXPECT_FALSE(host.InForeground());
    // Counted once the ad is open, so that a later increase could only come from the game running
    // behind it.
    const auto framesBefore = host.GameFrames();
    // One frame short of the 2 s: 119 frames pass with the ad still open, and the next one closes
    // it.
    host.PumpSeconds(2.0 - 1.0 / 60);
    EXPECT_FALSE(host.InForeground());
    EXPECT_EQ(host.GameFrames(), framesBefore) << "the game's frames stand still behind the ad";
    host.Pump();
    EXPECT_TRUE(host.InForeground());
    // The value and the currency code are joined without a space, hence "2500USD".
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "paid 2500USD", "earned coins", "closed"}));
    // The game is paused before the ad reports that it has opened.
    EXPECT_TRUE(host.Before("app pause", "K rewarded-1 opened"));
    EXPECT_TRUE(host.Before("K rewarded-1 earned 10 coins", "K rewarded-1 closed"));
}

// The resume setting orders the game's return to the foreground against the closed event.
TEST_F(AdsTest, TheResumeSettingPutsTheForegroundBeforeOrAfterTheClosedEvent) {
    MobileAds::SetRaiseAdEventsOnMainThread(true);
    for (const bool before : {true, false}) {
        Say(std::string("resume ") + (before ? "before" : "after"));
        // A loaded ad can be shown once, so each pass loads a new one.
        auto ad = Load<InterstitialAd>(kInterstitialUnit);
        ASSERT_TRUE(ad);
        bool foregroundAtClose = false;
        // The foreground is sampled inside the closed handler, since afterwards both settings end
        // in the same state.
        ad->OnAdFullScreenContentClosed += [&] { foregroundAtClose = host.InForeground(); };
        ad->Show();
        host.Pump();
        Say("close");
        // The closed event has to have been raised by the end of this frame; the flag is read
        // next.
        host.Pump();
        EXPECT_EQ(foregroundAtClose, before);
        EXPECT_TRUE(host.InForeground());
    }
}

// Each show fails for a different reason, and one shared handler collects the codes, so the
// expected list also fixes the order in which the failures are reported.
TEST_F(AdsTest, ShowsThatCannotOpenFailWithTheirReason) {
    MobileAds::SetRaiseAdEventsOnMainThread(true);
    // Without this the first ad would close by itself; here it stays until the close command,
    // which keeps the order of the steps in the test's hands.
    Say("autoclose off");
    auto first = Load<InterstitialAd>(kInterstitialUnit);
    auto second = Load<InterstitialAd>(kInterstitialUnit);
    auto third = Load<RewardedAd>(kRewardedUnit);
    ASSERT_TRUE(first && second && third);
    std::vector<int> codes;
    auto record = [&](const AdError& e) { codes.push_back(e.GetCode()); };
    first->OnAdFullScreenContentFailed += record;
    second->OnAdFullScreenContentFailed += record;
    third->OnAdFullScreenContentFailed += record;
    first->Show();
    second->Show();  // the first is opening
    host.Pump();
    first->Show();  // shown already
    // Frees the screen, so that the shows below fail for their own reasons and not because another
    // ad is up.
    Say("close");
    second->Destroy();
    second->Show();  // destroyed
    // The words after showfail become the message, reported with code 0.
    Say("primary rewarded showfail Video broke");
    // The ad fails to open, so no reward can be earned and no callback is needed.
    third->Show(nullptr);
    host.Pump();
    EXPECT_EQ(codes, (std::vector<int>{FullScreenErrorCode::AlreadyShowing, FullScreenErrorCode::AdReused,
                                       FullScreenErrorCode::NotReady, FullScreenErrorCode::Internal}));
    EXPECT_TRUE(host.HasLine("K rewarded-1 failed-to-open 0 Video broke"));
    EXPECT_TRUE(host.InForeground());
}

TEST_F(AdsTest, DestroyingTheAdOnScreenGivesTheForegroundBackWithoutAClosedEvent) {
    MobileAds::SetRaiseAdEventsOnMainThread(true);
    auto ad = Load<AppOpenAd>(kAppOpenUnit);
    ASSERT_TRUE(ad);
    bool closed = false;
    ad->OnAdFullScreenContentClosed += [&] { closed = true; };
    ad->Show();
    host.Pump();
    ASSERT_FALSE(host.InForeground());
    // The foreground comes back inside Destroy, without waiting for a frame.
    ad->Destroy();
    EXPECT_TRUE(host.InForeground());
    // Longer than the 2 s after which an ad closes by itself, so a close still pending for the
    // destroyed ad would show up.
    host.PumpSeconds(3);
    EXPECT_FALSE(closed);
}

// In the window the player closes ads: the close button works once the countdown is over.
class WindowAds : public AdsTest {
protected:
    // Not headless: ads wait for the player, and the tests wait with PumpUntil instead of counting
    // frames.
    WindowAds() : AdsTest(/*headless=*/false) {}
};

TEST_F(WindowAds, TheCloseButtonWorksAfterTheCountdownAndNothingClosesByItself) {
    MobileAds::SetRaiseAdEventsOnMainThread(true);
    Say("primary rewarded latency 0");
    // Half a second left is shown as 1, so the countdown is rounded up to whole seconds.
    Say("primary rewarded countdown 0.5");
    auto ad = Load<RewardedAd>(kRewardedUnit);
    ASSERT_TRUE(ad);
    bool earned = false;
    ad->Show([&](const Reward&) { earned = true; });
    ASSERT_TRUE(host.PumpUntil([&] { return ads.Screen().fullScreen.has_value(); }));
    // A copy of the state at this moment; it does not follow the ad and has to be taken again
    // after the countdown.
    auto screen = *ads.Screen().fullScreen;
    EXPECT_EQ(screen.title, "Rewarded video");
    EXPECT_EQ(screen.countdown, 1);
    EXPECT_FALSE(screen.closeEnabled);
    EXPECT_EQ(screen.area, (ScreenRect{0, 0, 1280, 720}));
    // One pixel inside the button's corner. The same point is clicked again after the countdown,
    // so the two clicks differ only in time.
    const float cx = screen.closeButton.x + 1, cy = screen.closeButton.y + 1;
    // The click counts as handled although the ad stays open, so a caller can tell that the ad
    // took it.
    EXPECT_TRUE(ads.ClickAt(cx, cy));
    EXPECT_TRUE(ads.Screen().fullScreen) << "the close button does not work yet";
    EXPECT_FALSE(ads.PressClose());

    ASSERT_TRUE(host.PumpUntil([&] { return earned; }));  // the countdown runs in real time
    screen = *ads.Screen().fullScreen;
    EXPECT_EQ(screen.countdown, 0);
    EXPECT_TRUE(screen.closeEnabled);
    // Well beyond the 2 s after which a headless ad would have closed.
    host.PumpSeconds(5);
    EXPECT_TRUE(ads.Screen().fullScreen) << "no auto close in the window";
    EXPECT_TRUE(ads.ClickAt(10, 300));  // on the creative: an ad click
    EXPECT_TRUE(host.HasLine("K rewarded-1 clicked"));
    // The ad leaves the screen within the click itself; the closed line is looked for only after
    // another frame.
    EXPECT_TRUE(ads.ClickAt(cx, cy));
    EXPECT_FALSE(ads.Screen().fullScreen);
    host.Pump();
    EXPECT_TRUE(host.HasLine("K rewarded-1 closed"));
    EXPECT_TRUE(host.InForeground());
}

// Banners sit at their anchors, in their sizes, once loaded and while visible. A 720-pixel-high screen
// has one pixel per dp.
TEST_F(AdsTest, BannersAreOnScreenAtTheirAnchorsOnceLoadedAndWhileShown) {
    struct Case {
        AdSize size;
        AdPosition position;
        ScreenRect rect;
    };
    ads.SetScreenSize(1000, 720);
    // Rectangles are x, y, width, height on a 1000 by 720 screen. A centred 320-wide banner starts
    // at (1000 - 320) / 2 = 340, a right-hand one at 680, and a 250-high one at the bottom at 720
    // - 250 = 470.
    const std::vector<Case> cases{
        {AdSize::Banner(), AdPosition::Top, {340, 0, 320, 50}},
        {AdSize::Banner(), AdPosition::TopRight, {680, 0, 320, 50}},
        {AdSize::Banner(), AdPosition::TopLeft, {0, 0, 320, 50}},
        {AdSize::MediumRectangle(), AdPosition::Bottom, {350, 470, 300, 250}},
        {AdSize::MediumRectangle(), AdPosition::Center, {350, 235, 300, 250}},
        {AdSize::Banner(), AdPosition::BottomRight, {680, 670, 320, 50}},
        {AdSize::SmartBanner(), AdPosition::Bottom, {0, 670, 1000, 50}},
    };
    // Holds the views for the whole test. Their order is also the order of the cases, of the
    // banners on screen and of the numbers in the log.
    std::vector<std::shared_ptr<BannerView>> views;
    for (const auto& c : cases) {
        views.push_back(BannerView::Create(kBannerUnit, c.size, c.position));
        views.back()->LoadAd(AdRequest{});
    }
    EXPECT_TRUE(ads.Screen().banners.empty()) << "nothing draws before its ad has loaded";
    host.Pump();
    auto banners = ads.Screen().banners;
    // The loop below indexes banners by case, so the sizes have to match first.
    ASSERT_EQ(banners.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(banners[i].rect, cases[i].rect) << i;
        EXPECT_EQ(banners[i].label, "Test Ad");
    }
    // Hiding and destroying both take a banner off the screen at once, without a frame between.
    // Seven less two leaves five, and the third view becomes the first entry.
    views[0]->Hide();
    views[1]->Destroy();
    banners = ads.Screen().banners;
    ASSERT_EQ(banners.size(), cases.size() - 2);
    EXPECT_EQ(banners[0].id, views[2]->Id());
    // Banner numbers start at 1 in order of creation, so the seventh is the smart banner of the
    // last case.
    EXPECT_TRUE(host.HasLine("K banner-7 create ca-app-pub-3940256099942544/6300978111 smart bottom"));
    EXPECT_TRUE(host.HasLine("K banner-1 hide"));
    EXPECT_TRUE(host.HasLine("K banner-2 destroy"));
}

// A dp grows with the screen's height, so a banner covers the same share of the height on every screen;
// a smart banner keeps the full width and the 50 dp height of a 720 dp screen.
TEST(BannerFrame, SizesInDpFollowTheScreensHeight) {
    struct Case {
        AdSize size;
        AdPosition position;
        float width, height;
        ScreenRect rect;
    };
    // One dp is height / 720 pixels. At 480 that is 2/3, so 300 by 250 becomes 200 by 166.7; at
    // 1080 it is 1.5, so a 320 banner is 480 wide and starts at 2520 - 480 = 2040.
    const std::vector<Case> cases{
        {AdSize::MediumRectangle(), AdPosition::Bottom, 800, 480, {300, 480 - 500.0f / 3, 200, 500.0f / 3}},
        {AdSize::MediumRectangle(), AdPosition::Bottom, 2560, 1440, {980, 940, 600, 500}},
        {AdSize::Banner(), AdPosition::TopLeft, 800, 480, {0, 0, 640.0f / 3, 100.0f / 3}},
        {AdSize::Banner(), AdPosition::TopRight, 2520, 1080, {2040, 0, 480, 75}},
        {AdSize::SmartBanner(), AdPosition::Top, 2560, 1440, {0, 0, 2560, 100}},
        {AdSize::Banner(), AdPosition::Top, 1280, 0, {480, 0, 320, 50}},  // no height yet: one pixel per dp
    };
    for (const Case& c : cases) {
        const ScreenRect r = BannerFrame(c.size, c.position, c.width, c.height);
        // Compared with a tolerance because sizes such as 500/3 have no exact float value.
        EXPECT_NEAR(r.x, c.rect.x, 1e-3) << c.width << "x" << c.height;
        EXPECT_NEAR(r.y, c.rect.y, 1e-3) << c.width << "x" << c.height;
        EXPECT_NEAR(r.w, c.rect.w, 1e-3) << c.width << "x" << c.height;
        EXPECT_NEAR(r.h, c.rect.h, 1e-3) << c.width << "x" << c.height;
    }
}

TEST_F(AdsTest, ABannerThatFailedToLoadDrawsNothingAndAnswersOnce) {
    MobileAds::SetRaiseAdEventsOnMainThread(true);
    Say("primary banner nofill");
    auto view = BannerView::Create(kBannerUnit, AdSize::Banner(), AdPosition::Top);
    int loaded = 0, failed = 0;
    view->OnBannerAdLoaded += [&] { ++loaded; };
    view->OnBannerAdLoadFailed += [&](const LoadAdError&) { ++failed; };
    view->LoadAd(AdRequest{});
    // The answer is due after one frame; the two extra frames would expose a second one.
    host.Pump(3);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(failed, 1);
    // Showing a banner that holds no ad must not put an empty frame on screen.
    view->Show();
    EXPECT_TRUE(ads.Screen().banners.empty());
}

// The fallback network: initialize, load, show with the listener's callbacks in order.
TEST_F(AdsTest, FallbackInitLoadShowAndCompletionStates) {
    OrvelListener listener;
    EXPECT_FALSE(OrvelAds::isInitialized());
    // Fails with initialize-failed, and that failure is heard before the init completes because it
    // was asked for first.
    OrvelAds::Load("Interstitial_Android", &listener);  // before initialization
    OrvelAds::Initialize("1234567", true, &listener);
    host.Pump();
    EXPECT_TRUE(OrvelAds::isInitialized());
    // Initialization alone loads nothing, so this show ends in a not-ready failure and leaves the
    // game in the foreground.
    OrvelAds::Show("Rewarded_Android", &listener);  // nothing loaded yet
    host.Pump();
    OrvelAds::Load("Rewarded_Android", &listener);
    // An unknown placement fails on its own; the load started just before it still succeeds, and
    // the answers come in the order of the calls.
    OrvelAds::Load("Nowhere", &listener);
    host.Pump();
    OrvelAds::Show("Rewarded_Android", &listener);
    host.Pump();
    EXPECT_FALSE(host.InForeground());
    // Ends the ad early, which the listener hears as completion state skipped.
    Say("skip");
    host.Pump();
    // The earlier show used up the loaded ad, so the placement is loaded again before the second
    // show.
    OrvelAds::Load("Rewarded_Android", &listener);
    host.Pump();
    OrvelAds::Show("Rewarded_Android", &listener);
    host.Pump();
    // A click is reported while the ad is up and does not end it.
    Say("click");
    host.PumpSeconds(2);  // closes by itself, counted as completed
    EXPECT_EQ(listener.heard,
              (std::vector<std::string>{"load failed Interstitial_Android initialize-failed", "init complete",
                                        "show failure Rewarded_Android not-ready", "loaded Rewarded_Android",
                                        "load failed Nowhere invalid-argument", "show start Rewarded_Android",
                                        "show complete Rewarded_Android skipped", "loaded Rewarded_Android",
                                        "show start Rewarded_Android", "show click Rewarded_Android",
                                        "show complete Rewarded_Android completed"}));
    EXPECT_TRUE(host.HasLine("K orvel initialize game=1234567 test=on"));
    EXPECT_TRUE(host.InForeground());
}

TEST(AdsStandIn, FallbackInitializationFailsWhenUnsupportedOrToldTo) {
    struct Case {
        std::vector<std::string> commands;
        std::string gameId;
        std::string heard;
    };
    const std::vector<Case> cases{
        {{"fallback supported off"},
         "1",
         "init failed internal-error OrvelAds is not supported on this device"},
        {{}, "", "init failed invalid-argument Game ID is empty"},
        {{"fallback init fail ad-blocker-detected Blocked"}, "1", "init failed ad-blocker-detected Blocked"},
    };
    for (const auto& c : cases) {
        FakeHost fresh;
        AdsSdk sdk(fresh);
        // The commands are applied before Initialize, so they are in force when its outcome is
        // decided. For "init fail" the first word names the error and the rest is the message.
        for (const auto& line : c.commands) Drive(sdk, line);
        OrvelListener listener;
        OrvelAds::Initialize(c.gameId, false, &listener);
        fresh.Pump();
        EXPECT_EQ(listener.heard, std::vector<std::string>{c.heard});
        EXPECT_FALSE(OrvelAds::isInitialized());
    }
}

// The word after close is passed on as the completion state, whatever the ad would have reported
// by itself.
TEST_F(AdsTest, ACloseCommandChoosesTheFallbackCompletionState) {
    OrvelListener listener;
    OrvelAds::Initialize("1", false, &listener);
    host.Pump();
    for (const char* state : {"completed", "skipped", "unknown"}) {
        OrvelAds::Load("Interstitial_Android", &listener);
        host.Pump();
        OrvelAds::Show("Interstitial_Android", &listener);
        host.Pump();
        Say(std::string("close ") + state);
        host.Pump();
        // The listener collects lines over all three passes, so only the newest one belongs to
        // this state.
        EXPECT_EQ(listener.heard.back(), std::string("show complete Interstitial_Android ") + state);
    }
}

TEST_F(AdsTest, AListenerGoneBeforeItsAnswerHearsNothing) {
    auto listener = std::make_unique<OrvelListener>();
    OrvelAds::Initialize("1", false, listener.get());
    listener.reset();
    host.Pump(2);  // would crash if the answer reached the listener
    EXPECT_TRUE(OrvelAds::isInitialized());
}

TEST(AdsStandIn, TheSettingsFileAppliesAtStartAndNamesBadLines) {
    FakeHost fresh;
    std::ofstream(fresh.DataDir() / "ads.cfg") << "# ads of this data folder\n"
                                                  "primary rewarded nofill\n"
                                                  "primary teapot fill\n"
                                                  "autoclose off\n";
    AdsSdk sdk(fresh);
    EXPECT_TRUE(
        fresh.HasLine("E ads.cfg:3: ads primary teapot: unknown kind (expected banner, interstitial, "
                      "rewarded, appopen or all)"));
    auto rewarded = StartLoad<RewardedAd>(kRewardedUnit);
    fresh.Pump();
    // The valid line before the bad one is in force: a mistake is reported without discarding the
    // other settings.
    ASSERT_TRUE(rewarded->error);
    EXPECT_EQ(rewarded->error->GetCode(), AdErrorCode::NoFill);
}

TEST_F(AdsTest, CommandMistakesAreRefusedWithAMessage) {
    // Missing words, unknown words and bad numbers, plus close and earn with no ad on screen.
    // Durations have to be finite and from 0 to 60 seconds, so -1, 61, nan and inf are all
    // refused.
    for (const char* line : {"",
                             "primary",
                             "primary banner sometimes",
                             "primary interstitial latency soon",
                             "primary rewarded error x",
                             "fallback banner fill",
                             "fallback init maybe",
                             "fallback supported yes",
                             "fallback placement X video",
                             "autoclose never",
                             "resume later",
                             "close",
                             "earn",
                             "primary init stall -1",
                             "primary init stall 100000",
                             "primary init stall nan",
                             "primary init latency 61",
                             "primary banner latency 1e300",
                             "fallback interstitial countdown inf",
                             "autoclose 3600"}) {
        // Starts empty for each command, so a message can only come from the command just tried.
        std::string error;
        EXPECT_FALSE(ads.HandleCommand(SplitWords(line), error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

TEST_F(AdsTest, ASettingWithTheWrongWordsGetsItsUsageAndAnUnknownOneTheSettings) {
    // A message opens with the words understood so far. A known setting with too many or too few
    // words gets its usage; an unknown word gets the list of settings valid at that place.
    const std::pair<const char*, const char*> cases[] = {
        {"primary banner fill now", "ads primary banner fill: usage: ads primary banner fill"},
        {"primary rewarded latency",
         "ads primary rewarded latency: usage: ads primary rewarded latency SECONDS"},
        {"fallback rewarded sometimes",
         "ads fallback rewarded: unknown command 'sometimes' (fill, nofill, showok, error, latency, "
         "countdown, "
         "showfail)"},
    };
    for (const auto& [line, message] : cases) {
        std::string error;
        EXPECT_FALSE(ads.HandleCommand(SplitWords(line), error)) << line;
        EXPECT_EQ(error, message);
    }
}

// The refused stall must leave no trace: the line is reported, and initialization answers as if it
// had not been written.
TEST(AdsStandIn, ASettingsFileStallBeyondAMinuteIsRefusedAndTheInitAnswersAtOnce) {
    FakeHost fresh;
    std::ofstream(fresh.DataDir() / "ads.cfg") << "# a stall of more than a day\nprimary init stall 100000\n";
    AdsSdk sdk(fresh);
    EXPECT_TRUE(
        fresh.HasLine("E ads.cfg:2: ads primary init stall: expected seconds from 0 to 60, got '100000'"));
    bool initialized = false;
    MobileAds::Initialize([&](const InitializationStatus&) { initialized = true; });
    // The wait has a limit, so the test fails instead of hanging if the stall were applied.
    EXPECT_TRUE(fresh.PumpUntil([&] { return initialized; }, 10));
}

TEST(AdsStandIn, AnswersOfAStoppedStandInAreDropped) {
    FakeHost fresh;
    bool answered = false;
    {
        AdsSdk sdk(fresh);
        InterstitialAd::Load(
            kInterstitialUnit, AdRequest{},
            [&](std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>) { answered = true; });
        MobileAds::Initialize([&](const InitializationStatus&) {});
    }
    fresh.Pump(3);
    EXPECT_FALSE(answered);
    EXPECT_EQ(fresh.PendingDeliveries(), 0u);
}

}  // namespace
}  // namespace rh::sdk::test
