/*
 * Opens the level buttons the player has reached and leads from a chosen one into the gameplay
 * scene. A press stores the level index, puts up a loading panel and starts a coroutine that shows
 * the interstitial before it loads the scene. The choice is handed on through the stored
 * "LevelNo", so it is written before the load.
 */
#include "frontend/LevelSelectionManager.h"

#include "ads/AdOutlet.h"
#include "ads/TavroAdsNetwork.h"
#include "frontend/BgSoundController.h"
#include "platform/engine/AppServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/PlayerPrefs.h"
#include "state/GameManager.h"

RH_REGISTER(LevelSelectionManager);

void LevelSelectionManager::Bind(rh::Binder<LevelSelectionManager>& b) {
    BindPanel(b);
    b.Field("Levels", &LevelSelectionManager::Levels)
        .Field("Loading", &LevelSelectionManager::Loading)
        .Field("LoadingAd", &LevelSelectionManager::LoadingAd)
        .Field("LevelselectSound", &LevelSelectionManager::LevelselectSound)
        .Op("LevelSelectBtn", &LevelSelectionManager::LevelSelectBtn)
        .Op("BackToMainMenu", &LevelSelectionManager::BackToMainMenu);
}

void LevelSelectionManager::Start() {
    isPress = false;
    if (auto* music = BgSoundController::Instance()) music->MenuMusic();
    CheckAtStart();
    const int openCount = rh::PlayerPrefs::GetInt("LevelOpenCount");
    // The bound is inclusive: a count of 0 opens the first level, and 3 opens indexes 0 to 3. The
    // list check ends the loop when the count runs past the last tile.
    for (long i = 0; i <= openCount && Levels.Has(i); ++i) {
        rh::Ref<rh::Button>(Levels[i]->GetComponent<rh::Button>())->interactable = true;
        Levels[i]->GetChild(0).SetActive(false);
    }
}

void LevelSelectionManager::Update() {
    UpdatePlayerSettings();
    // Every frame the back key is held asks for the menu again, until the scene changes.
    if (rh::Input::GetKey("escape")) rh::SceneManager::LoadSceneAsync("MainMenu");
}

void LevelSelectionManager::LevelSelectBtn(int ab) {
    const GameManager& game = GameManager::Instance();
    if (game.isSound) LevelselectSound->Play();
    if (game.isVibrate) SuccessPulse();
    rh::PlayerPrefs::SetInt("LevelNo", ab);
    outlets::ShowCustomBanner();
    // Reachability only picks the panel; the coroutine asks for the interstitial either way.
    const bool online = rh::Application::internetReachability() != rh::NetworkReachability::NotReachable;
    (online ? LoadingAd : Loading)->SetActive(true);
    StartCoroutine(NextSceenLoad());
}

// The load is requested 4.5 s after the press, in game time, so a stopped time scale would hold it
// back.
rh::Routine LevelSelectionManager::NextSceenLoad() {
    co_await rh::WaitForSeconds{4.0};
    outlets::ShowInterstitial("Level Selection");
    co_await rh::WaitForSeconds{0.5};
    outlets::HideCustomBanner();
    rh::SceneManager::LoadSceneAsync("GamePlay");
}

void LevelSelectionManager::BackToMainMenu() {
    PlayClick();
    rh::SceneManager::LoadSceneAsync("MainMenu");
}
