// Level set-up and level start; the outcome and the navigation live beside it in their own files.
#include "gameplay/GameContoller.h"

#include "gameplay/Outlets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Registry.h"
#include "state/GameManager.h"
#include "state/LevelRules.h"

using rh::PlayerPrefs;

RH_REGISTER(GameContoller);

// These strings are how members are reached by name, as Start does with "LevelMusic" on another
// component. Changing one breaks whatever still uses the old name, even though the code compiles.
void GameContoller::Bind(rh::Binder<GameContoller>& b) {
    b.Field("popups", &GameContoller::popups)
        .Field("GamePlayUI", &GameContoller::GamePlayUI)
        .Field("JumpTrail", &GameContoller::JumpTrail)
        .Field("DerailNotice", &GameContoller::DerailNotice)
        .Field("PickupSound", &GameContoller::PickupSound)
        .Field("TrolleySound", &GameContoller::TrolleySound)
        .Field("ActionBtn", &GameContoller::ActionBtn)
        .Field("SprintBtn", &GameContoller::SprintBtn)
        .Field("PauseBtn", &GameContoller::PauseBtn)
        .Field("Loading", &GameContoller::Loading)
        .Field("LoadingAd", &GameContoller::LoadingAd)
        .Field("LevelsIntroText", &GameContoller::LevelsIntroText)
        .Field("IntroText", &GameContoller::IntroText)
        .Field("Levels", &GameContoller::Levels)
        .Field("Character", &GameContoller::Character)
        .Field("CharaterStartPoint", &GameContoller::CharaterStartPoint)
        .Field("CameraInGame", &GameContoller::CameraInGame)
        .Field("FadeOutAfterCamera", &GameContoller::FadeOutAfterCamera)
        .Field("RotatingCamobj", &GameContoller::RotatingCamobj)
        .Field("ArrowIndicator", &GameContoller::ArrowIndicator)
        .Field("Lifes", &GameContoller::Lifes)
        .Field("Alive", &GameContoller::Alive)
        .Field("Dead", &GameContoller::Dead)
        .Field("InGameAds", &GameContoller::InGameAds)
        .Field("TestMode", &GameContoller::TestMode)
        .Field("LevelNo", &GameContoller::LevelNo)
        .Field("TestCheckPointNo", &GameContoller::TestCheckPointNo)
        .Field("GamewinParticles", &GameContoller::GamewinParticles)
        .Field("click", &GameContoller::click)
        .Field("GameWinSound", &GameContoller::GameWinSound)
        .Field("OkBtnSound", &GameContoller::OkBtnSound)
        .Field("CheckpointSound", &GameContoller::CheckpointSound)
        .Field("FallCount", &GameContoller::FallCount)
        .Op("RespawnCharacter", &GameContoller::RespawnCharacter)
        .Op("LevelFailed", &GameContoller::LevelFailed)
        .Op("LevelWin", &GameContoller::LevelWin)
        .Op("LevelWinPopUP", &GameContoller::LevelWinPopUP)
        .Op("WatchAd", &GameContoller::WatchAd)
        .Op("yesRewardedAd", &GameContoller::yesRewardedAd)
        .Op("No", &GameContoller::No)
        .Op("RewardGiven", &GameContoller::RewardGiven)
        .Op("RespawnAfterAd", &GameContoller::RespawnAfterAd)
        .Op("RewardedFailed", &GameContoller::RewardedFailed)
        .Op("BtnPause", &GameContoller::BtnPause)
        .Op("BtnMenu", &GameContoller::BtnMenu)
        .Op("LevelSelectionScene", &GameContoller::LevelSelectionScene)
        .Op("BtnReplay", &GameContoller::BtnReplay)
        .Op("BtnResume", &GameContoller::BtnResume)
        .Op("BtnNextLevel", &GameContoller::BtnNextLevel)
        .Op("ShowChart", &GameContoller::ShowChart)
        .Op("ShowChart2", &GameContoller::ShowChart2)
        // Scheduled by name after their delays.
        .Op("LoadSelectionLevel", &GameContoller::LoadSelectionLevel)
        .Op("LoadLevel", &GameContoller::LoadLevel);
}

