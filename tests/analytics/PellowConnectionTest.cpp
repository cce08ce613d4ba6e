// The service connection: the SDK start, the retry routine in game time, the remote ad switches.
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "analytics/PellowConnection.h"
#include "platform/engine/GameObject.h"
#include "tests/analytics/PellowFixture.h"

namespace rh::test {
namespace {

// Runs a connection against a simulated service and checks the recorded calls, their times and the
// five switch answers. The connection's first run resets its handlers, starts the SDK if there is
// a network and begins a routine that asks for the configuration after 2 game seconds and then
// every 17 until an answer arrives. ServiceHolds() decides what the service answers. Answers()
// reads the switches in the order right banner, left banner, custom banner, interstitial,
// app-open, and every expected array has to follow that order.
std::array<bool, 5> Answers(PellowConnection& c) {
    return {c.returnBannerRightState(), c.returnBannerLeftState(), c.returnCustomBannerState(),
            c.returnInterstitial(), c.returnOpenApp()};
}

// The answer expected both before the configuration arrives and with remote configuration turned
// off.
constexpr std::array<bool, 5> kAllOn{true, true, true, true, true};

class Connection : public PellowTest {
protected:
    // The service answers configuration updates with these values from now on.
    void ServiceHolds(const std::vector<std::pair<std::string, std::string>>& values) {
        // Clearing first means that a key left out of values is absent at the service, not left
        // over from an earlier call.
        Command({"remote", "clear"});
        // An empty value is passed as a pair of quotes, so the command still has something in the
        // value's place.
        for (const auto& [key, value] : values) Command({"remote", key, value.empty() ? "\"\"" : value});
        // Without this the service keeps its answers back, and the connection goes on trying.
        Command({"remote", "deliver"});
    }
};

TEST_F(Connection, EveryAnswerIsYesUntilTheConfigurationArrives) {
    auto* c = Spawn<PellowConnection>("Connection");
    // Set before the first run so that the check below can see it being overwritten.
    c->BannerHandlerRight = "false";
    Frames(1);
    EXPECT_EQ(c->BannerHandlerRight, "true") << "the first run sets every handler to \"true\"";

    // Whatever the texts hold while not connected.
    c->BannerHandlerRight = c->BannerHandlerLeft = c->CustomBannerHandler = "false";
    c->InterstitialHandler = "";
    c->OpenAppHandler = "True";
    // The try after 36 s would come at 53 s, so 40 s holds exactly three.
    GameSeconds(40);
    EXPECT_EQ(Count("A remote update"), 3) << "the service holds its answer; tries at 2, 19 and 36 s";
    EXPECT_EQ(Answers(*c), kAllOn);
}

TEST_F(Connection, RemoteValuesGiveTheTruthTableOfTheFiveSwitches) {
    auto* c = Spawn<PellowConnection>("Connection");
    // Right "true", left false, custom True, interstitial absent, app-open "true".
    ServiceHolds({{"bannerRightDisplay", "true"},
                  {"bannerLeftDisplay", "false"},
                  {"customBannerDisplay", "True"},
                  {"openAppDisplay", "true"}});
    // The first try comes at 2 s; the extra 0.1 s, six frames, leaves room for the first run and
    // for the answer.
    GameSeconds(2.1);
    // Each read line shows the key, the default passed in and the value returned. The reads follow
    // the switch order, while the service lists its keys alphabetically.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "A init",
                           "K analytics up",
                           "A remote update",
                           R"(K remote answered {"bannerLeftDisplay":"false","bannerRightDisplay":"true",)"
                           R"("customBannerDisplay":"True","openAppDisplay":"true"})",
                           "A remote get bannerRightDisplay true -> true",
                           "A remote get bannerLeftDisplay true -> false",
                           "A remote get customBannerDisplay true -> True",
                           "A remote get interstitialDisplay true -> true",
                           "A remote get openAppDisplay true -> true",
                       }));
    EXPECT_EQ(Answers(*c), (std::array<bool, 5>{true, false, false, true, true}));
    EXPECT_EQ(c->InterstitialHandler, "true") << "an absent key reads as its default";

    // A loop still running would have tried again at 19, 36 and 53 s.
    GameSeconds(60);
    EXPECT_EQ(Count("A remote update"), 1) << "connected: the retry loop has ended";
}

struct SwitchText {
    const char* name;
    const char* text;
    bool on;
};

void PrintTo(const SwitchText& t, std::ostream* os) { *os << t.name; }

class SwitchTexts : public Connection, public ::testing::WithParamInterface<SwitchText> {};

