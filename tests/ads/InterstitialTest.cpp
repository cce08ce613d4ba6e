// Interstitials: the remote switch, the primary network first, the fallback network next, neither, the
// closed handler, the fallback's completion, and the guarded region of ShowInterstitial.
#include "tests/ads/AdsFixture.h"

namespace rh::test {
namespace {

// Follows a ShowInterstitial call through its outcomes by comparing the log, in order, along with
// the manager's running and closed flags. The primary ad is shown and reported inside the call,
// whereas the fallback's report waits for its start callback a frame later and is dropped if the
// show fails. Tests set the networks' behaviour before Start, let a few frames load the ads, then
// Mark so that start-up lines don't mix with those of the show. The primary's start-up request is
// interstitial-1, so interstitial-2 is the one made after it.
const char* kOrvelShownAtPause = "Pellow event : Orvel Interstitial at Pause Displayed ";

class Interstitials : public AdsGame {
protected:
    void StartAndLoad(const std::string& adsSettings = "", bool withReporter = true) {
        // The settings have to precede Start, since the first load already follows them.
        AdsSettings(adsSettings);
        Start("", withReporter);
        Frames(4);
        Mark();
    }
};

TEST_F(Interstitials, SwitchedOffRemotelyShowInterstitialDoesNothingAtAll) {
    Start();
    RemoteOff({"interstitialDisplay"});
    Mark();
    Manager().ShowInterstitial("Pause");
    Frames(2);
    // An empty list rules out a load request and a log entry as well as a show.
    EXPECT_EQ(Lines(), std::vector<std::string>{});
}

TEST_F(Interstitials, APrimaryAdReadyIsShownAloneAndReportedWithTheCallersText) {
    StartAndLoad();
    Manager().ShowInterstitial("Level Selection");
    // Compared before a frame runs: the show, the report and the log entry come from the call
    // itself, in this order.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "K interstitial-1 show", "A ad interstitial \"Level Selection\" 0 Admob",
                           "I Pellow event : Admob Interstitial at Level Selection Displayed "}));
    Frames(1);
    EXPECT_TRUE(Probe::isAdRunning(Manager()));
    Mark();
    Seconds(2);  // it closes by itself: the next one is asked for at once
    Frames(1);
    // The closed ad is destroyed before the next is requested, and the closed handler leaves a
    // fresh one loaded for a later call.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "K game foreground", "K interstitial-1 closed",
                           "I Interstitial ad1 full screen content closed.", "K interstitial-1 destroy",
                           "K interstitial-2 load ca-app-pub-3940256099942544/1033173712",
                           "K interstitial-2 loaded", "I Interstitial ad1 loaded with response : "}));
    EXPECT_FALSE(Probe::isAdRunning(Manager()));
    EXPECT_TRUE(Probe::isAdClosed(Manager()));
}

// The fallback network's interstitial is reported when its show starts, with the request's location, and
// not at all when it fails to show.
TEST_F(Interstitials, WithThePrimaryUnloadedTheFallbackShowsAndIsReportedWhenItStarts) {
    StartAndLoad("primary interstitial nofill\n");
    Manager().ShowInterstitial("Pause");
    EXPECT_TRUE(Probe::isAdClosed(Manager()));
    // Within the call the fallback starts to show and the failed primary is requested again; no
    // report line is there yet.
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"K orvel show Interstitial_Android",
                                        "K interstitial-2 load ca-app-pub-3940256099942544/1033173712"}));
    Frames(1);
    const auto lines = Lines();
    // The report has to come straight after the start line, so that line is found first and the
    // next two are compared from its place.
    const auto start = std::find(lines.begin(), lines.end(), "I OrvelAds OnOrvelAdsShowStart");
    ASSERT_NE(start, lines.end());
    EXPECT_EQ(*(start + 1), "A ad interstitial Pause 0 Orvel");
    EXPECT_EQ(*(start + 2), std::string("I ") + kOrvelShownAtPause);
    EXPECT_TRUE(Probe::isAdRunning(Manager()));
}

