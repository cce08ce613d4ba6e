/*
 * Handles the player reaching a checkpoint: the sound, then the next tutorial hint or checkpoint,
 * then the respawn point, and last its own switch-off.
 */
#include "gameplay/CheckPointCollected.h"

#include "gameplay/Contacts.h"
#include "gameplay/DemoLevelManager.h"
#include "gameplay/GameContoller.h"
#include "gameplay/LevelManager.h"
#include "gameplay/Need.h"
#include "platform/engine/Registry.h"
#include "state/GameManager.h"

RH_REGISTER(CheckPointCollected);

void CheckPointCollected::OnContactEnter(rh::GameObject& other) {
    if (!IsPlayer(other)) return;
    GameManager& gm = GameManager::Instance();
    GameContoller& controller = *GameContoller::Instance;
    if (gm.isSound) controller.CheckpointSound->Play();
    if (gm.DemoLevel)
        DemoLevelManager::instance->ShowDemo();
    else
        Need<LevelManager>(*controller.Levels[gm.CurrentLevel], "LevelManager").ShowCheckPoints();

    // This is the object GameContoller::MoveCharacterToStartPoint reads, so overwriting its
    // position and rotation is what moves the respawn.
    rh::GameObject& point = *controller.CharaterStartPoint[gm.CurrentLevel];
    point.transform.SetPosition(controller.Character->transform.position());
    point.transform.SetRotation(controller.Character->transform.rotation());

    // It reacts only once.
    if (auto* box = GetComponent<rh::BoxCollider>()) box->SetEnabled(false);
    gameObject().GetChild(0).SetActive(false);
    // "FinalPoint" skips this step, so it needs no second child.
    if (gameObject().name != "FinalPoint") gameObject().GetChild(1).SetActive(true);
}
