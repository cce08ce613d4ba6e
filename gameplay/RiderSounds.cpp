/*
 * Compares the body's grounded state and height with those of the previous update to detect
 * take-offs and touch-downs. The first update with a body only stores a baseline, so appearing in
 * the scene makes no sound.
 */
#include "gameplay/RiderSounds.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/CharacterBody.h"
#include "state/GameManager.h"

RH_REGISTER(RiderSounds);

void RiderSounds::Bind(rh::Binder<RiderSounds>& b) {
    b.Field("jumpSound", &RiderSounds::jumpSound)
        .Field("landSound", &RiderSounds::landSound)
        .Field("minAirTime", &RiderSounds::minAirTime);
}

void RiderSounds::Update() {
    const auto* body = GetComponent<rh::CharacterBody>();
    if (body == nullptr) return;
    const bool grounded = body->isGrounded();
    const float y = transform().position().y;
    if (!started_) {
        started_ = true;
        wasGrounded_ = grounded;
        lastY_ = y;
        return;
    }
    const bool sound = GameManager::Instance().isSound;
    // Leaving the ground without gaining height, as in walking off a ledge, makes no jump sound.
    if (wasGrounded_ && !grounded && y > lastY_ && sound && jumpSound) jumpSound->Play();
    if (!grounded) airTime_ += rh::Time::deltaTime();
    if (!wasGrounded_ && grounded) {
        // A hop of 0.15 s stays silent with the default limit.
        if (airTime_ >= minAirTime && sound && landSound) landSound->Play();
        airTime_ = 0.0f;
    }
    wasGrounded_ = grounded;
    lastY_ = y;
}
