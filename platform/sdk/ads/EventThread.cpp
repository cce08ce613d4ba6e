/*
 * Runs one job at a time on a thread started by the first call, while the caller blocks; one mutex
 * and one condition variable serve both directions.
 */
#include "platform/sdk/ads/EventThread.h"

#include <utility>

namespace rh::sdk {

EventThread::~EventThread() {
    {
        // Set under the mutex, so Loop can't miss the wake-up between testing stopping_ and going
        // to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void EventThread::RunAndWait(const std::function<void()>& fn) {
    // A nested call would otherwise wait for the very thread it runs on.
    if (thread_.joinable() && std::this_thread::get_id() == thread_.get_id()) {
        fn();
        return;
    }
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    job_ = &fn;
    done_ = false;
    failure_ = nullptr;
    wake_.notify_all();
    wake_.wait(lock, [this] { return done_; });
    job_ = nullptr;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void EventThread::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Testing done_ stops a finished job from running again before the caller clears job_.
        wake_.wait(lock, [this] { return stopping_ || (job_ && !done_); });
        if (stopping_) return;
        const auto* job = job_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*job)();
        } catch (...) {
            // An exception leaving the thread's function would end the process, so it is carried
            // to the caller.
            failure = std::current_exception();
        }
        lock.lock();
        failure_ = failure;
        done_ = true;
        wake_.notify_all();
    }
}

}  // namespace rh::sdk
