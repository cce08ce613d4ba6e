/*
 * A touch by the player resets the controller's fall count and life icons, then hides the pickup;
 * the early returns leave it in place for a later touch.
 */
#include "gameplay/HealthPicked.h"

#include "gameplay/Contacts.h"
#include "gameplay/GameContoller.h"
#include "platform/engine/Registry.h"
#include "state/GameManager.h"

RH_REGISTER(HealthPicked);

void HealthPicked::OnContactEnter(rh::GameObject& other) {
    if (!IsPlayer(other)) return;
    GameContoller& controller = *GameContoller::Instance;
    if (controller.FallCount < 1) return;
    controller.FallCount = 0;
    controller.SetAllLifeIcons(controller.Alive);
    if (GameManager::Instance().isSound && controller.PickupSound) controller.PickupSound->Play();
    gameObject().SetActive(false);
}
