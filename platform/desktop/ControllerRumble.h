#pragma once
// The game's haptic pulses as rumble on a connected game controller. With no controller nothing happens
// (the transcript still records the pulse; that is the SDK stand-in's job, not this one's).
#include <vector>

namespace rh::desktop {

enum class HapticPulse { Success, Warning, Failure };

// One burst of a pattern: when it starts (seconds after the pulse), how hard each motor runs (0..1), and
// for how long.
struct RumbleStep {
    double at = 0;
    float low = 0, high = 0;
    int durationMs = 0;
};

// Success is a quick light double tap, warning two firm taps, failure three heavy ones.
const std::vector<RumbleStep>& RumblePattern(HapticPulse pulse);

class ControllerRumble {
public:
    // Starts a pattern on the first open game controller; false when there is none (or it cannot rumble).
    // A new pulse replaces one still playing.
    bool Pulse(HapticPulse pulse, double now);
    // Ends each burst and plays the pattern's later ones when their time comes; call once a frame with the
    // real clock. Every burst is stopped by this, not left to the driver, so two equal bursts in a row are
    // still felt as two.
    void Update(double now);
    bool Busy() const { return next_ < steps_.size() || on_; }

private:
    bool Start(const RumbleStep& step);
    std::vector<RumbleStep> steps_;
    std::size_t next_ = 0;
    double start_ = 0;
    bool on_ = false;
    double offAt_ = 0;  // seconds after start_
};

}  // namespace rh::desktop
