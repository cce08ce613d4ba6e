// The SDK against a collector on loopback: queueing while offline, retries, refusals, signatures,
// batches and the remote configuration.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "tests/sdk_analytics/FakeHost.h"
#include "tests/sdk_analytics/SdkTestSupport.h"
#include "tests/sdk_analytics/TestCollector.h"

namespace rh::sdk {
namespace {

using testing::FakeHost;
using testing::TempDir;
using testing::TestCollector;
using Fault = TestCollector::Fault;

// The member order matters: the SDK is built last, from the collector's address and the host, and
// destroyed first, while both are still there for its final upload.
class CollectorSdk : public ::testing::Test {
protected:
    TestCollector collector;
    TempDir dir;
    FakeHost host{dir.Path()};
    std::unique_ptr<AnalyticsSdk> sdk = Make();

    std::unique_ptr<AnalyticsSdk> Make(AnalyticsSettings settings) {
        return std::make_unique<AnalyticsSdk>(host, std::move(settings));
    }
    std::unique_ptr<AnalyticsSdk> Make() {
        return Make(testing::CollectorSettings(collector.Url(), collector.Key()));
    }

    // The game's start: ask while not up, one frame later the answer is in.
    void StartUp() {
        // Initialize only sends the request; its answer is taken in at the next frame, so the
        // check has to come after RunFrames.
        sdk->Initialize();
        host.RunFrames(1);
        ASSERT_TRUE(sdk->IsInitialized());
    }
    // The upper end is left out, so Record(0, 20) and Record(20, 40) number forty events without
    // overlap.
    void Record(int from, int to) {
        for (int i = from; i < to; ++i)
            sdk->CustomEvent("Level", {{"Number", std::to_string(i)}, {"Status", "Started"}});
    }
    bool AllDelivered(int count) {
        // Both conditions are needed. An empty queue could also mean dropped events, and a full
        // count can be reached before the SDK has heard that its batch was stored. The count may
        // exceed the target here; ExpectEachOnce finds any surplus.
        return host.PumpUntil([&] { return collector.EventCount() >= count && sdk->QueuedEvents() == 0; });
    }
    // Every number from 0 to count - 1 stored exactly once.
    void ExpectEachOnce(int count) {
        const auto stored = collector.CountByParameter("Level", "Number");
        EXPECT_EQ(stored.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const auto found = stored.find(std::to_string(i));
            EXPECT_TRUE(found != stored.end() && found->second == 1) << "event " << i;
        }
        // The total also catches events that the lookup by name and parameter would not show.
        EXPECT_EQ(collector.EventCount(), count);
    }
    void Settle() {
        // The condition never holds, so this pumps for the full 150 ms and gives an unwanted
        // upload or a second delivery time to show up.
        host.PumpUntil([] { return false; }, std::chrono::milliseconds(150));
    }
};

TEST_F(CollectorSdk, OfflineEventsAreQueuedAndDeliveredOnceWhenTheNetworkReturns) {
    StartUp();
    // Set after the start, so that only the uploads are held back and not the initialization.
    host.SetReachable(false);
    Record(0, 30);
    Settle();
    EXPECT_EQ(collector.EventCount(), 0);
    EXPECT_EQ(sdk->QueuedEvents(), 30);

    host.SetReachable(true);
    ASSERT_TRUE(AllDelivered(30));
    Settle();
    ExpectEachOnce(30);
    // Looks at the queue on disk, since an event left there would be sent again by the next run.
    EXPECT_TRUE(testing::QueuedBodies(dir.Path()).empty());
}

TEST_F(CollectorSdk, EventsFromBeforeTheStartGoOutOnceItIsUp) {
    host.SetReachable(false);
    Record(0, 10);
    Settle();
    host.SetReachable(true);
    StartUp();
    ASSERT_TRUE(AllDelivered(10));
    ExpectEachOnce(10);
}

TEST_F(CollectorSdk, RestartDeliversWhatTheLastRunLeftQueued) {
    // Offline, because an SDK that ends while the collector can be reached uploads its queue, and
    // nothing would be left for the second run.
    host.SetReachable(false);
    Record(0, 12);
    sdk.reset();
    host.SetReachable(true);
    sdk = Make();
    // Counted before Initialize, so the number can only come from the queue on disk.
    EXPECT_EQ(sdk->QueuedEvents(), 12);
    StartUp();
    ASSERT_TRUE(AllDelivered(12));
    ExpectEachOnce(12);
}

// The error part is text that the failing upload's error line must contain. The last member tells
// that the collector kept the batch before failing, so the resend has to be recognized as a
// duplicate.
struct FaultCase {
    const char* what;
    Fault fault;
    int times;
    const char* errorPart;
    bool storedBeforeFailing;
};
// GoogleTest finds this by its name and prints the case's label instead of the bytes of the
// struct.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.what; }

class CollectorFaults : public CollectorSdk, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CollectorFaults, NoEventLostOrCountedTwice) {
    const FaultCase& c = GetParam();
    StartUp();
    collector.FailNextBatches(c.fault, c.times, 1.3);  // past the 1 s timeout
    Record(0, 20);
    // Waits for the first failure, so the next twenty events are recorded while the first ones
    // still await another try.
    ASSERT_TRUE(host.PumpUntil([&] { return host.CountLines('E', c.errorPart) >= 1; }));
    Record(20, 40);  // more events while it fails
    ASSERT_TRUE(AllDelivered(40));
    Settle();
    ExpectEachOnce(40);
    EXPECT_GE(host.CountLines('E', "upload of "), c.times);
    if (c.storedBeforeFailing) {
        EXPECT_GT(collector.Duplicates(), 0) << "the resent batch met the stored one";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, CollectorFaults,
                         ::testing::Values(FaultCase{"status 500", Fault::Answer500, 3, "(HTTP 500)", false},
                                           FaultCase{"status 500 after storing", Fault::Answer500AfterStoring,
                                                     2, "(HTTP 500)", true},
                                           FaultCase{"hang after storing", Fault::HangAfterStoring, 2,
                                                     "(no answer: ", true}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "status 500" becomes "status_500". The cast is needed
                             // because isalnum is undefined for negative char values.
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST_F(CollectorSdk, CollectorDownThenBack) {
    StartUp();
    collector.Stop();
    Record(0, 15);
    // Two failed tries show that the SDK keeps trying by itself before the collector is back.
    ASSERT_TRUE(host.PumpUntil([&] { return host.CountLines('E', "(no answer: ") >= 2; }));
    collector.Start();
    ASSERT_TRUE(AllDelivered(15));
    ExpectEachOnce(15);
}

TEST_F(CollectorSdk, RetryWaitsGrowUpToTheCap) {
    auto settings = testing::CollectorSettings(collector.Url(), collector.Key());
    // The wait doubles from 0.01 to 0.02 and 0.04 s; the next would be 0.08 s and is held at the
    // cap. Five failures give five waits, and the sixth try delivers.
    settings.retryInitial = 0.01;
    settings.retryMax = 0.04;
    sdk = Make(settings);
    StartUp();
    collector.FailNextBatches(Fault::Answer500, 5);
    Record(0, 1);
    ASSERT_TRUE(AllDelivered(1));
    std::vector<std::string> waits;
    for (const auto& line : host.LinesOf('E')) {
        // Keeps only the end of the line, so the comparison doesn't depend on the batch size or
        // the reason given before it.
        if (line.find("upload of") != std::string::npos)
            waits.push_back(line.substr(line.find("next try in")));
    }
    EXPECT_EQ(waits,
              (std::vector<std::string>{"next try in 0.01 s", "next try in 0.02 s", "next try in 0.04 s",
                                        "next try in 0.04 s", "next try in 0.04 s"}));
}

TEST_F(CollectorSdk, RefusedBatchIsDroppedWithAnErrorLine) {
    collector.FailNextBatches(Fault::Answer400, 1);
    // Recorded before the start so that the three events leave as one batch, which the error
    // line's count relies on.
    Record(0, 3);
    StartUp();
    ASSERT_TRUE(host.PumpUntil([&] { return sdk->QueuedEvents() == 0; }));
    Settle();
    EXPECT_EQ(collector.EventCount(), 0);
    EXPECT_EQ(
        host.CountLines('E', "Analytics: the collector refused a batch of 3 events (HTTP 400), dropped it"),
        1);
    // Events recorded after the refusal still get through, so a dropped batch does not block the
    // queue.
    Record(3, 5);
    ASSERT_TRUE(AllDelivered(2));
}

// A queued event whose text was damaged on disk cannot go out as JSON: it is dropped with its batch and an
// error line, and the events beside it still arrive.
TEST_F(CollectorSdk, ADamagedQueuedEventIsDroppedAndTheRestOfItsBatchArrives) {
    // The SDK is not started yet, so all three events are still on disk when the second one is
    // damaged.
    Record(0, 3);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir.Path() / "analytics.sqlite").c_str(), &db), SQLITE_OK);
        // The smallest sequence number plus one is the second event, number 1. Its body becomes
        // the start of an object that never closes, which leaves numbers 0 and 2 to arrive.
        EXPECT_EQ(sqlite3_exec(
                      db, "UPDATE events SET body = '{\"id\":' WHERE seq = (SELECT MIN(seq) + 1 FROM events)",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    StartUp();
    ASSERT_TRUE(host.PumpUntil([&] { return sdk->QueuedEvents() == 0; }));
    Settle();
    EXPECT_EQ(collector.EventCount(), 2);
    const auto stored = collector.CountByParameter("Level", "Number");
    EXPECT_EQ(stored.count("0") + stored.count("2"), 2u);
    EXPECT_EQ(host.CountLines('E', "Analytics: 1 queued events are not JSON, dropped them"), 1);
}

// A batch is dropped only when the collector says the batch itself is bad; its own faults, a key or clock
// problem, a time-out or a request to slow down keep the batch for a later try.
TEST_F(CollectorSdk, KeepsBatchesOnServerAndKeyFaultsAndDropsOnlyBadOnes) {
    auto settings = testing::CollectorSettings(collector.Url(), collector.Key());
    settings.retryInitial = 0.01;
    settings.retryMax = 0.02;
    sdk = Make(settings);
    StartUp();
    // Runs on through all statuses, so no event repeats the number of an earlier round.
    int next = 0;
    for (const int status : {500, 502, 503, 401, 403, 404, 408, 429, 400, 413, 422}) {
        const bool drops = status == 400 || status == 413 || status == 422;
        // The collector's total grows from round to round, so each status is judged by the
        // difference.
        const std::int64_t before = collector.EventCount();
        // A status that keeps the batch fails it twice, and the third try stores its three events.
        // With 400, 413 or 422 the first answer already drops it.
        collector.AnswerNextBatches(status, 2);
        Record(next, next + 3);
        next += 3;
        ASSERT_TRUE(host.PumpUntil([&] { return sdk->QueuedEvents() == 0; })) << status;
        Settle();
        EXPECT_EQ(collector.EventCount() - before, drops ? 0 : 3) << status;
        const std::string dropped = "Analytics: the collector refused a batch of 3 events (HTTP " +
                                    std::to_string(status) + "), dropped it";
        // Also checked for the kept statuses, where a refusal line would mean that the batch had
        // been given up.
        EXPECT_EQ(host.CountLines('E', dropped), drops ? 1 : 0) << status;
    }
}

// A short session delivers before it ends: going to the background uploads at once, and quitting
// (the SDK's end) sends what is left, the last "Game_Quit" included, without waiting for the next start.
TEST_F(CollectorSdk, BackgroundAndQuitUploadWithoutWaitingForTheNextBatch) {
    auto settings = testing::CollectorSettings(collector.Url(), collector.Key());
    // An hour between batches, so whatever arrives during the test was sent by UploadNow or by the
    // SDK's end.
    settings.batchInterval = 3600;
    sdk = Make(settings);
    StartUp();
    Record(0, 12);
    EXPECT_TRUE(sdk->UploadNow());
    EXPECT_EQ(collector.EventCount(), 12) << "delivered when the call returns";
    EXPECT_EQ(sdk->QueuedEvents(), 0);

    sdk->CustomEvent("Game_Quit");
    // The destructor makes the last upload before it returns, so the collector can be checked
    // right after it without pumping.
    sdk.reset();
    EXPECT_EQ(collector.EventCount(), 13);
    EXPECT_TRUE(testing::QueuedBodies(dir.Path()).empty());
}

// The wait is bounded: a collector that does not answer keeps the game waiting no longer than flush_wait,
// and the events stay queued for later.
TEST_F(CollectorSdk, UploadNowWaitsNoLongerThanItsBound) {
    auto settings = testing::CollectorSettings(collector.Url(), collector.Key());
    settings.batchInterval = 3600;
    // Well below the request timeout, so that a call returning in time shows this bound at work
    // and not the timeout.
    settings.flushWait = 0.2;
    settings.timeout = 2.0;
    sdk = Make(settings);
    StartUp();
    // More failures than the test can use up, so no try succeeds while UploadNow waits.
    collector.FailNextBatches(Fault::Answer500, 1000);
    Record(0, 3);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(sdk->UploadNow());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(sdk->QueuedEvents(), 3);

    collector.DelayAnswers(0);
    // Replaces the remaining failures with one answer held back for 1.5 s. UploadNow must return
    // within 1.2 s, so it cannot have waited for the request under way.
    collector.FailNextBatches(Fault::HangAfterStoring, 1, 1.5);
    const auto again = std::chrono::steady_clock::now();
    EXPECT_FALSE(sdk->UploadNow());
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(1200));
}

TEST_F(CollectorSdk, BatchesHoldAtMost500Events) {
    // The whole queue exists before the first upload, so the split is exact: 1200 = 500 + 500 +
    // 200.
    Record(0, 1200);
    StartUp();
    ASSERT_TRUE(AllDelivered(1200));
    ExpectEachOnce(1200);
    EXPECT_EQ(collector.BatchSizes(), (std::vector<int>{500, 500, 200}));
}

TEST_F(CollectorSdk, WrongKeyIsRefusedAndNothingIsStoredOrLost) {
    const std::string wrongKey = "not-the-games-key";
    sdk = Make(testing::CollectorSettings(collector.Url(), wrongKey));
    Record(0, 5);
    sdk->Initialize();
    host.RunFrames(1);
    EXPECT_FALSE(sdk->IsInitialized());
    EXPECT_EQ(host.CountLines('E', "Analytics: initialization failed (HTTP 401), next try in"), 1);
    Settle();
    EXPECT_EQ(collector.EventCount(), 0);
    EXPECT_GE(collector.RefusedRequests(), 1);
    // A wrong key is the game's fault and not the events', so they stay queued for a run with the
    // right one.
    EXPECT_EQ(sdk->QueuedEvents(), 5);
    // No log line may show the key, not even the one that reports its refusal.
    for (const auto& line : host.Lines()) EXPECT_EQ(line.find(wrongKey), std::string::npos) << line;
}

TEST_F(CollectorSdk, FailedStartIsRetriedAfterAGrowingWait) {
    collector.Stop();
    // Waits of 0.02 s, 0.04 s, ... of the runner's clock (60 frames a second) between the tries.
    for (int frame = 0; frame < 12; ++frame) {
        // Asked again at each frame, as a game would; the upper limit on the init lines below
        // shows that calls during a wait start no new try.
        if (!sdk->IsInitialized()) sdk->Initialize();
        // The collector returns halfway, so the first tries must fail and a later one can succeed.
        if (frame == 5) collector.Start();
        host.RunFrames(1);
    }
    EXPECT_TRUE(sdk->IsInitialized());
    EXPECT_GE(host.CountLines('A', "init"), 2);
    EXPECT_LE(host.CountLines('A', "init"), 5) << "asks again only after the wait";
    for (const auto& line : host.Lines()) EXPECT_EQ(line.find(collector.Key()), std::string::npos) << line;
}

TEST_F(CollectorSdk, WithoutAKeyNothingIsSentAndEventsStayQueued) {
    sdk = Make(testing::CollectorSettings(collector.Url(), ""));
    // Reported when the SDK is built, before anyone asks it to start.
    EXPECT_EQ(host.CountLines('E', "Analytics: no secret key is set"), 1);
    Record(0, 2);
    sdk->Initialize();
    host.RunFrames(1);
    EXPECT_FALSE(sdk->IsInitialized());
    EXPECT_EQ(host.CountLines('E', "initialization failed (no secret key)"), 1);
    EXPECT_EQ(sdk->QueuedEvents(), 2);
}

TEST_F(CollectorSdk, AnswersRunAtTheFrameTheyWereBookedFor) {
    // Arrived early: still not before the next frame.
    sdk->Initialize();
    // Real time passes here but no frame runs, so an answer that has already arrived must still be
    // held back.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(sdk->IsInitialized());
    host.RunFrames(1);
    EXPECT_TRUE(sdk->IsInitialized());

    // Arriving late: the frame waits for it.
    collector.WriteConfig(R"({"openAppDisplay":"false"})");
    collector.DelayAnswers(0.3);  // under the 1 s timeout
    int called = 0;
    sdk->UpdateRemoteConfig([&] { ++called; });
    // The answer takes 0.3 s, yet the counter may advance by only one: the frame blocks until the
    // answer is in and no extra frames are run.
    const auto frame = host.Frame();
    host.RunFrames(1);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(host.Frame(), frame + 1);
    EXPECT_EQ(sdk->GetRemoteValue("openAppDisplay", "true"), "false");
}

TEST_F(CollectorSdk, RemoteConfigurationFollowsTheFileAsItIsEdited) {
    StartUp();
    collector.WriteConfig(R"({"interstitialDisplay":"false","bannerLeftDisplay":"true"})");
    int called = 0;
    sdk->UpdateRemoteConfig([&] { ++called; });
    host.RunFrames(1);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(sdk->GetRemoteValue("interstitialDisplay", "true"), "false");

    // The bare false reaches the SDK as the text "false", as the logged answer shows. The
    // collector does that conversion; a bare value in the answer itself is refused by the SDK.
    collector.WriteConfig(R"({"interstitialDisplay":"true","openAppDisplay":false})");
    sdk->UpdateRemoteConfig([&] { ++called; });
    host.RunFrames(1);
    EXPECT_EQ(called, 2);
    // The fallback "x" is no value the file holds, so a result of "true" cannot be the default.
    EXPECT_EQ(sdk->GetRemoteValue("interstitialDisplay", "x"), "true");
    EXPECT_EQ(sdk->GetRemoteValue("openAppDisplay", "x"), "false");
    EXPECT_EQ(sdk->GetRemoteValue("bannerLeftDisplay", "x"), "x") << "a key gone from the file is gone";
    EXPECT_EQ(
        host.CountLines('K', R"(remote answered {"interstitialDisplay":"true","openAppDisplay":"false"})"),
        1);
}

TEST_F(CollectorSdk, MalformedConfigurationKeepsThePreviousValues) {
    StartUp();
    collector.WriteConfig(R"({"interstitialDisplay":"false"})");
    sdk->UpdateRemoteConfig([] {});
    host.RunFrames(1);
    ASSERT_EQ(sdk->GetRemoteValue("interstitialDisplay", "true"), "false");

    // Each body is sent as the collector's answer without going through the configuration file.
    // The expected reasons are about the content, so the answers must carry a valid signature to
    // get that far.
    const std::pair<const char*, const char*> answers[] = {
        {"{not json", "not JSON"},
        {"[\"interstitialDisplay\",\"true\"]", "not a JSON object"},
        {R"({"interstitialDisplay":{"on":true}})", "the value of interstitialDisplay is not a text"},
        {R"({"interstitialDisplay":true})", "the value of interstitialDisplay is not a text"},
        {"", "not JSON"},
    };
    for (const auto& [body, reason] : answers) {
        collector.SetRawConfigAnswer(body);
        const std::string line = std::string("(malformed answer: ") + reason + "), the previous values stay";
        // Some bodies share their reason and so their error line, so each one is checked by the
        // increase and not by the total.
        const int linesBefore = host.CountLines('E', line);
        int called = 0;
        sdk->UpdateRemoteConfig([&] { ++called; });
        host.RunFrames(1);
        // The callback stands for new values, so it must not run when the answer is rejected.
        EXPECT_EQ(called, 0) << body;
        EXPECT_EQ(sdk->GetRemoteValue("interstitialDisplay", "true"), "false") << body;
        EXPECT_EQ(host.CountLines('E', line), linesBefore + 1) << body;
    }
    // The old SDK ends first; the new one is never started, so its value can only come from the
    // cache on disk.
    sdk.reset();
    sdk = Make();
    EXPECT_EQ(sdk->GetRemoteValue("interstitialDisplay", "true"), "false")
        << "the cache kept the good values";
}

// The ad switches come signed by the collector: an answer altered on the way, unsigned, signed with
// another key or replayed from another request leaves the cached values as they were.
TEST_F(CollectorSdk, RemoteConfigurationWithoutItsRightSignatureKeepsTheCachedValues) {
    StartUp();
    // The good value is "true" and every answer sent below says "false", so one accepted by
    // mistake would show at once.
    collector.WriteConfig(R"({"interstitialDisplay":"true"})");
    sdk->UpdateRemoteConfig([] {});
    host.RunFrames(1);
    ASSERT_EQ(sdk->GetRemoteValue("interstitialDisplay", "x"), "true");

    using Signing = TestCollector::Signing;
    const std::pair<Signing, const char*> cases[] = {
        {Signing::None, "(the answer is not signed)"},
        {Signing::OtherKey, "(the answer's signature is wrong)"},
        {Signing::OtherRequest, "(the answer's signature is wrong)"},
    };
    for (const auto& [signing, reason] : cases) {
        collector.SetRawConfigAnswer(R"({"interstitialDisplay":"false"})", signing);
        int called = 0;
        sdk->UpdateRemoteConfig([&] { ++called; });
        host.RunFrames(1);
        EXPECT_EQ(called, 0) << reason;
        EXPECT_EQ(sdk->GetRemoteValue("interstitialDisplay", "x"), "true") << reason;
        // At least one and not exactly one, because two cases give the same reason and the third
        // finds the second's line as well.
        EXPECT_GE(host.CountLines('E', std::string("Analytics: remote configuration not updated ") + reason +
                                           ", the previous values stay"),
                  1)
            << reason;
    }
    // The cache kept across runs holds the good values too.
    sdk.reset();
    sdk = Make();
    EXPECT_EQ(sdk->GetRemoteValue("interstitialDisplay", "x"), "true");
}

TEST_F(CollectorSdk, ConfigurationRequestWhileTheCollectorIsDownChangesNothing) {
    StartUp();
    // Stopped only after the start, so the configuration request is the one that fails.
    collector.Stop();
    int called = 0;
    sdk->UpdateRemoteConfig([&] { ++called; });
    host.RunFrames(1);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(host.CountLines('E', "Analytics: remote configuration not updated (no answer: "), 1);
}

}  // namespace
}  // namespace rh::sdk
