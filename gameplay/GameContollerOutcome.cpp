// How an attempt ends or goes on: the win and its victory shot, falls and lives, the failure, and the
// rewarded continue that buys the lives back.
#include "gameplay/CharacterRig.h"
#include "gameplay/GameContoller.h"
#include "gameplay/Outlets.h"
#include "gameplay/TimeCount.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/PlayerSettings.h"
#include "platform/motion/Tween.h"
#include "state/GameManager.h"
#include "state/LevelRules.h"

using rh::PlayerPrefs;

void GameContoller::LevelWin() {
    GameManager& gm = GameManager::Instance();
    if (TimeCount::instance) {
        TimeCount::instance->timerIsRunning = false;
        TimeCount::instance->AdTimerTextBG->SetActive(false);
    }
    rh::AudioListener::SetPause(false);
    if (gm.isSound) GameWinSound->Play();
    gm.win = true;
    if (gm.isVibrate) outlets::SuccessPulse();
    if (gm.gameover || gm.timeover) return;

    ArrowIndicator->SetActive(false);
    GamePlayUI->SetActive(false);
    ActionBtn->SetActive(false);
    SprintBtn->SetActive(false);

    // The victory shot circles the rider; with reduced motion the camera holds still where it is.
    if (!rh::PlayerSettings::ReducedMotion()) {
        RotatingCamobj->SetActive(true);
        RotatingCamobj->SetParent(nullptr);
        CameraInGame->SetParent(RotatingCamobj.get());
    }
    rig::DisableCamera(*CameraInGame);
    rig::MakeBodyKinematic(*Character);
    rig::PlayIdle(*Character);
    rig::Celebrate(*Character);
    rig::DisableInput(*Character);
    // The confetti bursts around the rider, where the victory shot looks.
    GamewinParticles->transform.SetPosition(Character->transform.position() + glm::vec3(0.0f, 1.2f, 0.0f));
    GamewinParticles->SetActive(true);
    outlets::LevelCompleted(LevelText(gm.CurrentLevel));
    Invoke("LevelWinPopUP", 5.0);
}

void GameContoller::LevelWinPopUP() {
    if (outlets::HasAdManager()) outlets::ShowCustomBanner();
    rh::AudioListener::SetPause(true);
    if (RulesOf(PlayerPrefs::GetInt("LevelNo")).ownWinPanel)
        popups[4]->SetActive(true);
    else
        popups[3]->SetActive(true);

    const int level = PlayerPrefs::GetInt("LevelNo");
    const int openCount = PlayerPrefs::GetInt("LevelOpenCount");
    if (RulesOf(level).opensNext && level > openCount - 1) {
        PlayerPrefs::SetInt("LevelOpenCount", openCount + 1);
        rh::Debug::Log("Levels Opened Count" + std::to_string(openCount + 1));
    }
    StartCoroutine(ShowChart("Level Complete"));
    rh::Time::SetTimeScale(0.0f);
}

void GameContoller::LevelFailed() {
    GameManager& gm = GameManager::Instance();
    if (TimeCount::instance) TimeCount::instance->timerIsRunning = false;
    if (gm.isSound) GameWinSound->Play();
    rh::AudioListener::SetPause(true);
    if (gm.isVibrate) outlets::FailurePulse();
    gm.gameover = true;
    if (outlets::HasAdManager()) outlets::ShowCustomBanner();
    if (RulesOf(gm.CurrentLevel).ownFailPanel)
        popups[8]->SetActive(true);
    else
        popups[2]->SetActive(true);
    SetGamePlayUIDrawing(false);
    outlets::LevelFailed(LevelText(gm.CurrentLevel));
    StartCoroutine(ShowChart("Level Fail"));
    rh::Time::SetTimeScale(0.0f);
}

void GameContoller::RespawnCharacter() {
    ++FallCount;
    // Only existing icons change: a fall past the last icon leaves the icons as they are.
    if (LifesUse && FallCount >= 1 && FallCount - 1 < Lifes->childCount()) {
        rh::GameObject& icon = Lifes->GetChild(FallCount - 1);
        if (auto* image = icon.GetComponent<rh::Image>()) image->sprite = Dead;
        // A short pop, so that the eye goes to the life just lost; in real time, as the last one stops time.
        rh::tween::KillAll(icon);
        icon.transform.SetLocalScale(glm::vec3(1.5f));
        rh::tween::Scale(icon.transform, 1.0f, 0.35f).SetEase(rh::Ease::OutQuad).SetUnscaledTime();
    }
    if (FallCount == 4 && LifesUse) {
        LevelFailed();
        return;
    }
    RespawnAfterAd();
}

void GameContoller::RespawnAfterAd() {
    if (auto* fade = FadeOutAfterCamera->GetComponent<rh::Animator>()) fade->Play("FadeOut");
    MoveCharacterToStartPoint();
    if (derailed_ && DerailNotice) DerailNotice->SetActive(true);
}

void GameContoller::WatchAd() {
    popups[2]->SetActive(false);
    popups[5]->SetActive(true);
}

void GameContoller::No() {
    popups[2]->SetActive(true);
    popups[5]->SetActive(false);
}

void GameContoller::yesRewardedAd() {
    if (!outlets::HasAdManager()) return;
    outlets::HideCustomBanner();
    rh::Ref<GameContoller> self(this);
    outlets::ShowRewardedAd(
        [self] {
            if (self) self->RewardGiven();
        },
        [self] {
            if (self) self->RewardedFailed();
        },
        "Player Lifes Reward");
}

void GameContoller::RewardGiven() {
    popups[5]->SetActive(false);
    popups[6]->SetActive(true);
    FallCount = 0;
    SetAllLifeIcons(Alive);
}

void GameContoller::RewardedFailed() {
    if (outlets::HasAdManager()) outlets::HideCustomBanner();
    popups[7]->SetActive(true);
    popups[2]->SetActive(true);
    popups[5]->SetActive(false);
}
