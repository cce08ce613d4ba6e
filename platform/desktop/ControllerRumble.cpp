#include "platform/desktop/ControllerRumble.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace rh::desktop {
namespace {

// The window opens every controller as it connects; this finds the first of them.
SDL_GameController* FirstController() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i) == SDL_FALSE) continue;
        SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        if (c != nullptr) return c;
    }
    return nullptr;
}

bool Rumble(const RumbleStep& step) {
    SDL_GameController* c = FirstController();
    if (c == nullptr) return false;
    auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
    // The driver's own limit is a safety net a little past the burst; Update stops it on time.
    return SDL_GameControllerRumble(c, motor(step.low), motor(step.high),
                                    static_cast<Uint32>(step.durationMs + 100)) == 0;
}

}  // namespace

const std::vector<RumbleStep>& RumblePattern(HapticPulse pulse) {
    static const std::vector<RumbleStep> success{{0.0, 0.25f, 0.8f, 60}, {0.12, 0.35f, 1.0f, 80}};
    static const std::vector<RumbleStep> warning{{0.0, 0.7f, 0.4f, 100}, {0.2, 0.7f, 0.4f, 100}};
    static const std::vector<RumbleStep> failure{
        {0.0, 1.0f, 0.5f, 140}, {0.22, 1.0f, 0.5f, 140}, {0.44, 1.0f, 0.5f, 220}};
    switch (pulse) {
        case HapticPulse::Success:
            return success;
        case HapticPulse::Warning:
            return warning;
        case HapticPulse::Failure:
            break;
    }
    return failure;
}

bool ControllerRumble::Start(const RumbleStep& step) {
    on_ = Rumble(step);
    // A little longer than the burst itself: the stop is what ends it.
    if (on_) offAt_ = step.at + step.durationMs / 1000.0;
    return on_;
}

bool ControllerRumble::Pulse(HapticPulse pulse, double now) {
    steps_ = RumblePattern(pulse);
    start_ = now;
    next_ = 1;
    if (!Start(steps_.front())) {
        steps_.clear();
        next_ = 0;
        return false;
    }
    return true;
}

void ControllerRumble::Update(double now) {
    const double t = now - start_;
    if (on_ && t >= offAt_) {
        Rumble({});
        on_ = false;
    }
    while (next_ < steps_.size() && t >= steps_[next_].at) Start(steps_[next_++]);
}

}  // namespace rh::desktop
