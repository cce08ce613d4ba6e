// Long random sequences of caller requests, SDK behaviour and player actions against the ad manager. After
// every sequence and at random quiet points in it: nothing failed inside the manager, the game is back in
// the foreground, the latest rewarded request has heard exactly one outcome (every earlier one at most
// one: a later request takes over the callbacks), and every granted reward is backed by its own watched ad.
#include <random>
#include <sstream>

#include "platform/engine/Registry.h"
#include "platform/sdk/ads/AdsSdk.h"
#include "tests/ads/AdsFixture.h"

namespace rh::test {
namespace {

// Drives the ad manager with a random but repeatable mix of calls, SDK settings, player actions
// and waits, and keeps a text trace of the steps. Run starts the game, takes the steps, brings
// everything to rest and then walks the transcript. After a step the new log lines are searched
// for errors and the outcomes counted; at rest the latest request must have been answered. One
// seeded generator makes the choices, so a seed repeats its steps with the same standard library,
// and the trace is printed when a seed fails.
class RandomSession {
public:
    explicit RandomSession(unsigned seed) : rng_(seed) {}

    void Run(int steps) {
        const bool fallbackOff = Chance(0.2);
        game_.AdsSettings(fallbackOff ? "fallback supported off\n" : "");
        if (Chance(0.3)) game_.ConsentSettings("status obtained\n");
        game_.Start(R"("AppOpenRequired": true)");
        Note(fallbackOff ? "start, fallback off" : "start");
        // The checks in this class are EXPECTs, which are not fatal, so a session goes on after
        // one fails and can gather more.
        for (int i = 0; i < steps && !::testing::Test::HasFatalFailure(); ++i) Step();
        // Settling comes before the last checks so that they also read the lines of ads closed and
        // rewards granted while coming to rest.
        Settle();
        CheckNothingFailed();
        CheckRewardsAreBacked();
    }

    std::string Trace() const { return trace_.str(); }

private:
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // Taking the array by reference lets the compiler find N from the braced list. A repeated
    // entry raises its odds: with fill, fill, nofill and an error, fill comes up 2 times in 4.
    template <size_t N>
    const char* OneOf(const char* const (&options)[N]) {
        return options[Pick(static_cast<int>(N))];
    }
    void Note(const std::string& what) { trace_ << what << "\n"; }
    void Say(const std::string& line) {
        Note(line);
        game_.Say(line);
    }

    // One of 20 equal draws, with the case labels as weights: 0 to 2 make a request 3 times in 20,
    // while 14 to 19 fall to the default and let frames pass 6 times in 20. A draw can also do
    // nothing, such as a player action with no ad on screen.
    void Step() {
        TavroAdsNetwork& m = game_.Manager();
        switch (Pick(20)) {
            case 0:
            case 1:
            case 2: {
                // The counter makes the name unique, which lets the outcomes be counted per
                // request.
                const std::string name = "r" + std::to_string(requests_++);
                Note("request " + name);
                game_.Request(name, Chance(0.5) ? "Coins Reward" : "Player Lifes Reward");
                break;
            }
            case 3:
                Note("interstitial");
                m.ShowInterstitial(OneOf({"Pause", "Level Fail", "Timer Ad After Min = 1"}));
                break;
            case 4: {
                const char* op = OneOf({"ShowAppOpenAd", "ShowRewardedAd", "InitializeAds", "ShowBannerRight",
                                        "HideCustomBanner", "ShowCustomBanner", "RemoveBannerLeft"});
                Note(std::string("call ") + op);
                TypeOf<TavroAdsNetwork>().FindOperation(op)->call(m, Value{});
                break;
            }
            case 5:
                Say(std::string("ads primary ") + OneOf({"rewarded", "interstitial", "appopen"}) + " " +
                    OneOf({"fill", "fill", "nofill", "error 3 Busy"}));
                break;
            case 6:
                Say(std::string("ads primary rewarded ") +
                    OneOf({"latency 0", "latency 0.3", "latency 1", "showfail", "showok", "showok"}));
                break;
            case 7:
                Say(std::string("ads fallback ") + OneOf({"rewarded", "interstitial"}) + " " +
                    OneOf({"fill", "fill", "nofill", "showfail", "showok", "latency 0.5", "latency 0"}));
                break;
            case 8:
            case 9:
                if (const auto ad = sdk::AdsSdk::Current()->Screen().fullScreen) {
                    const char* action =
                        OneOf({"close", "skip", "earn", "click", "close unknown", "close completed"});
                    // Earning belongs to a rewarded ad; for another kind the draw turns into a
                    // close.
                    if (std::string(action) == "earn" && ad->kind != sdk::FullScreenKind::Rewarded)
                        action = "close";
                    Say(std::string("ads ") + action);
                }
                break;
            case 10:
                Say(std::string("ads ") + OneOf({"autoclose off", "autoclose 2", "autoclose 0.5",
                                                 "resume before", "resume after"}));
                break;
            case 11: {
                const bool away = Chance(0.5);
                Note(away ? "app pause" : "app resume");
                game_.host().SetUserForeground(!away);
                break;
            }
            case 12: {
                const bool online = Chance(0.7);
                Note(online ? "net on" : "net off");
                game_.host().SetReachable(online);
                break;
            }
            case 13:
                // Drawn 1 time in 20 and then taken 3 times in 10, so about 6 times in 400 steps.
                if (Chance(0.3)) Settle();
                break;
            default: {
                const int frames = 1 + Pick(40);
                Note("frames " + std::to_string(frames));
                game_.Frames(frames);
            }
        }
        CheckNothingFailed();
        CheckOutcomesAtMostOnce();
    }

