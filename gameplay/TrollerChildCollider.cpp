/*
 * Boards the rider in two stages: contact parents rider and camera to the trolley's body and
 * switches the boarding box off, then the delayed StartMove sets the path follower and the sound
 * going. Leaving detaches the rider and turns off the trail, the sound and the action and sprint
 * buttons. A disabled box marks a ride in progress, which is how OnTriggerExit tells its own
 * switch-off from a real exit.
 */
#include "gameplay/TrollerChildCollider.h"

#include "gameplay/Contacts.h"
#include "gameplay/GameContoller.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/motion/PathFollower.h"
#include "state/GameManager.h"

RH_REGISTER(TrollerChildCollider);

void TrollerChildCollider::Bind(rh::Binder<TrollerChildCollider>& b) {
    b.Field("Player", &TrollerChildCollider::Player)
        .Field("PlayerCamera", &TrollerChildCollider::PlayerCamera)
        .Op("StartMove", &TrollerChildCollider::StartMove);
}

void TrollerChildCollider::OnContactEnter(rh::GameObject& other) {
    if (!IsPlayer(other)) return;
    rh::Debug::Log("In");
    GameContoller::Instance->JumpTrail->SetActive(true);
    // TrollyContoller moves child 0 for a hop, so rider and camera go up and down with it.
    rh::GameObject& body = gameObject().GetChild(0);
    Player->SetParent(&body);
    PlayerCamera->SetParent(&body);
    // Nothing here switches the box on again, so walking into it cannot start a second boarding.
    if (auto* box = GetComponent<rh::BoxCollider>()) box->SetEnabled(false);
    Invoke("StartMove", 0.2);
}

void TrollerChildCollider::OnTriggerExit(rh::Collider& other) {
    // Switching the boarding trigger off ends its contact with the rider; that is no one leaving.
    if (auto* box = GetComponent<rh::BoxCollider>(); box && !box->enabled()) return;
    OnContactExit(other.gameObject());
}

void TrollerChildCollider::OnContactExit(rh::GameObject& other) {
    if (!IsPlayer(other)) return;
    rh::Debug::Log("Out");
    Player->SetParent(nullptr);
    GameContoller& controller = *GameContoller::Instance;
    controller.JumpTrail->SetActive(false);
    if (controller.TrolleySound) controller.TrolleySound->Stop();
    controller.ActionBtn->SetActive(false);
    controller.SprintBtn->SetActive(false);
}

void TrollerChildCollider::StartMove() {
    // The follower that moves this trolley: the boarding trigger sits on the trolley object itself.
    if (auto* follower = GetComponent<rh::PathFollower>()) follower->StartMoving();
    GameContoller& controller = *GameContoller::Instance;
    if (GameManager::Instance().isSound && controller.TrolleySound) controller.TrolleySound->Play();
}
