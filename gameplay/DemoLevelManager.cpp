/*
 * Runs the tutorial as a loop over one counter, DemoShowedCount, which indexes the buttons and
 * their hints alike. ShowDemo shows the current pair, ShowNextBtn accepts the matching press, and
 * HideDemo advances the counter and schedules ShowDemo again.
 */
#include "gameplay/DemoLevelManager.h"

#include "gameplay/GameContoller.h"
#include "gameplay/LevelManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Registry.h"
#include "state/GameManager.h"

RH_REGISTER(DemoLevelManager);

void DemoLevelManager::Bind(rh::Binder<DemoLevelManager>& b) {
    b.Field("ControllerBtns", &DemoLevelManager::ControllerBtns)
        .Field("DemoTextAnim", &DemoLevelManager::DemoTextAnim)
        .Field("CheckPoints", &DemoLevelManager::CheckPoints)
        .Op("ShowDemo", &DemoLevelManager::ShowDemo)
        .Op("ShowNextBtn", &DemoLevelManager::ShowNextBtn)
        .Op("HideDemo", &DemoLevelManager::HideDemo)
        .Op("ShowCheckPoints", &DemoLevelManager::ShowCheckPoints)
        .Op("DemoEnd", &DemoLevelManager::DemoEnd);
}

void DemoLevelManager::Start() {
    instance = this;
    DemoShowedCount = 0;
    // While this is set, checkpoints call ShowDemo and ShowNextBtn accepts presses; DemoEnd clears
    // it.
    GameManager::Instance().DemoLevel = true;
    for (auto& button : ControllerBtns) button->SetActive(false);
    for (auto& point : CheckPoints) point->SetActive(false);
    Invoke("ShowDemo", 1.0);
}

void DemoLevelManager::ShowDemo() {
    // After the last pair the counter is past the end, and the call that HideDemo scheduled stops
    // here.
    if (!ControllerBtns.Has(DemoShowedCount) || !DemoTextAnim.Has(DemoShowedCount)) return;
    ControllerBtns[DemoShowedCount]->SetActive(true);
    DemoTextAnim[DemoShowedCount]->SetActive(true);
}

void DemoLevelManager::ShowNextBtn(int ab) {
    // With the counter at 1, only button 1 moves on; pressing button 0 again changes nothing.
    if (GameManager::Instance().DemoLevel && ab == DemoShowedCount) HideDemo();
}

void DemoLevelManager::HideDemo() {
    if (!DemoTextAnim.Has(DemoShowedCount)) return;
    // Only the hint goes; the button just taught stays usable.
    DemoTextAnim[DemoShowedCount]->SetActive(false);
    ++DemoShowedCount;
    rh::Debug::Log("DemoCount = " + std::to_string(DemoShowedCount));
    Invoke("ShowDemo", 0.5);
}

void DemoLevelManager::ShowCheckPoints() { RevealNextCheckPoint(CheckPoints, CheckPointCount); }

void DemoLevelManager::DemoEnd() {
    GameManager::Instance().DemoLevel = false;
    // GameContoller::Awake reads this to open the saved level instead of the tutorial.
    rh::PlayerPrefs::SetInt("DemoPlayed", 1);
    GameContoller::Instance->LevelSelectionScene();
}