TEST_F(Interstitials, AFallbackThatCannotShowIsNotReported) {
    StartAndLoad("primary interstitial nofill\nfallback interstitial nofill\n");
    Manager().ShowInterstitial("Pause");
    Frames(2);
    EXPECT_TRUE(Has('I', "OrvelAds OnOrvelAdsShowFailure"));
    EXPECT_FALSE(Has('I', kOrvelShownAtPause));
    EXPECT_FALSE(Has('A', "ad interstitial Pause 0 Orvel"));
    EXPECT_FALSE(Probe::isAdRunning(Manager()));
    EXPECT_TRUE(Probe::isAdClosed(Manager())) << "left for the next return to the foreground";
    // A later fallback show of its own (without analytics) must not report the earlier request either.
    Say("ads fallback interstitial fill");
    // Calling the fallback directly passes no location. One still kept from the failed Pause
    // request would turn up here as a report.
    Manager().LoadOrvelInterstitial();
    Frames(1);
    Manager().ShowOrvelInterstitial();
    Frames(1);
    EXPECT_TRUE(Has('I', "OrvelAds OnOrvelAdsShowStart"));
    EXPECT_FALSE(Has('I', kOrvelShownAtPause));
}

TEST_F(Interstitials, WithNeitherNetworkBothAreAskedToLoadAndNothingIsReported) {
    StartAndLoad("primary interstitial nofill\nfallback supported off\n");
    Manager().ShowInterstitial("Pause");
    // Both loads are requested inside the call. In the tests above, with the fallback supported,
    // the same primary failure leads to a fallback show instead.
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"I No Interstital was Loaded", "K orvel load Interstitial_Android",
                                        "K interstitial-2 load ca-app-pub-3940256099942544/1033173712"}));
}

TEST_F(Interstitials, ASkippedFallbackInterstitialCountsAsComplete) {
    StartAndLoad("primary interstitial nofill\n");
    Manager().ShowInterstitial("Pause");
    Frames(1);
    // ShowInterstitial has already set this flag; clearing it leaves the completion as the one
    // that sets it again.
    Probe::isAdClosed(Manager()) = false;
    Mark();
    Say("ads skip");
    Frames(2);
    // The skip ends the show, and the next fallback ad is requested before the handler writes its
    // own log entry.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "K game foreground", "K orvel show-complete Interstitial_Android skipped",
                           "K orvel load Interstitial_Android", "I OrvelAds OnOrvelAdsShowComplete",
                           "K orvel loaded Interstitial_Android", "I OrvelAds OnOrvelAdsAdLoaded"}));
    EXPECT_FALSE(Probe::isAdRunning(Manager()));
    EXPECT_TRUE(Probe::isAdClosed(Manager()));
}

TEST_F(Interstitials, AFailedPrimaryLoadIsLoggedWithTheErrorAndNotRetried) {
    // Set up by hand, as the Mark in StartAndLoad would hide the error line.
    AdsSettings("primary interstitial error 1 Bad ad unit\n");
    Start();
    Frames(4);
    EXPECT_TRUE(Has('E', "interstitial ad1 failed to load an ad with error : Bad ad unit"));
    EXPECT_FALSE(Probe::isAdRunning(Manager()));
    Mark();
    // In the tests above a new request follows a ShowInterstitial call; 20 s of waiting alone must
    // not make one.
    Seconds(20);
    EXPECT_FALSE(Has('K', "interstitial-2 load ca-app-pub-3940256099942544/1033173712"));
}

// An error inside the guarded region ends ShowInterstitial with its message as an information line.
TEST_F(Interstitials, AMissingReporterEndsTheShowWithALogLine) {
    StartAndLoad("", /*withReporter=*/false);
    Manager().ShowInterstitial("Pause");
    // The ad is shown before the report is tried, so the show line stays while the report line is
    // missing, and the error doesn't reach the caller.
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{
                  "K interstitial-1 show",
                  "I NullReferenceException: Object reference not set to an instance of an object"}));
}

}  // namespace
}  // namespace rh::test
