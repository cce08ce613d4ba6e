#pragma once
// Chooses the rider's animation state from what its object does: the animator's jump state for leaving
// the ground, the speed it moves at, riding a trolley, a win. The renderer poses the figure from the
// sample; nothing of the game's rules reads it.
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/engine/RenderFrame.h"

namespace rh {

// What one frame tells the state machine.
struct RiderSignals {
    bool airborne = false;
    bool riding = false;
    bool celebrating = false;
    glm::vec3 velocity{0.0f};
};

class RiderStateMachine {
public:
    static constexpr float kBlendSeconds = 0.15f;
    static constexpr float kLandSeconds = 0.22f;  // the squash after a landing
    static constexpr float kTakeOffSeconds = 0.2f;
    static constexpr float kFallSpeed = 9.0f;     // falling faster than this is a fall, not a jump
    static constexpr float kFallAfter = 1.1f;     // and so is dropping after this long in the air
    static constexpr float kRunSpeed = 0.6f;      // starts running above this, stops below half of it
    static constexpr float kStrideMetres = 1.7f;  // one full stride cycle, two steps

    float sprintSpeed = 6.8f;

    void Step(const RiderSignals& signals, float dt);
    // Straight into a state with no blend (a respawn).
    void Snap(RiderState state);
    const RiderPoseSample& Sample() const { return sample_; }

private:
    RiderState Choose(const RiderSignals& signals, float horizontalSpeed) const;
    void Enter(RiderState next);

    RiderPoseSample sample_;
    float airTime_ = 0.0f;
};

class RiderPose : public Component {
public:
    std::string jumpState = "Jump";  // the animator state the character controller plays off the ground
    float sprintSpeed = 6.8f;
    float teleportDistance = 4.0f;  // a step longer than this in one frame is a respawn

    // The win: dance until the scene ends.
    void Celebrate() { celebrating_ = true; }
    bool Celebrating() const { return celebrating_; }
    const RiderPoseSample& Sample() const { return machine_.Sample(); }

    void OnEnable() override;
    void LateUpdate() override;
    static void Bind(Binder<RiderPose>& b);

private:
    bool Riding() const;
    RiderStateMachine machine_;
    glm::vec3 last_{0.0f};
    glm::vec3 velocity_{0.0f};
    bool hasLast_ = false;
    bool celebrating_ = false;
};

}  // namespace rh
