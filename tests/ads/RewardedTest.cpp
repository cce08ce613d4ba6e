// Rewarded ads: the primary network, the fallback network, neither, a request during a shown ad, and every
// way a request can end without a watched ad, each heard by the caller exactly once.
#include "tests/ads/AdsFixture.h"

namespace rh::test {
namespace {

const std::string kAdmobLives = "I Pellow event : Admob Reward at Player Lifes Reward Displayed ";

class Rewarded : public AdsGame {
protected:
    void StartAndLoad(const std::string& adsSettings = "") {
        AdsSettings(adsSettings);
        Start();
        Frames(4);
        Mark();
    }
    // The line's position among Lines(), or -1.
    long Where(const std::string& line) const {
        const auto lines = Lines();
        const auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : it - lines.begin();
    }
};

TEST_F(Rewarded, APrimaryAdGrantsTheRewardThenReportsTheRequestsLocation) {
    StartAndLoad();
    Request("lives", "Player Lifes Reward");
    EXPECT_TRUE(outcomes.empty());
    Seconds(2.1);
    EXPECT_EQ(outcomes, std::vector<std::string>{"lives success"});
    EXPECT_LT(Where("K rewarded-1 earned 10 coins"), Where("I lives success"));
    EXPECT_EQ(Where("I lives success") + 1, Where("A ad reward \"Player Lifes Reward\" 0 Admob"));
    EXPECT_EQ(Where("I lives success") + 2, Where(kAdmobLives));
    EXPECT_LT(Where(kAdmobLives), Where("I Rewarded ad full screen content closed."));
    EXPECT_TRUE(Has('K', "rewarded-2 load ca-app-pub-3940256099942544/5224354917"));
    EXPECT_FALSE(Probe::isAdRunning(Manager()));
    EXPECT_TRUE(Probe::isAdClosed(Manager()));
}

// A second request while the first one's ad is up shows nothing but takes over the callbacks: the watched
// ad's reward reaches the second caller and is reported with the first request's location.
TEST_F(Rewarded, ASecondRequestDuringAShownAdTakesItsOutcome) {
    StartAndLoad();
    Request("first", "Player Lifes Reward");
    Frames(1);
    Mark();
    Request("second", "Coins Reward");
    EXPECT_EQ(Texts('K'), std::vector<std::string>{}) << "nothing else is shown or loaded";
    Seconds(2);
    EXPECT_EQ(outcomes, std::vector<std::string>{"second success"});
    EXPECT_TRUE(Has('I', "Pellow event : Admob Reward at Player Lifes Reward Displayed "));
}

TEST_F(Rewarded, WithThePrimaryUnloadedTheFallbackServesAndReportsTheLatestLocation) {
    StartAndLoad("primary rewarded nofill\n");
    Request("coins", "Coins Reward");
    EXPECT_TRUE(Probe::isAdClosed(Manager()));
    EXPECT_EQ(Texts('K'), std::vector<std::string>{"orvel show Rewarded_Android"});
    Frames(1);
    Request("lives", "Player Lifes Reward");  // while the fallback ad is up
    Seconds(2);
    EXPECT_EQ(outcomes, std::vector<std::string>{"lives success"});
    EXPECT_EQ(Where("I lives success") + 2,
              Where("I Pellow event : Orvel Reward at Player Lifes Reward Displayed "));
    EXPECT_TRUE(Has('K', "orvel load Rewarded_Android"));
    EXPECT_FALSE(Has('K', "rewarded-2 load ca-app-pub-3940256099942544/5224354917")) << "no primary load";
}

TEST_F(Rewarded, WithNeitherNetworkTheFailureRunsAtOnceAndOnePrimaryLoadStarts) {
    StartAndLoad("primary rewarded nofill\nfallback supported off\n");
    Request("coins");
    EXPECT_EQ(outcomes, std::vector<std::string>{"coins fail"});
    EXPECT_EQ(Texts('K'), std::vector<std::string>{"rewarded-2 load ca-app-pub-3940256099942544/5224354917"});
}

// A primary ad marked loaded with nothing showable (its successor still loading) counts as not loaded.
TEST_F(Rewarded, BetweenACloseAndTheNextLoadTheRequestIsServedAsIfNothingHadLoaded) {
    struct Case {
        const char* settings;
        std::vector<std::string> outcomes;
        bool fallbackShown;
    };
    for (const auto& c : {Case{"", {"first success", "second success"}, true},
                          Case{"fallback supported off\n", {"first success", "second fail"}, false}}) {
        AdsRun game;
        game.AdsSettings(std::string("primary rewarded latency 1\n") + c.settings);
        game.Start();
        game.Seconds(1.2);
        game.Request("first");
        game.Seconds(2.1);  // watched and closed; the next primary ad takes a second to load
        ASSERT_TRUE(Probe::isRewardedAdLoaded(game.Manager()));
        game.Mark();
        game.Request("second");
        game.Seconds(2.1);
        EXPECT_EQ(game.outcomes, c.outcomes) << c.settings;
        EXPECT_EQ(game.Has('K', "orvel show Rewarded_Android"), c.fallbackShown) << c.settings;
        if (!c.fallbackShown) {
            EXPECT_TRUE(game.Has('K', "rewarded-3 load ca-app-pub-3940256099942544/5224354917"));
        }
    }
}

// Every way a request ends without a watched ad reaches the caller as a failure, once, with no reward event.
TEST_F(Rewarded, AnAdNotWatchedToTheEndFailsTheRequest) {
    struct Case {
        const char* name;
        std::string settings;
        std::string after;  // a command once the ad had a frame to open
    };
    for (const auto& c :
         {Case{"primary closed early", "autoclose off\n", "ads close"},
          Case{"primary failed to open", "primary rewarded showfail\n", ""},
          Case{"fallback skipped", "primary rewarded nofill\n", "ads skip"},
          Case{"fallback unknown", "primary rewarded nofill\n", "ads close unknown"},
          Case{"fallback show failure", "primary rewarded nofill\nfallback rewarded nofill\n", ""}}) {
        AdsRun game;
        game.AdsSettings(c.settings);
        game.Start();
        game.Frames(4);
        game.Request("coins");
        game.Frames(1);
        if (!c.after.empty()) game.Say(c.after);
        game.Seconds(3);
        EXPECT_EQ(game.outcomes, std::vector<std::string>{"coins fail"}) << c.name;
        const auto calls = game.Texts('A');
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& t) { return t.starts_with("ad reward"); }),
                  0)
            << c.name;
    }
}

TEST_F(Rewarded, TheParameterlessShowPlaysAnAdWithoutAnyCallbackOrLoadsOne) {
    StartAndLoad();
    Request("coins");
    Seconds(2.1);
    Mark();
    Manager().ShowRewardedAd();  // the closed ad's successor has loaded by now
    Say("ads primary rewarded latency 1");
    Seconds(2.1);
    EXPECT_TRUE(Has('K', "rewarded-2 earned 10 coins"));
    EXPECT_EQ(outcomes, std::vector<std::string>{"coins success"}) << "the earlier caller hears nothing more";
    EXPECT_FALSE(Has('A', "ad reward \"Coins Reward\" 0 Admob"));
    Mark();
    Manager().ShowRewardedAd();  // the next one is still loading: it asks for another
    EXPECT_EQ(Texts('K'), std::vector<std::string>{"rewarded-4 load ca-app-pub-3940256099942544/5224354917"});
}

}  // namespace
}  // namespace rh::test
