/*
 * Writes the button's level index to GameManager first, and only then asks for the GamePlay scene
 * to be loaded asynchronously.
 */
#include "gameplay/DemoLevelSelection.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "state/GameManager.h"

RH_REGISTER(DemoLevelSelection);

void DemoLevelSelection::Bind(rh::Binder<DemoLevelSelection>& b) {
    b.Op("LevelSelectBtn", &DemoLevelSelection::LevelSelectBtn);
}

void DemoLevelSelection::LevelSelectBtn(int ab) {
    GameManager::Instance().CurrentLevel = ab;
    rh::SceneManager::LoadSceneAsync("GamePlay");
}