    // Ads close by themselves, the player is back and online: every request must have been answered.
    void Settle() {
        // Undoes an earlier "autoclose off", so that ads opened from here on can close within the
        // 3 s waits.
        Say("ads autoclose 2");
        Note("app resume, net on");
        game_.host().SetUserForeground(true);
        game_.host().SetReachable(true);
        for (int round = 0; round < 3; ++round) {
            if (sdk::AdsSdk::Current()->Screen().fullScreen)
                Say("ads close");  // opened while nothing closed ads
            Note("wait 3");
            game_.Seconds(3);
        }
        EXPECT_TRUE(game_.host().inForeground()) << "the game was left in the background";
        // Without a request there is no latest one to look for.
        if (requests_ > 0) {
            const std::string latest = "r" + std::to_string(requests_ - 1);
            EXPECT_EQ(OutcomesOf(latest), 1) << latest << " heard no outcome";
        }
    }

    int OutcomesOf(const std::string& name) const {
        int n = 0;
        // The full text is compared, so r1 does not also count the outcomes of r10.
        for (const auto& o : game_.outcomes) n += o == name + " success" || o == name + " fail";
        return n;
    }

    void CheckOutcomesAtMostOnce() {
        for (int i = 0; i < requests_; ++i)
            EXPECT_LE(OutcomesOf("r" + std::to_string(i)), 1) << "r" << i << " heard more than one outcome";
    }

    void CheckNothingFailed() {
        // ShowInterstitial logs a caught error as an information line, so the text of every line
        // is searched, not just the error lines. Ordinary load errors pass, since the steps make
        // the networks fail on purpose.
        for (const auto& line : game_.Lines()) {
            EXPECT_EQ(line.find("NullReferenceException"), std::string::npos) << line;
            EXPECT_EQ(line.find("bad_function_call"), std::string::npos) << line;
            EXPECT_FALSE(line.starts_with("E ads:")) << line;
        }
        // Moves on past the lines just checked, so that the next call reads new ones.
        game_.Mark();
    }

    // Walks the whole transcript: a granted reward uses up one watched ad that came before it.
    void CheckRewardsAreBacked() {
        int unused = 0;
        for (const auto& raw : game_.host().lines()) {
            // Drops what stands before the first space; with no space, npos + 1 wraps to 0 and the
            // line stays whole.
            const std::string line = raw.substr(raw.find(' ') + 1);
            // A primary ad counts once its earned line appears, the fallback's once its show is
            // completed; a skipped one does not count.
            const bool watched =
                (line.starts_with("K rewarded-") && line.find(" earned ") != std::string::npos) ||
                line == "K orvel show-complete Rewarded_Android completed";
            if (watched) ++unused;
            if (line.starts_with("I r") && line.ends_with(" success")) {
                EXPECT_GT(unused, 0) << "a reward without a watched ad: " << raw;
                // A reward takes one ad with it: earned, success, success goes 1, 0 and then fails
                // at 0.
                --unused;
            }
        }
    }

    std::mt19937 rng_;
    AdsRun game_;
    // Both the number of requests so far and the number in the next name; after 3 requests the
    // latest is r2.
    int requests_ = 0;
    std::ostringstream trace_;
};

class AdManagerProperty : public ::testing::TestWithParam<unsigned> {};

TEST_P(AdManagerProperty, RandomSequencesKeepEveryPromise) {
    RandomSession session(GetParam());
    session.Run(400);
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << "steps of seed " << GetParam() << ":\n" << session.Trace();
}

// Range leaves out its end: seeds 1 to 12, or 12 sessions of 400 steps.
INSTANTIATE_TEST_SUITE_P(Seeds, AdManagerProperty, ::testing::Range(1u, 13u));

}  // namespace
}  // namespace rh::test
