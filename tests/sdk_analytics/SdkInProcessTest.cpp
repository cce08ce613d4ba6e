// The SDK with the in-process service, as headless scripts use it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "tests/sdk_analytics/FakeHost.h"
#include "tests/sdk_analytics/SdkTestSupport.h"

namespace rh::sdk {
namespace {

using testing::FakeHost;
using testing::TempDir;

// Members are built in the order declared and destroyed in reverse. The host gets the folder's
// path and the SDK gets the host, so the SDK goes first at the end and never outlives what it
// refers to. The SDK sits behind a pointer so that a test can destroy it early and start a second
// one on the same folder.
class InProcessSdk : public ::testing::Test {
protected:
    TempDir dir;
    FakeHost host{dir.Path()};
    std::unique_ptr<AnalyticsSdk> sdk = std::make_unique<AnalyticsSdk>(host, testing::InProcessSettings());

    // A failed ASSERT only leaves this helper, not the test that called it, so the test's later
    // checks still run after a refused command.
    void Command(std::vector<std::string> args) {
        std::string error;
        ASSERT_TRUE(sdk->HandleCommand(args, error)) << error;
    }
};

// One row of the table below. The expected line has no kind letter, because LinesOf filters by
// kind and gives the bare text, while Lines gives it with the letter in front, as in "A init".
struct CallCase {
    const char* what;
    std::function<void(AnalyticsSdk&)> call;
    std::string line;
};

TEST_F(InProcessSdk, EachCallShowsAsOneTranscriptLine) {
    // A word that is empty or holds a blank is expected in quotes and other words bare, so the
    // empty stage ends as "" and "Level Selection" stays one field. A parameter map is expected as
    // compact JSON after the name.
    const CallCase cases[] = {
        {"custom", [](AnalyticsSdk& s) { s.CustomEvent("Play_Pressed"); }, "custom Play_Pressed"},
        {"custom with map",
         [](AnalyticsSdk& s) {
             s.CustomEvent("Level", {{"Number", "4"}, {"Status", "Started"}});
         },
         R"(custom Level {"Number":"4","Status":"Started"})"},
        {"restart map order",
         [](AnalyticsSdk& s) {
             s.CustomEvent("Scene", {{"Character", "5"}, {"Number", "5"}, {"Status", "Restarted"}});
         },
         R"(custom Scene {"Character":"5","Number":"5","Status":"Restarted"})"},
        {"progression",
         [](AnalyticsSdk& s) { s.ProgressionEvent(ProgressionStatus::Completed, "Level", "3"); },
         "progression completed Level 3"},
        {"progression with mode",
         [](AnalyticsSdk& s) { s.ProgressionEvent(ProgressionStatus::Started, "Scene", "Hard_2"); },
         "progression started Scene Hard_2"},
        {"progression failed, empty stage",
         [](AnalyticsSdk& s) { s.ProgressionEvent(ProgressionStatus::Failed, "Level", ""); },
         R"(progression failed Level "")"},
        {"ad interstitial", [](AnalyticsSdk& s) { s.AdEvent(AdType::Interstitial, "Pause", "0", "Orvel"); },
         "ad interstitial Pause 0 Orvel"},
        {"ad reward, location with blank",
         [](AnalyticsSdk& s) { s.AdEvent(AdType::Reward, "Level Selection", "0", "Admob"); },
         R"(ad reward "Level Selection" 0 Admob)"},
        {"remote update", [](AnalyticsSdk& s) { s.UpdateRemoteConfig([] {}); }, "remote update"},
        {"remote get", [](AnalyticsSdk& s) { s.GetRemoteValue("openAppDisplay", "true"); },
         "remote get openAppDisplay true -> true"},
    };
    // The rows share one SDK and host, so the transcript grows from row to row. Each row is
    // therefore judged by the growth, exactly one line, and by the last line. The size check has
    // to stop the test, since back() needs a line to be there.
    for (const CallCase& c : cases) {
        const std::size_t before = host.LinesOf('A').size();
        c.call(*sdk);
        const auto lines = host.LinesOf('A');
        ASSERT_EQ(lines.size(), before + 1) << c.what;
        EXPECT_EQ(lines.back(), c.line) << c.what;
    }
}

// Three calls to Initialize may leave only one pair of lines. Comparing the whole transcript, not
// just counting one kind, also catches any extra line from the repeated calls.
TEST_F(InProcessSdk, UpAtOnceWhenReachableAndQuietWhenAskedAgain) {
    EXPECT_FALSE(sdk->IsInitialized());
    sdk->Initialize();
    EXPECT_TRUE(sdk->IsInitialized());
    sdk->Initialize();
    sdk->Initialize();
    EXPECT_EQ(host.Lines(), (std::vector<std::string>{"A init", "K analytics up"}));
}

// An attempt without a network must not use up the start: the same object comes up on a later
// call.
TEST_F(InProcessSdk, NotUpWhileUnreachable) {
    host.SetReachable(false);
    sdk->Initialize();
    EXPECT_FALSE(sdk->IsInitialized());
    host.SetReachable(true);
    sdk->Initialize();
    EXPECT_TRUE(sdk->IsInitialized());
}

TEST_F(InProcessSdk, EveryEventIsCommittedBeforeTheCallReturns) {
    // The wall clock is read on both sides of the calls, so each stored time must fall between the
    // two. It has to be the system clock, because the stored times are compared as milliseconds
    // since the epoch.
    const auto before = std::chrono::system_clock::now();
    sdk->CustomEvent("Level", {{"Number", "4"}, {"Status", "Started"}});
    sdk->ProgressionEvent(ProgressionStatus::Started, "Level", "4");
    sdk->AdEvent(AdType::Interstitial, "Level Complete", "0", "Admob");
    sdk->CustomEvent("Game_Quit");
    const auto after = std::chrono::system_clock::now();
    // Both bounds are cut down to whole milliseconds. An event stored in the same millisecond as
    // the first reading still passes, which a finer lower bound would reject.
    const auto ms = [](auto t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    };

    // Read through a connection of its own, as a process started after a kill would.
    const auto bodies = testing::QueuedBodies(dir.Path());
    // Stops here on a wrong count, because the checks below index events 0 to 3 directly.
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(sdk->QueuedEvents(), 4);
    // Equal ids collapse in a set, so four entries for four events prove that the ids differ.
    std::set<std::string> ids;
    // The ordered JSON type keeps members as they stand in the stored text, so the dump of the
    // parameters below compares their order as well as their values.
    std::vector<nlohmann::ordered_json> events;
    for (const auto& body : bodies) {
        events.push_back(nlohmann::ordered_json::parse(body));
        ids.insert(events.back()["id"].get<std::string>());
        EXPECT_GE(events.back()["ts"].get<std::int64_t>(), ms(before));
        EXPECT_LE(events.back()["ts"].get<std::int64_t>(), ms(after));
    }
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(events[0]["type"], "custom");
    EXPECT_EQ(events[0]["params"].dump(), R"({"Number":"4","Status":"Started"})");
    EXPECT_EQ(events[1]["status"], "started");
    EXPECT_EQ(events[1]["stage"], "4");
    EXPECT_EQ(events[2]["ad_type"], "interstitial");
    EXPECT_EQ(events[2]["location"], "Level Complete");
    EXPECT_EQ(events[2]["provider"], "Admob");
    EXPECT_EQ(events[3]["name"], "Game_Quit");
    // An event sent without a map has no params member at all, rather than an empty object.
    EXPECT_FALSE(events[3].contains("params"));
}

// The transcript is what a kill leaves behind: when an event's line is written, the event is already in
// the queue on disk, for each of the four kinds of call.
TEST(TranscriptOrder, EachEventLineFollowsItsCommit) {
    // Looks into the queue at the very moment a line is handed over, before passing it to the base
    // class. If a line came before its commit, the counts would read 0, 1, 2, 3 instead of 1, 2,
    // 3, 4.
    class WatchingHost : public FakeHost {
    public:
        using FakeHost::FakeHost;
        void Transcript(char kind, std::string_view text) override {
            // Only call lines are counted. A line of another kind would add an entry that belongs
            // to no event and shift the list.
            if (kind == 'A') queuedAtLine.push_back(testing::QueuedBodies(DataDir()).size());
            FakeHost::Transcript(kind, text);
        }
        std::vector<std::size_t> queuedAtLine;
    };
    TempDir dir;
    WatchingHost host(dir.Path());
    AnalyticsSdk sdk(host, testing::InProcessSettings());
    sdk.CustomEvent("Play_Pressed");
    sdk.CustomEvent("Level", {{"Number", "1"}, {"Status", "Started"}});
    sdk.ProgressionEvent(ProgressionStatus::Started, "Level", "1");
    sdk.AdEvent(AdType::Reward, "Pause", "0", "Orvel");
    EXPECT_EQ(host.queuedAtLine, (std::vector<std::size_t>{1, 2, 3, 4}));
}

// A value set by command stays unseen until delivery is switched on, an update is requested and a
// frame has run. Both requests bump the same counter, so a final count of 1 also shows that the
// first, unanswered request was not answered late.
TEST_F(InProcessSdk, RemoteUpdateGetsNoAnswerUntilDeliver) {
    sdk->Initialize();
    Command({"remote", "interstitialDisplay", "false"});
    int called = 0;
    sdk->UpdateRemoteConfig([&] { ++called; });
    // Several frames pass, so that an answer merely delayed by a frame or two would show up as
    // well.
    host.RunFrames(3);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(sdk->GetRemoteValue("interstitialDisplay", "true"), "true");

    Command({"remote", "deliver"});
    sdk->UpdateRemoteConfig([&] { ++called; });
    EXPECT_EQ(called, 0) << "the callback runs between frames, not inside the call";
    host.RunFrames(1);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(sdk->GetRemoteValue("interstitialDisplay", "true"), "false");
    EXPECT_EQ(host.CountLines('K', R"(remote answered {"interstitialDisplay":"false"})"), 1);
}

// Stored values come back as the text they were set to, so "True" keeps its capital. The key that
// was set and then unset must not return its old "gone" but the default given by the caller.
TEST_F(InProcessSdk, FiveKeysWithOneMissingGiveTheDefault) {
    Command({"remote", "bannerRightDisplay", "true"});
    Command({"remote", "bannerLeftDisplay", "false"});
    Command({"remote", "customBannerDisplay", "True"});
    Command({"remote", "openAppDisplay", "true"});
    Command({"remote", "interstitialDisplay", "gone"});
    Command({"remote", "unset", "interstitialDisplay"});
    Command({"remote", "deliver"});
    sdk->Initialize();
    sdk->UpdateRemoteConfig([] {});
    host.RunFrames(1);
    std::vector<std::string> values;
    // The key read last decides which line the check on the transcript's end expects. Moving
    // openAppDisplay from the end of this list would break that check.
    for (const char* key : {"bannerRightDisplay", "bannerLeftDisplay", "customBannerDisplay",
                            "interstitialDisplay", "openAppDisplay"}) {
        values.push_back(sdk->GetRemoteValue(key, "true"));
    }
    EXPECT_EQ(values, (std::vector<std::string>{"true", "false", "True", "true", "true"}));
    // The line shows the key, the default and then the value returned.
    EXPECT_EQ(host.LinesOf('A').back(), "remote get openAppDisplay true -> true");
}

TEST_F(InProcessSdk, EmptyValueAndClear) {
    // The argument is two quote characters, which the command takes as an empty value. An empty
    // value counts as set, so the read gives "" and not the default "true".
    Command({"remote", "bannerLeftDisplay", "\"\""});
    Command({"remote", "deliver"});
    sdk->UpdateRemoteConfig([] {});
    host.RunFrames(1);
    EXPECT_EQ(sdk->GetRemoteValue("bannerLeftDisplay", "true"), "");
    // After clearing, another update and a frame bring in a configuration without the key, and the
    // default shows again. Initialize is never called in this test, so updates are answered
    // without it.
    Command({"remote", "clear"});
    sdk->UpdateRemoteConfig([] {});
    host.RunFrames(1);
    EXPECT_EQ(sdk->GetRemoteValue("bannerLeftDisplay", "true"), "true");
}

// The later command wins: holding after delivering leaves the request without an answer.
TEST_F(InProcessSdk, HoldStopsAnsweringAgain) {
    Command({"remote", "deliver"});
    Command({"remote", "hold"});
    int called = 0;
    sdk->UpdateRemoteConfig([&] { ++called; });
    host.RunFrames(2);
    EXPECT_EQ(called, 0);
}

// The failed request is logged once, not once per frame, and its callback is not run as if an
// answer had come.
TEST_F(InProcessSdk, NoAnswerWhileOfflineEvenWhenDelivering) {
    Command({"remote", "deliver"});
    host.SetReachable(false);
    int called = 0;
    sdk->UpdateRemoteConfig([&] { ++called; });
    host.RunFrames(2);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(host.CountLines('E', "remote configuration not updated (no network)"), 1);
}

TEST_F(InProcessSdk, CachedConfigurationIsReadAfterARestart) {
    Command({"remote", "openAppDisplay", "false"});
    Command({"remote", "deliver"});
    sdk->UpdateRemoteConfig([] {});
    host.RunFrames(1);
    // The first SDK is gone before the second opens the same folder. The second neither
    // initializes nor updates, so "false" can only come from what the first left behind.
    sdk.reset();
    AnalyticsSdk again(host, testing::InProcessSettings());
    EXPECT_EQ(again.GetRemoteValue("openAppDisplay", "true"), "false");
}

// The callback runs inside RunFrames, so an exception that got through would end the host's frame.
// It must end up as one error line carrying the exception's text.
TEST_F(InProcessSdk, ThrowingCallbackIsLoggedAndGoesNoFurther) {
    Command({"remote", "deliver"});
    sdk->UpdateRemoteConfig([] { throw std::runtime_error("boom"); });
    EXPECT_NO_THROW(host.RunFrames(1));
    EXPECT_EQ(host.CountLines('E', "callback failed: boom"), 1);
}

TEST_F(InProcessSdk, CommandsThatAreNotUnderstood) {
    // Covers no words at all, an unknown first word, missing words, one word too many, and a
    // single word that is no known action and has no value after it.
    const std::vector<std::vector<std::string>> bad = {{},
                                                       {"ads", "fill"},
                                                       {"remote"},
                                                       {"remote", "unset"},
                                                       {"remote", "a", "b", "c"},
                                                       {"remote", "launch"}};
    for (const auto& args : bad) {
        // A fresh string for each row, so that a message left by an earlier row cannot satisfy the
        // check that this one gave a reason.
        std::string error;
        EXPECT_FALSE(sdk->HandleCommand(args, error)) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
}

// With a collector address set, the remote commands are refused, and the message must name the
// collector as the reason. No collector is started for this.
TEST(InProcessSdkWithCollector, RemoteCommandsAreRefused) {
    TempDir dir;
    FakeHost host(dir.Path());
    AnalyticsSdk sdk(host, testing::CollectorSettings("http://127.0.0.1:9", "key"));
    std::string error;
    EXPECT_FALSE(sdk.HandleCommand({"remote", "deliver"}, error));
    EXPECT_NE(error.find("collector"), std::string::npos);
}

// Eight events against a cap of 5 push out numbers 0, 1 and 2 and leave 3 to 7. No frame runs in
// between, so the three drops are reported together in one line. Initialize is not called, because
// a running service would take the queue during the frame and leave nothing to compare.
TEST(InProcessSdkQueue, CapDropsTheOldestAndSaysHowManyOncePerFrame) {
    TempDir dir;
    FakeHost host(dir.Path());
    auto settings = testing::InProcessSettings();
    settings.queueCap = 5;
    AnalyticsSdk sdk(host, settings);
    for (int i = 0; i < 8; ++i) sdk.CustomEvent("Level", {{"Number", std::to_string(i)}});
    EXPECT_EQ(sdk.QueuedEvents(), 5);
    host.RunFrames(1);
    EXPECT_EQ(
        host.LinesOf('E'),
        (std::vector<std::string>{"Analytics: the event queue is full (5 events), dropped the 3 oldest"}));

    std::vector<std::string> numbers;
    for (const auto& body : testing::QueuedBodies(dir.Path())) {
        numbers.push_back(nlohmann::json::parse(body)["params"]["Number"]);
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"3", "4", "5", "6", "7"}));
}

// Follows the queue through each state: not started, started, offline, online again. An event
// leaves only in a frame run while the SDK is up and the host reachable, so the count right after
// a call still includes it.
TEST_F(InProcessSdk, ServiceTakesTheQueueBetweenFramesOnlyWhileUpAndReachable) {
    sdk->CustomEvent("before start");
    host.RunFrames(1);
    EXPECT_EQ(sdk->QueuedEvents(), 1) << "not up yet";
    sdk->Initialize();
    host.RunFrames(1);
    EXPECT_EQ(sdk->QueuedEvents(), 0) << "what was left goes once up";

    host.SetReachable(false);
    sdk->CustomEvent("offline");
    host.RunFrames(2);
    EXPECT_EQ(sdk->QueuedEvents(), 1);
    host.SetReachable(true);
    host.RunFrames(1);
    EXPECT_EQ(sdk->QueuedEvents(), 0) << "taken when the network is back, with no new call";
    sdk->CustomEvent("online");
    EXPECT_EQ(sdk->QueuedEvents(), 1) << "committed first, taken between frames";
    host.RunFrames(1);
    EXPECT_EQ(sdk->QueuedEvents(), 0);
    // Checks the file itself, so the count of 0 is not just a number kept in memory.
    EXPECT_TRUE(testing::QueuedBodies(dir.Path()).empty());
}

TEST(InProcessSdkQueue, QueueCountSurvivesARestart) {
    TempDir dir;
    FakeHost host(dir.Path());
    {
        // The inner scope destroys the first SDK before the second opens the folder. Neither is
        // initialized, so no service takes the two events.
        AnalyticsSdk sdk(host, testing::InProcessSettings());
        sdk.CustomEvent("a");
        sdk.CustomEvent("b");
    }
    AnalyticsSdk again(host, testing::InProcessSettings());
    EXPECT_EQ(again.QueuedEvents(), 2);
}

// The same script on a fresh install gives the same transcript, line for line.
TEST(InProcessSdkDeterminism, SameScriptSameTranscript) {
    // Each run gets its own folder, host and SDK, so nothing carries over. The comparison holds
    // only while transcript lines carry no clock time or random id.
    const auto run = [] {
        TempDir dir;
        FakeHost host(dir.Path());
        AnalyticsSdk sdk(host, testing::InProcessSettings());
        std::string error;
        host.SetReachable(false);
        for (int frame = 0; frame < 240; ++frame) {
            if (frame == 30) host.SetReachable(true);
            // Asked in each frame, as a game loop would. The host becomes reachable at frame 30
            // and the SDK starts in that same frame, after which the first condition stops further
            // calls.
            if (!sdk.IsInitialized() && host.InternetReachable()) sdk.Initialize();
            if (frame == 40) sdk.HandleCommand({"remote", "interstitialDisplay", "false"}, error);
            // The request at frame 50 comes before delivery is switched on at frame 100 and gets
            // no answer. The one at 150 does, and its callback reads "false", which is why the
            // read line is expected exactly once.
            if (frame == 50 || frame == 150) {
                sdk.UpdateRemoteConfig([&] { sdk.GetRemoteValue("interstitialDisplay", "true"); });
            }
            if (frame == 100) sdk.HandleCommand({"remote", "deliver"}, error);
            // Gives 12 events, at frames 0, 20 and so on to 220. Those at 0 and 20 are recorded
            // while still offline.
            if (frame % 20 == 0)
                sdk.CustomEvent("Level", {{"Number", std::to_string(frame)}, {"Status", "Started"}});
            host.RunFrames(1);
        }
        return host.Lines();
    };
    const auto first = run();
    EXPECT_EQ(first, run());
    EXPECT_EQ(std::count(first.begin(), first.end(), "K analytics up"), 1);
    EXPECT_EQ(std::count(first.begin(), first.end(), "A remote get interstitialDisplay true -> false"), 1);
}

}  // namespace
}  // namespace rh::sdk
