// The ad manager's start-up: the consent gate, both networks' initialization, the start-up batch, the
// single live instance and the rating link.
#include "platform/engine/Engine.h"
#include "platform/sdk/ads/AdTypes.h"
#include "tests/ads/AdsFixture.h"

namespace rh::test {
namespace {

// Starts a simulated game and checks which SDK calls the ad manager makes, in which order and in
// which frame. Settings are given before Start(); frames or seconds then let the consent round,
// the network start and the queued batch run one after another. Mark() cuts off the lines recorded
// so far, so later checks see only what follows. Tests that loop over cases build a new AdsRun for
// each one, so the cases share no manager and no recorded lines.
class Startup : public AdsGame {};

TEST_F(Startup, AFreshInstallStartsTheNetworksOnceConsentIsGathered) {
    Start();
    Frames(4);
    // The whole list is compared, so an extra, missing or reordered SDK line fails. It pins three
    // dependencies: no ad network starts before the consent update is answered, the primary loads
    // wait for "mobileads initialized", and the fallback loads wait for "orvel initialized".
    EXPECT_EQ(Texts('K'), (std::vector<std::string>{
                              "consent update geography=eea test-devices=0 under-age=off",
                              "analytics up",
                              "consent updated status=not-required form=available",
                              "mobileads events-on-main-thread on",
                              "mobileads initialize",
                              "orvel initialize game=1234567 test=on",
                              "mobileads initialized",
                              "banner-1 create ca-app-pub-3940256099942544/6300978111 320x50 top",
                              "banner-1 load",
                              "banner-2 create ca-app-pub-3940256099942544/6300978111 320x50 top",
                              "banner-2 load",
                              "banner-3 create ca-app-pub-3940256099942544/6300978111 300x250 top",
                              "banner-3 load",
                              "interstitial-1 load ca-app-pub-3940256099942544/1033173712",
                              "rewarded-1 load ca-app-pub-3940256099942544/5224354917",
                              "appopen-1 load ca-app-pub-3940256099942544/3419835294",
                              "orvel initialized",
                              "orvel load Interstitial_Android",
                              "orvel load Rewarded_Android",
                              "banner-1 loaded",
                              "banner-1 show",
                              "banner-2 loaded",
                              "banner-2 show",
                              "banner-3 loaded",
                              "banner-3 show",
                              "interstitial-1 loaded",
                              "rewarded-1 loaded",
                              "appopen-1 loaded",
                              "orvel loaded Interstitial_Android",
                              "orvel loaded Rewarded_Android",
                          }));
    EXPECT_TRUE(Manager().initialized);
    EXPECT_TRUE(Has('I', "OrvelAds OnInitializationComplete"));
}

// With consent obtained in an earlier run, the networks start at once and again when gathering completes;
// the fallback network is asked a second time only if it had not reported itself initialized by then.
TEST_F(Startup, ConsentObtainedAtStartInitializesTwiceAndRunsTwoBatches) {
    for (const bool slowFallback : {false, true}) {
        SCOPED_TRACE(slowFallback ? "slow fallback" : "quick fallback");
        AdsRun game;  // a fresh install per case
        game.ConsentSettings("status obtained\n");
        // Half a second keeps the fallback uninitialized while consent gathering completes, so the
        // second start asks it again; without this setting it has already reported in and is
        // skipped.
        if (slowFallback) game.AdsSettings("fallback init latency 0.5\n");
        game.Start();
        game.Seconds(1);
        EXPECT_EQ(game.Count('K', "mobileads initialize"), 2);
        EXPECT_EQ(game.Count('K', "mobileads initialized"), 2);
        // Interstitials are numbered per load, so number 2 exists only because a second batch ran.
        EXPECT_EQ(game.Count('K', "interstitial-2 load ca-app-pub-3940256099942544/1033173712"), 1);
        EXPECT_EQ(game.Count('K', "banner-1 destroy"), 1)
            << "the second batch replaces the first one's views";
        EXPECT_EQ(game.Count('K', "orvel initialize game=1234567 test=on"), slowFallback ? 2 : 1);
    }
}

TEST_F(Startup, ConsentNeverGivenStartsNothingUntilThePolicyIsAccepted) {
    ConsentSettings("status required\n");
    Start();
    Frames(3);
    EXPECT_TRUE(Has('K', "consent form-1 show"));
    Say("consent dismiss");  // the player closes the form without an answer
    Frames(2);
    // This line marks the end of the gathering, not a consent: it is logged here although the
    // networks stay down.
    EXPECT_TRUE(Has('I', "Consent has been gathered."));
    EXPECT_FALSE(Has('K', "mobileads initialize"));
    EXPECT_FALSE(Has('K', "orvel initialize game=1234567 test=on"));

    Mark();
    // No frame passes between the request and the check, so the failure has to come from within
    // the request itself.
    Request("offer");
    EXPECT_EQ(outcomes, std::vector<std::string>{"offer fail"}) << "nothing can be shown: at once";
    Manager().ShowInterstitial("Pause");
    EXPECT_TRUE(Has('I', "No Interstital was Loaded"));

    Manager().InitializeAds();  // the main menu's policy acceptance
    // The batch runs a frame after the completion callback, so a single frame might not be enough
    // for the flag to be set.
    Frames(2);
    EXPECT_EQ(Count('K', "mobileads initialize"), 1);
    EXPECT_TRUE(Manager().initialized);
}

TEST_F(Startup, AGatheringErrorIsLoggedAndTheStatusAloneDecides) {
    // The setting gives the error a number, 7, and a text; the log line expected below carries the
    // text alone.
    ConsentSettings("status not-required\nerror update 7 Server said no\n");
    Start();
    Frames(3);
    const auto lines = Lines();
    // Searching for the error first turns the count below into an order check: a start logged
    // before the error would not be counted, giving 0 instead of 1.
    const auto error =
        std::find(lines.begin(), lines.end(), "E Failed to gather consent with error: Server said no");
    ASSERT_NE(error, lines.end());
    EXPECT_EQ(std::count(error, lines.end(), "K mobileads initialize"), 1)
        << "ads start after the error line";
    EXPECT_FALSE(Has('I', "Consent has been gathered."));
}

TEST_F(Startup, WithoutAConsentGathererStartUpEndsWithAnErrorBeforeAnyStep) {
    Start(R"("_consentController": null)");
    Frames(3);
    EXPECT_TRUE(Has('E', "NullReferenceException: Object reference not set to an instance of an object"));
    EXPECT_FALSE(Has('K', "consent update geography=eea test-devices=0 under-age=off"));
    EXPECT_FALSE(Has('K', "mobileads initialize"));
}

TEST_F(Startup, ASecondAdManagerRemovesItselfAndStartsNothing) {
    Start();
    Frames(5);
    TavroAdsNetwork* first = TavroAdsNetwork::instance.get();
    // Drops the first manager's start-up lines; otherwise the empty list expected below could not
    // tell the newcomer's calls from them.
    Mark();
    LoadSceneWithSecondManager();
    Frames(3);
    EXPECT_EQ(TavroAdsNetwork::instance.get(), first);
    EXPECT_EQ(host().engine().Find("AdsManager2"), nullptr);
    EXPECT_NE(host().engine().Find("AdsManager"), nullptr) << "the first one survives the scene load";
    EXPECT_EQ(Texts('K'), std::vector<std::string>{}) << "the newcomer asks for nothing";
}

// The batch is the event executor's work: it runs in the next frame, never inside the SDK's callback.
TEST_F(Startup, TheStartupBatchRunsAtTheNextFrameAfterTheCompletionCallback) {
    ConsentSettings("status required\n");  // keeps the manager's own start-up out of the way
    Start();
    Frames(2);
    Mark();
    // Calling the callback by hand fixes the moment: a change seen before Frames(1) would have
    // happened inside the callback, one seen after it came from the queue.
    Manager().InitComplete(sdk::InitializationStatus({}));
    EXPECT_FALSE(Manager().initialized);
    EXPECT_EQ(Texts('K'), std::vector<std::string>{});
    Frames(1);
    EXPECT_TRUE(Manager().initialized);
    EXPECT_TRUE(Has('K', "banner-1 load"));
    EXPECT_TRUE(Has('K', "appopen-1 load ca-app-pub-3940256099942544/3419835294"));
}

TEST_F(Startup, TheFallbackNetworkIsLeftOutWhenUnsupportedAndLoggedWhenItFails) {
    struct Case {
        const char* settings;
        bool initializeAsked;
        // Null when the case expects no log line of its own.
        const char* line;
    };
    for (const auto& c : {Case{"fallback supported off\n", false, nullptr},
                          Case{"fallback init fail\n", true, "OrvelAds OnInitializationFailed"}}) {
        AdsRun game;
        game.AdsSettings(c.settings);
        game.Start();
        game.Seconds(1);
        EXPECT_EQ(game.Has('K', "orvel initialize game=1234567 test=on"), c.initializeAsked) << c.settings;
        if (c.line) {
            EXPECT_TRUE(game.Has('I', c.line));
        }
        // Holds for both cases: the fallback loads need a successful initialization, and here it
        // was either not asked for or failed.
        EXPECT_FALSE(game.Has('K', "orvel load Interstitial_Android")) << c.settings;
        EXPECT_TRUE(game.Has('K', "interstitial-1 loaded")) << "the primary network serves alone";
    }
}

TEST_F(Startup, RateUsSendsTheRateEventThenOpensTheStoreLink) {
    for (const std::string package : {"com.tavro.railhop", ""}) {
        AdsRun game;
        // The pieces join into one quoted field, so a package a.b gives "PackageName": "a.b" and a
        // link ending in id=a.b.
        game.Start(R"("PackageName": ")" + package + R"(")");
        game.Frames(2);
        game.Mark();
        game.Manager().RateUs();
        // Comparing all lines since the mark fixes the order, event first and link last, and shows
        // that RateUs does both without waiting for a frame.
        EXPECT_EQ(game.Lines(),
                  (std::vector<std::string>{"A custom Rateus_Pressed", "I Pellow event : Rateus_Pressed",
                                            "U market://details?id=" + package}));
    }
}

}  // namespace
}  // namespace rh::test
