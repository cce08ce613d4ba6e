#include "platform/sdk/consent/AnswerScheduler.h"

#include <algorithm>
#include <cmath>

namespace rh::sdk {

AnswerScheduler::AnswerScheduler(SdkHost& host) : host_(host), alive_(std::make_shared<char>()) {}

AnswerScheduler::~AnswerScheduler() {
    alive_.reset();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (timer_.joinable()) timer_.join();
}

int AnswerScheduler::FramesFor(double seconds) {
    // A small tolerance so that 0.5 s is 30 frames, not 31 after rounding noise.
    const double frames = std::ceil(seconds * kFramesPerSecond - 1e-6);
    return std::max(1, static_cast<int>(std::min(frames, 1e9)));
}

std::function<void()> AnswerScheduler::Guard(std::function<void()> fn) const {
    return [alive = std::weak_ptr<char>(alive_), fn = std::move(fn)] {
        if (alive.lock()) fn();
    };
}

void AnswerScheduler::Soon(std::function<void()> fn) { host_.Post(Guard(std::move(fn))); }

void AnswerScheduler::After(double seconds, std::function<void()> fn) {
    auto delivery = host_.Expect(FramesFor(seconds));
    auto guarded = Guard(std::move(fn));
    if (host_.Headless() || seconds <= 0.0) {
        delivery->Deliver(std::move(guarded));
        return;
    }
    const auto due =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
    {
        std::lock_guard lock(mutex_);
        timed_.push_back({due, std::move(delivery), std::move(guarded)});
        if (!timer_.joinable()) timer_ = std::thread([this] { TimerLoop(); });
    }
    wake_.notify_all();
}

void AnswerScheduler::TimerLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (timed_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto earliest = std::min_element(timed_.begin(), timed_.end(),
                                         [](const Timed& a, const Timed& b) { return a.due < b.due; });
        if (std::chrono::steady_clock::now() < earliest->due) {
            // A copy: the wait reads its deadline again on waking, after After() may have moved the list.
            const auto due = earliest->due;
            wake_.wait_until(lock, due);
            continue;
        }
        Timed due = std::move(*earliest);
        timed_.erase(earliest);
        lock.unlock();
        due.delivery->Deliver(std::move(due.fn));
        lock.lock();
    }
    for (auto& t : timed_) t.delivery->Deliver([] {});
    timed_.clear();
}

}  // namespace rh::sdk
