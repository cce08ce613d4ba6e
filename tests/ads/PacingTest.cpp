// The pacing of full-screen ads: the four remote levers on their own (a table), then in the running game
// (held-back shows are reported and logged, rewarded ads pass, the grace counts earlier runs, bad values
// keep the defaults, and the defaults change nothing).
#include "ads/AdPacing.h"
#include "platform/engine/PlayerPrefs.h"
#include "tests/ads/AdsFixture.h"

namespace rh::test {
namespace {

using ads::FullScreenKind;

// Checks the pacing rules first as plain arithmetic on times, then through the running manager. A
// pacing object records when shows happened, without their kind, and HoldBack returns either
// nothing or a reason that begins with the lever's name. In the game the levers come from remote
// values read by the connection; the manager asks before an interstitial or app-open ad, answers
// false when it is held back and counts the shows that went ahead. The waits in the tests add up
// to the figures in the expected messages.
struct RuleCase {
    const char* name;
    AdPacingValues levers;
    std::vector<double> shownAt;  // earlier shows, seconds into the session
    FullScreenKind kind;
    // On the same clock as shownAt, so a gap is this time minus the latest show.
    double now;
    // A separate clock for the grace: it can run far ahead of now when the game was played before,
    // as with 119 against 10 below.
    double installSeconds;
    const char* heldBy;  // the reason's first word, or "" when the show may go
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// The neutral values are 0 for a gap or the grace and -1 for the cap, so a table row can switch on
// one lever by itself. A cap of 0 is not neutral: it stops even the first show.
AdPacingValues Levers(double gap, int cap, double appOpenGap, double grace) {
    return AdPacingValues{gap, cap, appOpenGap, grace};
}

class PacingRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PacingRules, HoldBackNamesTheLeverThatStopsTheShow) {
    const RuleCase& c = GetParam();
    ads::AdPacing pacing;
    // Shows are recorded in order of time and without a kind, which is why an interstitial also
    // starts the app-open gap.
    for (double t : c.shownAt) pacing.Shown(t);
    const auto reason = pacing.HoldBack(c.levers, c.kind, c.now, c.installSeconds);
    if (*c.heldBy == '\0') {
        EXPECT_FALSE(reason) << *reason;
    } else {
        ASSERT_TRUE(reason);
        // A prefix test, because the reason goes on with figures after the lever's name; the game
        // tests check those.
        EXPECT_EQ(reason->rfind(c.heldBy, 0), 0u) << *reason;
    }
}

const auto I = FullScreenKind::Interstitial;
const auto O = FullScreenKind::AppOpen;

// A limit just reached lets the show go: with a gap of 60 and a show at 10, 69.9 - 10 = 59.9 is
// held and 70 - 10 = 60 is not, and a grace of 120 holds 119 but not 120. With shows at 0 and 65,
// the time 100 is held because the 35 s since the latest count. In the last row the cap of 0 would
// stop the show too, so the reason proves that the grace is tested first.
INSTANTIATE_TEST_SUITE_P(
    Levers, PacingRules,
    ::testing::Values(
        RuleCase{"DefaultsNeverHold", AdPacingValues{}, {0, 0.1, 0.2}, I, 0.2, 0.2, ""},
        RuleCase{"GapNotYetOver", Levers(60, -1, 0, 0), {10}, I, 69.9, 100, "least gap"},
        RuleCase{"GapJustOver", Levers(60, -1, 0, 0), {10}, I, 70, 100, ""},
        RuleCase{"GapCountsFromTheLatestShow", Levers(60, -1, 0, 0), {0, 65}, I, 100, 100, "least gap"},
        RuleCase{"GapHoldsAppOpenToo", Levers(60, -1, 0, 0), {10}, O, 30, 100, "least gap"},
        RuleCase{"FirstShowHasNoGap", Levers(60, -1, 0, 0), {}, I, 0, 100, ""},
        RuleCase{"CapReached", Levers(0, 2, 0, 0), {10, 20}, I, 500, 500, "session cap"},
        RuleCase{"CapNotReached", Levers(0, 2, 0, 0), {10}, I, 500, 500, ""},
        RuleCase{"CapZeroShowsNone", Levers(0, 0, 0, 0), {}, O, 5, 5, "session cap"},
        RuleCase{"AppOpenTooSoonAfterAnInterstitial", Levers(0, -1, 30, 0), {50}, O, 79, 100, "app-open gap"},
        RuleCase{"AppOpenGapLeavesInterstitials", Levers(0, -1, 30, 0), {50}, I, 51, 100, ""},
        RuleCase{"AppOpenAfterItsGap", Levers(0, -1, 30, 0), {50}, O, 80, 100, ""},
        RuleCase{"GraceCountsTheInstall", Levers(0, -1, 0, 120), {}, I, 10, 119, "grace"},
        RuleCase{"GraceOver", Levers(0, -1, 0, 120), {}, I, 10, 120, ""},
        RuleCase{"GraceComesFirst", Levers(60, 0, 30, 120), {}, O, 1, 1, "grace"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PacingCount, MostWithinSlidesAWindowOverTheShows) {
    ads::AdPacing pacing;
    EXPECT_EQ(pacing.MostWithin(60), 0);
    for (double t : {0.0, 7.0, 59.0, 60.0, 130.0, 200.0}) pacing.Shown(t);
    EXPECT_EQ(pacing.MostWithin(60), 3);  // 0, 7, 59; 60 is a full minute after 0
    EXPECT_EQ(pacing.MostWithin(10), 2);  // 59, 60
    EXPECT_EQ(pacing.MostWithin(1), 1);
    // 6 shows in 240 s, or 4 minutes, make 1.5 a minute.
    EXPECT_DOUBLE_EQ(pacing.PerMinute(240), 1.5);
    // A 30 s session gives 0, not the 12 a minute that 6 shows in half a minute would make.
    EXPECT_DOUBLE_EQ(pacing.PerMinute(30), 0.0);
}

class Pacing : public AdsGame {
protected:
    // Starts with every ad filling, delivers the given remote values and lets the connection read them.
    void StartWithLevers(const std::vector<std::pair<std::string, std::string>>& values,
                         const std::string& managerFields = "") {
        Start(managerFields);
        for (const auto& [key, value] : values) Say("remote " + key + " " + value);
        Say("remote deliver");
        // These 2.1 s count as time played and turn up in the grace test as 90 + 2.1 = 92.1.
        Seconds(2.1);
        Mark();
    }
};

TEST_F(Pacing, AShowWithinTheLeastGapIsHeldBackReportedAndLogged) {
    StartWithLevers({{"adMinGapSeconds", "60"}});
    EXPECT_TRUE(Manager().ShowInterstitial("Level Selection"));
    Seconds(10);  // the ad closed after 2 s and the next one has loaded
    Mark();
    EXPECT_FALSE(Manager().ShowInterstitial("Level Complete"));
    Frames(1);
    // The single line also shows that a held-back call neither asks a network for an ad nor
    // reports one.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "I Ad pacing held back the interstitial \"Level Complete\": least gap: 10.0 s "
                           "since the last of 60.0 s"}));
    // 10 s, one frame and 50 s more bring the time since the first show just past 60.
    Seconds(50);
    Mark();
    EXPECT_TRUE(Manager().ShowInterstitial("Pause"));
    EXPECT_TRUE(Has('K', "interstitial-2 show"));
    // Two of the three calls went ahead; the held-back one isn't counted.
    EXPECT_EQ(Manager().Pacing().ShownThisSession(), 2);
}

TEST_F(Pacing, TheSessionCapStopsInterstitialsAndAppOpenAdsButNeverRewardedOnes) {
    StartWithLevers({{"adMaxPerSession", "1"}}, R"("AppOpenRequired": true)");
    EXPECT_TRUE(Manager().ShowInterstitial("Level Selection"));
    Seconds(5);
    Mark();
    EXPECT_FALSE(Manager().ShowInterstitial("Pause"));
    EXPECT_FALSE(Manager().ShowAppOpenAd());
    // Requested after the cap has stopped both other kinds, so a rewarded ad that shows has passed
    // it.
    Request("lives");
    Frames(1);
    EXPECT_TRUE(Has('K', "rewarded-1 show"));
    EXPECT_FALSE(Has('K', "interstitial-2 show"));
    EXPECT_FALSE(Has('K', "appopen-1 show"));
    EXPECT_TRUE(Has('I', "Ad pacing held back the app-open ad: session cap: 1 of 1 shown"));
    Seconds(3);
    EXPECT_EQ(outcomes, std::vector<std::string>{"lives success"});
    // The rewarded ad is not counted either.
    EXPECT_EQ(Manager().Pacing().ShownThisSession(), 1);
}

TEST_F(Pacing, NoAppOpenAdOnTheReturnSoonAfterAnotherFullScreenAd) {
    StartWithLevers({{"appOpenGapSeconds", "30"}}, R"("AppOpenRequired": true)");
    EXPECT_TRUE(Manager().ShowInterstitial("Level Selection"));
    Seconds(5);
    // The first return after the interstitial is passed over as ever (its close); the next one is paced.
    for (int i = 0; i < 2; ++i) {
        // Marking on each pass leaves the lines of the second return alone for the checks below.
        Mark();
        host().SetUserForeground(false);
        Frames(1);
        host().SetUserForeground(true);
        Frames(1);
    }
    EXPECT_FALSE(Has('K', "appopen-1 show"));
    EXPECT_TRUE(
        Has('I', "Ad pacing held back the app-open ad: app-open gap: 5.0 s since the last of 30.0 s"));
    // An interstitial is not held by the app-open gap.
    EXPECT_TRUE(Manager().ShowInterstitial("Pause"));
    // The interstitial just shown restarts the app-open gap, so the wait has to exceed 30 s from
    // here.
    Seconds(35);
    EXPECT_TRUE(Manager().ShowAppOpenAd());
}

TEST_F(Pacing, TheGraceCountsTheTimePlayedInEarlierRunsAndThisRunIsKept) {
    WithStore();
    // Stored before the start, so that the manager counts on from 90.
    PlayerPrefs::SetFloat("AdPlayedSeconds", 90.0f);
    StartWithLevers({{"adGraceSeconds", "100"}});
    EXPECT_FALSE(Manager().ShowInterstitial("Level Selection"));
    EXPECT_TRUE(Has('I',
                    "Ad pacing held back the interstitial \"Level Selection\": grace: 92.1 s since the "
                    "first launch of 100.0 s"));
    // 92.1 + 8 = 100.1, just past the grace of 100.
    Seconds(8);
    EXPECT_TRUE(Manager().ShowInterstitial("Level Selection"));
    // Leaving the game keeps the time played for the next run.
    host().SetUserForeground(false);
    Frames(1);
    // The stored total is the 90 from before plus about 10.1 of this run.
    EXPECT_NEAR(PlayerPrefs::GetFloat("AdPlayedSeconds"), 100.1, 0.1);
}

TEST_F(Pacing, ValuesThatAreNoAmountKeepTheDefaultsWithAnErrorLine) {
    struct Bad {
        const char* key;
        const char* value;
        const char* error;
    };
    // "1e9" is refused although it reads as a number, and the last count is too large for a 32-bit
    // int; both end in the same error as a value that is no number at all.
    for (const Bad& bad : {Bad{"adMinGapSeconds", "abc", "is not a number of seconds: \"abc\""},
                           Bad{"adMinGapSeconds", "-5", "is not a number of seconds: \"-5\""},
                           Bad{"appOpenGapSeconds", "", "is not a number of seconds: \"\""},
                           Bad{"adGraceSeconds", "1e9", "is not a number of seconds: \"1e9\""},
                           Bad{"adMaxPerSession", "2.5", "is not a count: \"2.5\""},
                           Bad{"adMaxPerSession", "99999999999", "is not a count: \"99999999999\""}}) {
        SCOPED_TRACE(std::string(bad.key) + "=" + bad.value);
        AdsRun run;
        run.Start();
        // An empty value is sent as a pair of quotes, so the line still carries a value.
        run.Say(std::string("remote ") + bad.key + " " + (*bad.value ? bad.value : "\"\""));
        run.Say("remote deliver");
        run.Seconds(2.1);
        EXPECT_TRUE(run.Has(
            'E', std::string("Remote value of ") + bad.key + " " + bad.error + "; the default stays"));
        // The whole set is compared, so a bad value may not disturb the other levers either.
        EXPECT_EQ(PellowConnection::instance->returnAdPacing(), AdPacingValues{});
        EXPECT_TRUE(run.Manager().ShowInterstitial("Pause"));
    }
}

TEST_F(Pacing, TheDefaultsAskNothingMoreAndHoldNothingBack) {
    Start(R"("AppOpenRequired": true)");
    // One switch is set so that a configuration arrives without any pacing key in it.
    Say("remote interstitialDisplay true");
    Say("remote deliver");
    Seconds(2.1);
    // Only the five switches are read from a configuration without pacing keys.
    EXPECT_TRUE(Has('A', "remote get openAppDisplay true -> true"));
    // The four pacing keys start with either "ad" or "appOpenGap", so the two searches cover them;
    // openAppDisplay matches neither.
    for (const auto& line : Texts('A')) {
        EXPECT_EQ(line.find("remote get ad"), std::string::npos) << line;
        EXPECT_EQ(line.find("remote get appOpenGap"), std::string::npos) << line;
    }
    Mark();
    EXPECT_TRUE(Manager().ShowInterstitial("Level Selection"));
    Frames(1);
    EXPECT_TRUE(Manager().ShowAppOpenAd());  // at once after the interstitial, as before
    for (const auto& line : Texts('I')) EXPECT_EQ(line.find("Ad pacing"), std::string::npos) << line;
    EXPECT_EQ(Manager().Pacing().ShownThisSession(), 2);
}

TEST_F(Pacing, LeversDeliveredLaterCountTheShowsBeforeThem) {
    Start();
    Seconds(2.1);  // the service holds its answer: no configuration yet
    EXPECT_TRUE(Manager().ShowInterstitial("Level Selection"));
    Seconds(5);
    Say("remote adMaxPerSession 1");
    Say("remote deliver");
    Seconds(17);  // the connection's next try
    // Checked first so that the refusal below can be put down to the cap: the one show made under
    // the defaults already fills it.
    EXPECT_EQ(PellowConnection::instance->returnAdPacing().adMaxPerSession, 1);
    EXPECT_FALSE(Manager().ShowInterstitial("Pause"));
}

}  // namespace
}  // namespace rh::test
