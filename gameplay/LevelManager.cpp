/*
 * Start hides the checkpoints and reveals the first; each further ShowCheckPoints call reveals one
 * more until the count reaches the list's size.
 */
#include "gameplay/LevelManager.h"

#include "gameplay/GameContoller.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "state/GameManager.h"

RH_REGISTER(LevelManager);

void LevelManager::Bind(rh::Binder<LevelManager>& b) {
    b.Field("CheckPoints", &LevelManager::CheckPoints).Op("ShowCheckPoints", &LevelManager::ShowCheckPoints);
}

void RevealNextCheckPoint(rh::List<rh::Ref<rh::GameObject>>& checkPoints, int& count) {
    // With three checkpoints, calls one to three reveal indices 0 to 2 and the fourth wins; an
    // empty list wins on the first call.
    if (count >= static_cast<int>(checkPoints.size())) {
        // LevelWin plays the jingle: once, as two at the same instant clip.
        GameContoller& controller = *GameContoller::Instance;
        controller.LevelWin();
        rh::Debug::Log("Level Win");
        return;
    }
    checkPoints[count]->SetActive(true);
    ++count;
}

void LevelManager::Start() {
    for (auto& point : CheckPoints) point->SetActive(false);
    ShowCheckPoints();
}

void LevelManager::ShowCheckPoints() { RevealNextCheckPoint(CheckPoints, CheckPointCount); }
