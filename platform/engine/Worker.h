#pragma once
// One background thread that runs jobs in order: posted jobs first, in posting order, then timed jobs as
// they fall due (the earliest first, ties in posting order). Stopping lets the job that runs finish and
// hands every job that never ran to its drop function instead, so a job that promised an answer (a
// booked delivery) can still give one. The stand-ins' timers, uploads, probes and event threads all run
// on it; nothing else in the game starts a thread.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace rh {

class Worker {
public:
    using Clock = std::chrono::steady_clock;
    using Job = std::function<void()>;

    Worker() = default;  // the thread starts with the first job
    ~Worker();           // Stop()
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Runs run on the thread after the jobs posted before it, ahead of any timed job. Once the worker has
    // stopped, or if it stops first, drop runs instead (on the thread that stops it, or here).
    void Post(Job run, Job drop = {});
    // Runs run on the thread once `due` has come.
    void At(Clock::time_point due, Job run, Job drop = {});
    void After(std::chrono::duration<double> wait, Job run, Job drop = {});
    // Runs fn on the thread and returns when it has; an exception fn throws comes out here. From the
    // thread itself fn runs at once.
    void RunAndWait(const std::function<void()>& fn);

    // Ends the thread: a job that runs finishes, the rest are dropped, later ones are dropped at once.
    // Must not be called from a job.
    void Stop();
    bool OnThread() const { return std::this_thread::get_id() == id_.load(); }
    bool stopped() const;

private:
    struct Entry {
        Clock::time_point due;
        long long seq;
        Job run, drop;
    };
    void Add(Clock::time_point due, Job run, Job drop);
    void Loop();

    // Posted jobs are due at the beginning of time, so they come before every timed job.
    static constexpr Clock::time_point kPosted_ = Clock::time_point::min();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry> jobs_;
    long long seq_ = 0;
    bool stopping_ = false;
    std::thread thread_;
    std::atomic<std::thread::id> id_{};
};

// Header-only: the analytics stand-in, its tests and the collector use it without the engine library.
inline Worker::~Worker() { Stop(); }

inline void Worker::Post(Job run, Job drop) { Add(kPosted_, std::move(run), std::move(drop)); }

inline void Worker::At(Clock::time_point due, Job run, Job drop) {
    Add(std::max(due, kPosted_ + Clock::duration(1)), std::move(run), std::move(drop));
}

inline void Worker::After(std::chrono::duration<double> wait, Job run, Job drop) {
    // Clamped to a year, so that no wait overflows the clock (and nan waits not at all).
    const double seconds = std::clamp(wait.count(), 0.0, 365.0 * 24 * 3600);
    At(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double>(std::isnan(seconds) ? 0.0 : seconds)),
       std::move(run), std::move(drop));
}

inline void Worker::Add(Clock::time_point due, Job run, Job drop) {
    {
        std::unique_lock lock(mutex_);
        if (!stopping_) {
            jobs_.push_back({due, seq_++, std::move(run), std::move(drop)});
            if (!thread_.joinable()) {
                thread_ = std::thread([this] { Loop(); });
                id_ = thread_.get_id();
            }
            lock.unlock();
            wake_.notify_all();
            return;
        }
    }
    if (drop) drop();
}

inline void Worker::RunAndWait(const std::function<void()>& fn) {
    if (OnThread()) {
        fn();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneWake;
    bool done = false;
    std::exception_ptr failure;
    const auto finish = [&](std::exception_ptr e) {
        std::lock_guard lock(doneMutex);
        failure = e;
        done = true;
        doneWake.notify_all();
    };
    const auto run = [&] {
        try {
            fn();
            finish(nullptr);
        } catch (...) {
            finish(std::current_exception());
        }
    };
    Post(run, run);  // a stopped worker runs it where it is dropped: the caller waits for it all the same
    std::unique_lock lock(doneMutex);
    doneWake.wait(lock, [&] { return done; });
    if (failure) std::rethrow_exception(failure);
}

inline bool Worker::stopped() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

inline void Worker::Stop() {
    std::vector<Entry> left;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(mutex_);
        left.swap(jobs_);
    }
    std::sort(left.begin(), left.end(),
              [](const Entry& a, const Entry& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (Entry& e : left)
        if (e.drop) e.drop();
}

inline void Worker::Loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (jobs_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto next = std::min_element(jobs_.begin(), jobs_.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (next->due != kPosted_ && Clock::now() < next->due) {
            // A copy: a job added meanwhile may move the list, and may be due sooner.
            const auto due = next->due;
            wake_.wait_until(lock, due);
            continue;
        }
        Entry job = std::move(*next);
        jobs_.erase(next);
        lock.unlock();
        try {
            job.run();
        } catch (...) {
            // A job reports its own failures; one that throws anyway must not end the process.
        }
        lock.lock();
    }
}

}  // namespace rh
