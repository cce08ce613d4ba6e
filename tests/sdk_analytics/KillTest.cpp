// A game process killed in the middle of a run loses no event whose call had returned: the next start
// delivers the rest, and the collector counts each event once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "tests/sdk_analytics/FakeHost.h"
#include "tests/sdk_analytics/SdkTestSupport.h"
#include "tests/sdk_analytics/TestCollector.h"

namespace rh::sdk {
namespace {

using testing::FakeHost;
using testing::TempDir;
using testing::TestCollector;

// Starts the helper with its output on a pipe; returns its pid and the reading end.
pid_t StartKillee(const std::string& dataDir, const std::string& url, const std::string& key, FILE*& output) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(KILLEE_PATH, KILLEE_PATH, dataDir.c_str(), url.c_str(), key.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    output = fdopen(pipeEnds[0], "r");
    return pid;
}

TEST(KilledGame, EventsWhoseCallReturnedArriveAfterTheRestart) {
    TestCollector collector;
    TempDir dir;
    // A slow collector keeps batches in flight, so the kill is likely to land in the middle of one.
    collector.FailNextBatches(TestCollector::Fault::HangAfterStoring, 1000, 0.05);

    FILE* output = nullptr;
    const pid_t pid = StartKillee(dir.Path().string(), collector.Url(), collector.Key(), output);
    ASSERT_GT(pid, 0);
    ASSERT_NE(output, nullptr);
    int lastReturned = -1;
    char line[32];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Kill once a good share has been uploaded while many more are still queued.
    while (std::chrono::steady_clock::now() < end && std::fgets(line, sizeof line, output)) {
        lastReturned = std::atoi(line);
        if (lastReturned >= 3000 && collector.EventCount() >= 200) break;
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    std::fclose(output);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended by itself before it was killed";
    ASSERT_GE(lastReturned, 3000);
    const auto beforeRestart = collector.EventCount();
    EXPECT_LT(beforeRestart, lastReturned + 1) << "some events should still be queued at the kill";

    collector.FailNextBatches(TestCollector::Fault::HangAfterStoring, 0);
    FakeHost host(dir.Path());
    AnalyticsSdk sdk(host, testing::CollectorSettings(collector.Url(), collector.Key()));
    sdk.Initialize();
    host.RunFrames(1);
    ASSERT_TRUE(sdk.IsInitialized());
    ASSERT_TRUE(host.PumpUntil([&] { return sdk.QueuedEvents() == 0; }, std::chrono::seconds(30)));

    // What the helper recorded is the numbers 0 to some N without a gap (at least up to the last one it
    // printed; a few more may have been recorded but not read), each stored once.
    const auto stored = collector.CountByParameter("Level", "Number");
    ASSERT_GE(stored.size(), static_cast<std::size_t>(lastReturned + 1));
    for (int i = 0; i < static_cast<int>(stored.size()); ++i) {
        const auto found = stored.find(std::to_string(i));
        ASSERT_TRUE(found != stored.end()) << "event " << i << " was lost";
        ASSERT_EQ(found->second, 1) << "event " << i << " was stored twice";
    }
    EXPECT_EQ(collector.EventCount(), static_cast<std::int64_t>(stored.size()));
}

}  // namespace
}  // namespace rh::sdk
