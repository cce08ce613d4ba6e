/*
 * Runs a hop as a chain of two tweens, from Jump through Rise to Landing, and answers the events
 * of the path's waypoints. CanJumpAgain stays false for the 2 s of the chain, and jumphit carries
 * the caller's flag over the same time. JumpStartWayPoint reads that flag: a hop under way clears
 * the gap, while its absence takes the trolley apart.
 */
#include "gameplay/TrollyContoller.h"

#include "gameplay/GameContoller.h"
#include "gameplay/PlayerTrigger.h"
#include "gameplay/TrollerChildCollider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/motion/PathFollower.h"
#include "platform/motion/Tween.h"
#include "platform/physics/Rigidbody.h"

RH_REGISTER(TrollyContoller);

void TrollyContoller::Bind(rh::Binder<TrollyContoller>& b) {
    b.Field("Player", &TrollyContoller::Player)
        .Field("PlayerCamera", &TrollyContoller::PlayerCamera)
        .Field("Trolley", &TrollyContoller::Trolley)
        .Field("HopButton", &TrollyContoller::HopButton)
        .Op("Jump", &TrollyContoller::Jump)
        .Op("JumpStartWayPoint", &TrollyContoller::JumpStartWayPoint)
        .Op("JumpEndPoint", &TrollyContoller::JumpEndPoint)
        .Op("lastPoint", &TrollyContoller::lastPoint);
}

void TrollyContoller::Start() { CanJumpAgain = true; }

rh::Transform& TrollyContoller::Body() const { return Trolley->GetChild(0).transform; }

void TrollyContoller::Jump(bool As) {
    // A tap during a hop is dropped; otherwise a second tween would add its 500 units to a height
    // already raised.
    if (!CanJumpAgain) return;
    CanJumpAgain = false;
    rh::Transform& body = Body();
    rh::Ref<TrollyContoller> self(this);
    // The target is relative: a body at local height 20 goes up to 520, and Rise takes 500 off
    // again to end at 20.
    rh::tween::LocalMoveY(body, body.localPosition().y + 500.0f, 1.0f)
        .SetEase(rh::Ease::Linear)
        .SetSnapping(false)
        .OnComplete([self] {
            // The component may be destroyed while the tween runs, so the callback checks its
            // reference first.
            if (self) self->Rise();
        });
    jumphit = As;
}

// The way down, despite the name.
void TrollyContoller::Rise() {
    rh::Transform& body = Body();
    rh::Ref<TrollyContoller> self(this);
    rh::tween::LocalMoveY(body, body.localPosition().y - 500.0f, 1.0f)
        .SetEase(rh::Ease::Linear)
        .SetSnapping(false)
        .OnComplete([self] {
            if (self) self->Landing();
        });
}

void TrollyContoller::Landing() {
    const bool wasFalling = falling;
    jumphit = false;
    if (!wasFalling) {
        CanJumpAgain = true;
        rh::Debug::Log("true");
    }
    CanJumpAgain = true;
}

void TrollyContoller::JumpStartWayPoint() {
    rh::Debug::Log("WayPointHit");
    if (jumphit) {
        falling = true;
        return;
    }
    // The follower goes before physics takes over, or it would keep pulling the falling trolley
    // along the path.
    if (auto* follower = Trolley->GetComponent<rh::PathFollower>()) {
        follower->Stop();
        rh::Destroy(follower);
    }
    // Rider and camera are released before the trolley becomes dynamic, as children would be
    // carried down with it.
    Player->SetParent(nullptr);
    PlayerCamera->SetParent(nullptr);
    if (auto* body = Trolley->GetComponent<rh::Rigidbody>()) body->isKinematic = false;
    // Without its boarding component the fallen trolley cannot take the rider on again.
    if (auto* boarding = Trolley->GetComponent<TrollerChildCollider>()) rh::Destroy(boarding);
    // The trolley is gone until the level is replayed: nothing offers a hop any more, and the level says
    // how to ride again once the rider is back.
    if (auto* offer = Trolley->GetComponent<PlayerTrigger>()) rh::Destroy(offer);
    if (HopButton) HopButton->SetActive(false);
    if (GameContoller::Instance && GameContoller::Instance->TrolleySound)
        GameContoller::Instance->TrolleySound->Stop();
    if (GameContoller::Instance) GameContoller::Instance->TrolleyDerailed();
}

void TrollyContoller::JumpEndPoint() {
    rh::Debug::Log("Now do Not Fall");
    falling = false;
}

void TrollyContoller::lastPoint() {
    GameContoller::Instance->JumpTrail->SetActive(false);
    if (GameContoller::Instance->TrolleySound) GameContoller::Instance->TrolleySound->Stop();
}