// Chooses the level, checks that this scene has it, then places the character and switches the
// level on. Start relies on the level and the levelMissing_ flag settled here.
void GameContoller::Awake() {
    Instance = this;
    GameManager& gm = GameManager::Instance();
    gm.gameover = false;

    // Test mode wins over the saved progress, which wins over the tutorial. With TestMode off,
    // "DemoPlayed" 1 and a stored "LevelNo" of 4, level 4 opens.
    if (TestMode) {
        gm.CurrentLevel = LevelNo;
    } else if (PlayerPrefs::GetInt("DemoPlayed") != 0) {
        // This is the stored preference, not the LevelNo field, which counts only in test mode.
        gm.CurrentLevel = PlayerPrefs::GetInt("LevelNo");
        PauseBtn->SetActive(true);
    } else {
        // Taken until DemoLevelManager::DemoEnd stores "DemoPlayed"; there is no pause button
        // during the tutorial.
        gm.CurrentLevel = kTutorialLevel;
        PauseBtn->SetActive(false);
    }

    const int level = gm.CurrentLevel;
    // The index comes from stored or scene data, so it may match nothing here. Both lists must
    // have a filled entry for it before either is dereferenced below.
    if (!Levels.Has(level) || !Levels[level] || !CharaterStartPoint.Has(level) ||
        !CharaterStartPoint[level]) {
        FallBackToLevelSelection(level);
        return;
    }
    // Placed before it is activated, so the character first appears at the start point.
    MoveCharacterToStartPoint();
    Levels[level]->SetActive(true);
    Character->SetActive(true);
    // Such a level starts without the action and sprint buttons, and the life icons are hidden
    // with them.
    if (!RulesOf(level).buttonsAtStart) {
        ActionBtn->SetActive(false);
        SprintBtn->SetActive(false);
        Lifes->SetActive(false);
    }
    rh::AudioListener::SetPause(true);
}

void GameContoller::Start() {
    // Awake has already asked for another scene, but this one can still get its Start; without
    // this return it would show ads and report a level that does not exist.
    if (levelMissing_) return;
    // The level's own music loop, where the music player on "BG_Sound" has one (it lives in the front
    // end, so it is reached by its bound operation).
    if (rh::GameObject* bg = gameObject().engine().Find("BG_Sound"))
        if (const rh::TypeInfo* type = rh::Registry::Get().Find("BgSoundController"))
            if (rh::Component* music = bg->GetComponent(*type)) rh::CallBinding({music, "LevelMusic", {}});
    const int level = GameManager::Instance().CurrentLevel;
    // Without an ad manager, FallCount keeps the value it had.
    if (outlets::HasAdManager()) FallCount = 0;
    InGameAds->SetActive(true);
    // LifesUse copies the level's rule. The icons are only ever hidden here: if Awake hid them for
    // a level without buttons, they stay hidden even when lives are used.
    if (RulesOf(level).livesUsed) {
        LifesUse = true;
    } else {
        Lifes->SetActive(false);
        LifesUse = false;
    }
    if (outlets::HasAdManager()) {
        outlets::ShowBannerRight();
        outlets::ShowBannerLeft();
    }
    // Reported last, and only for a level that was really set up.
    outlets::LevelStarted(LevelText(level));
}

void GameContoller::FallBackToLevelSelection(int index) {
    // Set before the load is requested: loading is asynchronous, so this scene lives on for a
    // while and Start must know to do nothing.
    levelMissing_ = true;
    rh::Debug::LogError("Level " + std::to_string(index) +
                        " has no level in this scene; opening the level selection instead");
    // Checked for null so that a scene without a loading screen still reaches the level selection.
    if (Loading) Loading->SetActive(true);
    rh::SceneManager::LoadSceneAsync("LevelSelction");
}

// Needs a current level that passed the check in Awake, as it does no check of its own. Since a
// collected checkpoint moves this same point, a later call returns the character to the last
// checkpoint, not the level's beginning.
void GameContoller::MoveCharacterToStartPoint() {
    const rh::GameObject& point = *CharaterStartPoint[GameManager::Instance().CurrentLevel];
    Character->transform.SetPosition(point.transform.position());
    Character->transform.SetRotation(point.transform.rotation());
}

// Gives every direct child of Lifes the same sprite; children without an Image are skipped.
void GameContoller::SetAllLifeIcons(const std::string& sprite) {
    for (rh::GameObject* icon : Lifes->children())
        if (auto* image = icon->GetComponent<rh::Image>()) image->sprite = sprite;
}

// Switches the Canvas component and not the object, so GamePlayUI itself stays active while it is
// not drawn. Without a Canvas nothing changes.
void GameContoller::SetGamePlayUIDrawing(bool on) {
    if (auto* canvas = GamePlayUI->GetComponent<rh::Canvas>()) canvas->SetEnabled(on);
}
