/*
 * Turns an object's motion into an animation state with a blend and a stride phase. LateUpdate
 * derives a smoothed velocity from the change in position, gathers the signals and hands them to
 * Step, which advances the clocks, asks Choose for a state and lets Enter record a change. Choose
 * relies on the air time from before the current step, so Step updates that last.
 */
#include "platform/engine/RiderPose.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Rendering.h"

namespace rh {

RH_REGISTER(RiderPose);

void RiderPose::Bind(Binder<RiderPose>& b) {
    b.Field("jumpState", &RiderPose::jumpState)
        .Field("sprintSpeed", &RiderPose::sprintSpeed)
        .Field("teleportDistance", &RiderPose::teleportDistance)
        .Op("Celebrate", &RiderPose::Celebrate);
}

// Earlier tests win: celebrating beats riding, riding beats the air, and the ground states come
// last.
RiderState RiderStateMachine::Choose(const RiderSignals& s, float h) const {
    const RiderState now = sample_.state;
    if (s.celebrating) return RiderState::Victory;
    if (s.riding) return RiderState::Ride;
    if (s.airborne) {
        const float vy = s.velocity.y;
        // Once falling, the figure stays in Fall until it lands, rides or celebrates, even if its
        // speed eases.
        if (vy < -kFallSpeed || (airTime_ > kFallAfter && vy < 0.0f) || now == RiderState::Fall)
            return RiderState::Fall;
        // airTime_ is 0 only on the first airborne step, so a take-off cannot begin in mid-flight.
        if (vy > 0.0f && airTime_ < kTakeOffSeconds && (now == RiderState::TakeOff || airTime_ == 0.0f))
            return RiderState::TakeOff;
        return RiderState::Air;
    }
    const bool wasUp = now == RiderState::Air || now == RiderState::Fall || now == RiderState::TakeOff;
    // airTime_ still holds the whole flight here, since Step clears it after this call. Hops of
    // 0.12 s or less skip the landing.
    if (wasUp && airTime_ > 0.12f) return RiderState::Land;
    if (now == RiderState::Land && sample_.stateTime < kLandSeconds) return RiderState::Land;
    const bool moving = now == RiderState::Run || now == RiderState::Sprint;
    if (h > sprintSpeed) return RiderState::Sprint;
    // At speed 0.4 a runner keeps running (limit 0.3) while an idle figure stays idle (limit 0.6),
    // which stops flicker around one threshold.
    if (h > (moving ? kRunSpeed * 0.5f : kRunSpeed)) return RiderState::Run;
    return RiderState::Idle;
}

void RiderStateMachine::Enter(RiderState next) {
    if (next == sample_.state) return;
    sample_.previous = sample_.state;
    sample_.previousTime = sample_.stateTime;
    sample_.state = next;
    sample_.stateTime = 0.0f;
    sample_.blend = 0.0f;
}

void RiderStateMachine::Step(const RiderSignals& s, float dt) {
    if (dt <= 0.0f) return;
    const float h = std::hypot(s.velocity.x, s.velocity.z);
    sample_.speed = h;
    sample_.stateTime += dt;
    sample_.previousTime += dt;
    sample_.blend = std::min(1.0f, sample_.blend + dt / kBlendSeconds);
    // Distance drives the phase: 3.4 m/s for 0.5 s adds 1.7 / 1.7 = 1 cycle. The wrap keeps the
    // float precise.
    sample_.phase = std::fmod(sample_.phase + h * dt / kStrideMetres, 1000.0f);
    Enter(Choose(s, h));
    if (s.airborne && !s.riding) {
        airTime_ += dt;
    } else {
        airTime_ = 0.0f;
    }
}

void RiderStateMachine::Snap(RiderState state) {
    sample_.state = sample_.previous = state;
    sample_.stateTime = sample_.previousTime = 0.0f;
    sample_.blend = 1.0f;
    airTime_ = 0.0f;
}

void RiderPose::OnEnable() {
    hasLast_ = false;
    velocity_ = glm::vec3(0.0f);
}

// The search starts at the parent, so the object's own mesh does not count.
bool RiderPose::Riding() const {
    for (GameObject* p = gameObject().parent(); p != nullptr; p = p->parent()) {
        if (auto* mesh = p->GetComponent<MeshRenderer>(); mesh && mesh->mesh == MeshKind::Trolley)
            return true;
    }
    return false;
}

void RiderPose::LateUpdate() {
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) return;
    const glm::vec3 now = transform().position();
    machine_.sprintSpeed = sprintSpeed;
    if (!hasLast_ || glm::length(now - last_) > teleportDistance) {
        // A fresh start or a respawn: stand where it appeared rather than blend from a leap.
        velocity_ = glm::vec3(0.0f);
        if (hasLast_) machine_.Snap(RiderState::Idle);
    } else {
        // Physics moves the body at its own steps; smoothing spares the legs frames of no motion.
        const float k = 1.0f - std::exp(-dt / 0.08f);
        // At 60 frames a second k is about 0.19, so each frame closes a fifth of the gap.
        velocity_ = glm::mix(velocity_, (now - last_) / dt, k);
    }
    last_ = now;
    hasLast_ = true;

    RiderSignals s;
    s.velocity = velocity_;
    s.riding = Riding();
    s.celebrating = celebrating_;
    if (auto* animator = gameObject().GetComponentInChildren<Animator>();
        animator && animator->HasState(jumpState))
        s.airborne = animator->CurrentState() == jumpState;
    else
        s.airborne = std::abs(velocity_.y) > 1.5f;
    machine_.Step(s, dt);
}

}  // namespace rh
