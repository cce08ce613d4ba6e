#pragma once
// Answers that a stand-in SDK sends back later: after a latency in real time, always on the main thread,
// at a frame the headless runner can count on, and never after the stand-in that booked them is gone.
#include <functional>
#include <memory>

#include "platform/engine/SdkHost.h"
#include "platform/engine/Worker.h"

namespace rh::sdk {

class AnswerScheduler {
public:
    // Headless frames run at this rate; latencies are turned into frames with it.
    static constexpr double kFramesPerSecond = 60.0;

    explicit AnswerScheduler(SdkHost& host);
    // Answers not yet handed over are dropped (handed over as no-ops, so a host never waits for them).
    ~AnswerScheduler();
    AnswerScheduler(const AnswerScheduler&) = delete;
    AnswerScheduler& operator=(const AnswerScheduler&) = delete;

    // Runs fn on the main thread `seconds` of real time from now, and never sooner than the next frame.
    // Headless the answer is booked for the frame that many simulated seconds away; in the window a timer
    // thread hands it over once the time has passed.
    void After(double seconds, std::function<void()> fn);
    // Runs fn on the main thread between frames, after everything posted before it.
    void Soon(std::function<void()> fn);
    // fn, made to do nothing once this scheduler is gone. Call the result on the main thread.
    std::function<void()> Guard(std::function<void()> fn) const;

    // The frames a latency takes headless: at least one.
    static int FramesFor(double seconds);

private:
    SdkHost& host_;
    std::shared_ptr<char> alive_;
    Worker timer_;  // in the window: hands each answer over once its time has passed
};

}  // namespace rh::sdk
