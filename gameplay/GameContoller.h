#pragma once
// The level controller of the gameplay scene: picks the level, places the character, and owns the
// outcome of the attempt (win, falls and lives, failure, the rewarded continue) and the panels' ways
// out (pause, replay, next level, the menus). Every attempt is a fresh load of the scene.
#include <string>

#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/List.h"
#include "platform/engine/RegistryFwd.h"
#include "platform/engine/Ui.h"

class GameContoller : public rh::Component {
public:
    // The modal panels by index: 1 pause, 2 failed, 3 complete, 4 complete of level 10, 5 life offer,
    // 6 lives restored, 7 no rewarded ad, 8 failed in level 9.
    rh::List<rh::Ref<rh::GameObject>> popups;
    rh::Ref<rh::GameObject> GamePlayUI;
    rh::Ref<rh::GameObject> JumpTrail;
    rh::Ref<rh::GameObject> ActionBtn;
    rh::Ref<rh::GameObject> SprintBtn;
    rh::Ref<rh::GameObject> PauseBtn;
    rh::Ref<rh::GameObject> Loading;
    rh::Ref<rh::GameObject> LoadingAd;
    rh::List<rh::Ref<rh::Text>> LevelsIntroText;
    rh::Ref<rh::GameObject> IntroText;
    rh::List<rh::Ref<rh::GameObject>> Levels;
    rh::Ref<rh::GameObject> Character;
    // One start and respawn point per level index; checkpoints move the running level's point forward.
    rh::List<rh::Ref<rh::GameObject>> CharaterStartPoint;
    rh::Ref<rh::GameObject> CameraInGame;
    rh::Ref<rh::GameObject> FadeOutAfterCamera;
    rh::Ref<rh::GameObject> RotatingCamobj;
    rh::Ref<rh::GameObject> ArrowIndicator;
    rh::Ref<rh::GameObject> Lifes;
    std::string Alive;
    std::string Dead;
    rh::Ref<rh::GameObject> InGameAds;
    // Shown after the respawn that follows a derailed trolley: it offers the replay that brings it back.
    rh::Ref<rh::GameObject> DerailNotice;

private:
    bool LifesUse = false;
    bool derailed_ = false;

public:
    bool TestMode = false;
    int LevelNo = 0;
    int TestCheckPointNo = 0;
    rh::Ref<rh::GameObject> GamewinParticles;
    rh::Ref<rh::AudioSource> click;
    rh::Ref<rh::AudioSource> GameWinSound;
    rh::Ref<rh::AudioSource> OkBtnSound;
    rh::Ref<rh::AudioSource> CheckpointSound;
    rh::Ref<rh::AudioSource> PickupSound;   // a health pickup taken
    rh::Ref<rh::AudioSource> TrolleySound;  // the ride's rumble, a loop while the trolley rolls
    int FallCount = 0;

    static inline rh::Ref<GameContoller> Instance;

    void Awake() override;
    void Start() override;

    // Outcome of the attempt.
    void RespawnCharacter();
    void LevelFailed();
    void LevelWin();
    void LevelWinPopUP();
    void WatchAd();
    void yesRewardedAd();
    void No();
    void RewardGiven();
    void RespawnAfterAd();
    void RewardedFailed();
    // A trolley of the level left its path; the next respawn shows the notice.
    void TrolleyDerailed() { derailed_ = true; }

    // Panel buttons and the ways out.
    void BtnPause();
    void BtnMenu();
    void LevelSelectionScene();
    void BtnReplay();
    void BtnResume();
    void BtnNextLevel();
    rh::Routine ShowChart(std::string AB);
    rh::Routine ShowChart2(std::string Ab);

    bool lifesUsed() const { return LifesUse; }
    // Shows every life icon with this picture.
    void SetAllLifeIcons(const std::string& sprite);

    static void Bind(rh::Binder<GameContoller>& b);

private:
    void LoadSelectionLevel();
    void LoadLevel();
    rh::Routine LoadCurrentScene();
    rh::Routine LoadNextScene();

    // The index names no level of this scene: say so and go to the level selection instead.
    void FallBackToLevelSelection(int index);
    void MoveCharacterToStartPoint();
    void SetGamePlayUIDrawing(bool on);
    // The ways to the menus: loading panel, interstitial on the way, the scene change 6 s later.
    void LeaveAfterAd(const std::string& adLocation, const char* loader);
    bool levelMissing_ = false;
    bool nextIsSelection_ = false;  // the next-level button leads to the level selection
};