TEST_P(SwitchTexts, OnlyTheExactLowerCaseWordSwitchesOn) {
    auto* c = Spawn<PellowConnection>("Connection");
    const std::string text = GetParam().text;
    // All five keys get the same text, so a switch that compared its text differently would stand
    // out.
    ServiceHolds({{"bannerRightDisplay", text},
                  {"bannerLeftDisplay", text},
                  {"customBannerDisplay", text},
                  {"interstitialDisplay", text},
                  {"openAppDisplay", text}});
    GameSeconds(2.1);
    const bool on = GetParam().on;
    EXPECT_EQ(Answers(*c), (std::array<bool, 5>{on, on, on, on, on}));
}

// The text is compared as it stands, neither trimmed nor case-folded: " true" and "TRUE" both
// switch off.
INSTANTIATE_TEST_SUITE_P(Texts, SwitchTexts,
                         ::testing::Values(SwitchText{"lower", "true", true},
                                           SwitchText{"capital", "True", false},
                                           SwitchText{"upper", "TRUE", false},
                                           SwitchText{"number", "1", false}, SwitchText{"empty", "", false},
                                           SwitchText{"blank", " true", false},
                                           SwitchText{"false", "false", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Connection, WithoutRemoteConfigEveryAnswerIsYesEvenWhenConnected) {
    auto* c = Spawn<PellowConnection>("Connection");
    c->isUsingRemoteConfig = false;
    ServiceHolds({{"bannerRightDisplay", "false"},
                  {"bannerLeftDisplay", "0"},
                  {"customBannerDisplay", ""},
                  {"interstitialDisplay", "False"},
                  {"openAppDisplay", "no"}});
    GameSeconds(2.1);
    // Proves that the handlers already hold the remote texts, so the answers below come from the
    // flag and not from a missing configuration.
    ASSERT_EQ(c->BannerHandlerRight, "false") << "the configuration did arrive";
    EXPECT_EQ(Answers(*c), kAllOn);
    // The flag is consulted at each answer: turning it on takes effect at once, with no new update
    // and no frame in between.
    c->isUsingRemoteConfig = true;
    EXPECT_EQ(Answers(*c), (std::array<bool, 5>{false, false, false, false, false}));
}

TEST_F(Connection, RetriesEvery17GameSecondsAndStandsStillAtTimeScaleZero) {
    Spawn<PellowConnection>("Connection");
    Frames(1);  // the first run: the routine starts, the SDK is asked to start
    GameSeconds(10);
    EXPECT_EQ(TimesOf("A remote update").size(), 1u);

    engine().time().timeScale = 0.0f;
    // Sixty frames make a second of real time, so this is 7200 frames during which game time
    // doesn't move.
    Frames(60 * 120);  // two minutes of real time with the game standing still
    EXPECT_EQ(TimesOf("A remote update").size(), 1u);

    engine().time().timeScale = 1.0f;
    // Game time goes from about 10 to 50 s, which takes in the tries at 19 and 36 s but not the
    // one at 53 s.
    GameSeconds(40);
    // Game seconds 2, 19 and 36 after the first run; the 120 s standing still push the later ones back.
    const std::vector<double> tries = TimesOf("A remote update");
    ASSERT_EQ(tries.size(), 3u);
    // The SDK is asked to start in the first run, so this line's time serves as the origin for the
    // tries.
    const double start = TimesOf("A init").at(0);
    // The routine can only resume on a frame, so the tolerance is one and a half frames, 0.025 s.
    EXPECT_NEAR(tries[0] - start, 2.0, 1.5 / 60);
    EXPECT_NEAR(tries[1] - start, 19.0 + 120.0, 1.5 / 60);
    EXPECT_NEAR(tries[2] - start, 36.0 + 120.0, 1.5 / 60);
}

TEST_F(Connection, HalvedTimeScaleHalvesTheCadence) {
    Spawn<PellowConnection>("Connection");
    // Set before the first run, so the first wait is stretched too: 2 / 0.5 = 4 s, and then 17 /
    // 0.5 = 34 s more gives 38 s.
    engine().time().timeScale = 0.5f;
    Frames(1);
    Frames(60 * 40);
    const std::vector<double> tries = TimesOf("A remote update");
    ASSERT_EQ(tries.size(), 2u) << "at 4 and 38 s of real time";
    // Taking the difference between the tries cancels the start-up offset.
    EXPECT_NEAR(tries[1] - tries[0], 34.0, 1.5 / 60);
}

TEST_F(Connection, OfflineAtStartOnlineAfterAMinute) {
    host().SetReachable(false);
    auto* c = Spawn<PellowConnection>("Connection");
    // One minute covers the tries at 2, 19, 36 and 53 s, all made without the SDK.
    Frames(60 * 60);
    EXPECT_EQ(Count("A init"), 0) << "the SDK is not asked while there is no network";
    EXPECT_EQ(Count("A remote update"), 0) << "the tries find the SDK not up";
    EXPECT_FALSE(Sdk().IsInitialized());

    ServiceHolds({{"interstitialDisplay", "false"}});
    host().SetReachable(true);
    const size_t mark = Mark();
    Frames(1);
    EXPECT_EQ(Lines(mark), (std::vector<std::string>{"A init", "K analytics up"}))
        << "asked from the first frame with network access";
    EXPECT_TRUE(c->returnInterstitial()) << "up, but not yet connected";

    // Tries at about 2, 19, 36, 53 and 70 s: the one at 70 s is the first that finds the SDK up.
    Frames(60 * 9);
    // About 69 s have passed, just short of the try at 53 + 17 = 70 s; two more seconds take the
    // test past it.
    EXPECT_EQ(Count("A remote update"), 0);
    Frames(60 * 2);
    EXPECT_EQ(Count("A remote update"), 1);
    EXPECT_FALSE(c->returnInterstitial());
    EXPECT_EQ(Count("A init"), 1) << "not asked again once up";
}

TEST_F(Connection, LosingTheNetworkKeepsRetryingWithTheSwitchesOn) {
    auto* c = Spawn<PellowConnection>("Connection");
    // This frame has a network, so the SDK comes up before the connection is lost.
    Frames(1);
    host().SetReachable(false);
    // Lets the service answer, so that the missing answers below are due to the network alone.
    Command({"remote", "deliver"});
    GameSeconds(40);
    EXPECT_EQ(Count("A remote update"), 3) << "the SDK is up, so every try asks";
    EXPECT_EQ(Count("K remote answered {}"), 0) << "nothing answers without a network";
    EXPECT_EQ(Answers(*c), kAllOn);

    host().SetReachable(true);
    GameSeconds(17);
    // The next try, at 53 s, falls within these 17 s. Its answer is the only one: the three
    // earlier requests bring none of their own.
    EXPECT_EQ(Count("K remote answered {}"), 1);
}

TEST_F(Connection, ADuplicateRemovesItsOwnObjectAndTheFirstKeepsItsState) {
    auto* first = Spawn<PellowConnection>("Connection");
    // A value other than the default, so that a reset of the handlers by the copy would show.
    ServiceHolds({{"openAppDisplay", "false"}});
    GameSeconds(2.1);
    ASSERT_FALSE(first->returnOpenApp());

    // A later scene brings its own copy.
    engine().LoadSceneNow("Empty");
    GameObject* second = engine().CreateObject("Connection (copy)");
    second->AddComponent<PellowConnection>();
    Frames(1);
    EXPECT_EQ(engine().Find("Connection (copy)"), nullptr);
    ASSERT_NE(engine().Find("Connection"), nullptr) << "the first survives scene loads";
    EXPECT_EQ(PellowConnection::instance.get(), first);
    EXPECT_FALSE(first->returnOpenApp());
    EXPECT_EQ(first->OpenAppHandler, "false") << "the copy's first run did not reset the handlers";

    GameSeconds(40);
    // The first connection stopped trying once it was connected, so a second update could only
    // come from the copy, whose tries would fall within these 40 s.
    EXPECT_EQ(Count("A remote update"), 1) << "the copy started no retry routine of its own";
}

TEST_F(Connection, AnAnswerAfterTheConnectionIsGoneIsDropped) {
    auto* c = Spawn<PellowConnection>("Connection");
    Command({"remote", "deliver"});
    // The first run was at 1/60 s, so the update is asked in the frame after these 2 s; the object goes
    // at the end of that frame, before the answer runs between frames.
    GameSeconds(2.0);
    // Removal waits for the end of the frame, which still lets the routine send its update in that
    // same frame.
    Destroy(&c->gameObject());
    Frames(2);
    ASSERT_EQ(Count("A remote update"), 1);
    EXPECT_EQ(Count("K remote answered {}"), 1);
    // This key is the first one read when an answer is handled, so its absence shows that the
    // reading never began.
    EXPECT_EQ(Count("A remote get bannerRightDisplay true -> true"), 0);
    // The first character of a line is its kind, and E marks an error: the late answer must be
    // dropped silently.
    for (const std::string& line : Lines()) EXPECT_NE(line[0], 'E') << line;
}

}  // namespace
}  // namespace rh::test
