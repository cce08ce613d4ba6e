// The one background-thread primitive: the order jobs run in, what stopping does to the jobs that never
// ran (their drop runs, so a promised answer is still given), and waiting for a job on the thread.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Worker.h"

namespace rh::test {
namespace {

using namespace std::chrono_literals;

// A worker held busy until Open(): jobs added meanwhile queue up behind the gate.
class Gated {
public:
    explicit Gated(Worker& worker) {
        worker.Post([this] { gate_.get_future().wait(); });
    }
    void Open() { gate_.set_value(); }

private:
    std::promise<void> gate_;
};

struct Log {
    std::mutex mutex;
    std::vector<std::string> heard;
    Worker::Job Note(std::string what) {
        return [this, what] {
            std::lock_guard lock(mutex);
            heard.push_back(what);
        };
    }
};

TEST(Worker, PostedJobsRunInOrderBeforeTimedOnesAndTimedOnesInDueOrder) {
    Log log;
    Worker worker;
    Gated gated(worker);
    const auto now = Worker::Clock::now();
    worker.At(now + 1ms, log.Note("timed later"));
    worker.Post(log.Note("posted first"));
    worker.At(now - 1s, log.Note("timed earlier"));
    worker.At(now - 1s, log.Note("timed earlier, added after"));
    worker.Post(log.Note("posted second"));
    gated.Open();
    // The last timed job is due a millisecond after the others: wait for it (ten seconds at most).
    for (int i = 0; i < 10000; ++i) {
        {
            std::lock_guard lock(log.mutex);
            if (log.heard.size() == 5) break;
        }
        std::this_thread::sleep_for(1ms);
    }
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.heard, (std::vector<std::string>{"posted first", "posted second", "timed earlier",
                                                   "timed earlier, added after", "timed later"}));
}

TEST(Worker, StoppingFinishesTheRunningJobAndDropsTheRestInOrder) {
    Log log;
    Worker worker;
    Gated gated(worker);
    worker.Post(log.Note("ran"), log.Note("posted, dropped"));
    worker.After(1h, log.Note("ran"), log.Note("timed, dropped"));
    auto stopping = std::async(std::launch::async, [&] { worker.Stop(); });
    while (!worker.stopped()) std::this_thread::yield();
    gated.Open();  // the job that runs finishes; the stop waits for it
    stopping.get();
    worker.Post(log.Note("ran"), log.Note("after the stop, dropped at once"));
    EXPECT_EQ(log.heard, (std::vector<std::string>{"posted, dropped", "timed, dropped",
                                                   "after the stop, dropped at once"}));
}

TEST(Worker, RunAndWaitRunsOnTheThreadAndBringsBackItsError) {
    Worker worker;
    bool onThread = false, nestedRanAtOnce = false;
    worker.RunAndWait([&] {
        onThread = worker.OnThread();
        worker.RunAndWait([&] { nestedRanAtOnce = true; });  // from the thread itself: no deadlock
    });
    EXPECT_TRUE(onThread);
    EXPECT_TRUE(nestedRanAtOnce);
    EXPECT_FALSE(worker.OnThread());
    EXPECT_THROW(worker.RunAndWait([] { throw std::runtime_error("failed on the thread"); }),
                 std::runtime_error);
    worker.Stop();
    bool ran = false;
    worker.RunAndWait([&] { ran = true; });  // a stopped worker still runs it, where the caller is
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace rh::test
