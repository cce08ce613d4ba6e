#pragma once
// The small effects that tell the player what just happened, read off the frames as they go by: dust at
// the rider's feet while running and a ring of it on landing, a burst where a checkpoint was passed, a
// sparkle where a pickup was taken, sparks behind a trolley in its jump, a poof where the rider comes back
// after a fall. They change nothing in the game. CPU only, tested without GL.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/RenderFrame.h"

namespace rh::desktop {

class EffectDirector {
public:
    // Adds this moment's particles to frame.particles; now in seconds on any steady clock.
    void Update(RenderFrame& frame, double now);
    std::size_t Live() const { return particles_.size(); }

private:
    struct Particle {
        glm::vec3 pos, vel;
        float age, life, size, gravity;
        glm::vec4 color;
    };
    struct Look {
        glm::vec4 color;
        float speed, life, size, gravity, up;  // up: how much of the burst goes upward rather than out
    };
    void Burst(glm::vec3 at, int count, const Look& look, float spread = 0.3f);
    float Random();

    std::vector<Particle> particles_;
    std::uint32_t seed_ = 0x2545f491u;
    std::string scene_;
    double last_ = -1.0;
    std::vector<glm::vec3> rings_, spheres_;  // last frame's checkpoint markers and pickups
    bool hadRider_ = false;
    glm::vec3 riderAt_{0.0f};
    RiderState riderState_ = RiderState::Idle;
    float riderPhase_ = 0.0f;
    double sparksDue_ = 0.0;
};

}  // namespace rh::desktop
