/*
 * Books each delayed callback with the host as a frame count, then delivers it at once or through
 * the timer, wrapped by Guard so that an expired weak pointer to alive_ turns it into nothing.
 */
#include "platform/sdk/consent/AnswerScheduler.h"

#include <algorithm>
#include <cmath>

namespace rh::sdk {

AnswerScheduler::AnswerScheduler(SdkHost& host) : host_(host), alive_(std::make_shared<char>()) {}

AnswerScheduler::~AnswerScheduler() {
    // Reset before Stop, so callbacks already handed over find their weak pointer expired.
    alive_.reset();
    timer_.Stop();  // each answer still waiting is handed over as a no-op
}

int AnswerScheduler::FramesFor(double seconds) {
    // A small tolerance so that 0.5 s is 30 frames, not 31 after rounding noise.
    const double frames = std::ceil(seconds * kFramesPerSecond - 1e-6);
    // The 1e9 cap keeps the cast within int; 0.51 s gives ceil(30.6) = 31 frames, zero or negative
    // seconds give 1.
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
    timer_.After(
        std::chrono::duration<double>(seconds),
        [delivery, guarded = std::move(guarded)] { delivery->Deliver(guarded); },
        [delivery] { delivery->Deliver([] {}); });
}

}  // namespace rh::sdk
