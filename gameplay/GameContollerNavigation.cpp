// The panels' buttons: pause and resume, replay, next level and the ways back to the menus. Every way
// out shows a loading panel and changes the scene after a fixed delay.
#include "gameplay/GameContoller.h"
#include "gameplay/Outlets.h"
#include "gameplay/TimeCount.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "state/GameManager.h"
#include "state/LevelRules.h"

using rh::PlayerPrefs;

namespace {
// Marks the source to ignore the listener's pause before playing it, so the click is still heard
// when the listener is paused, as BtnPause does right after this call.
void PlayClickThroughPause(rh::AudioSource& click) {
    click.ignoreListenerPause = true;
    if (GameManager::Instance().isSound) click.Play();
}
}  // namespace

void GameContoller::BtnPause() {
    GameManager& gm = GameManager::Instance();
    if (TimeCount::instance) TimeCount::instance->timerIsRunning = false;
    PlayClickThroughPause(*click);
    rh::AudioListener::SetPause(true);
    if (gm.isVibrate) outlets::WarningPulse();
    popups[1]->SetActive(true);
    SetGamePlayUIDrawing(false);
    ActionBtn->SetActive(false);
    SprintBtn->SetActive(false);
    if (outlets::HasAdManager()) outlets::ShowCustomBanner();
    // The wait in ShowChart runs in real time, so the interstitial still comes 0.35 s later
    // although the time scale drops to zero below.
    StartCoroutine(ShowChart("Pause"));
    rh::Time::SetTimeScale(0.0f);
}

// Closes the lives-restored panel as well as the pause panel, so it also ends the rewarded
// continue. Clearing gameover matters there: LevelFailed set it, and LevelWin returns early while
// it is set.
void GameContoller::BtnResume() {
    GameManager& gm = GameManager::Instance();
    popups[6]->SetActive(false);
    gm.gameover = false;
    if (outlets::HasAdManager()) outlets::HideCustomBanner();
    rh::Time::SetTimeScale(1.0f);
    if (gm.CurrentLevel >= 5 && TimeCount::instance) {
        TimeCount& timer = *TimeCount::instance;
        timer.timerIsRunning = true;
        timer.AdTimerTextBG->SetActive(false);
        // Tops up a nearly spent timer: 12 s left becomes 20, exactly 15 also becomes 20, and 16
        // stays 16.
        if (timer.timeRemaining <= 15.0f) timer.timeRemaining = 20.0f;
    }
    // With sound off the listener stays paused, as BtnPause or LevelFailed left it.
    if (gm.isSound) {
        rh::AudioListener::SetPause(false);
        click->Play();
    }
    popups[1]->SetActive(false);
    SetGamePlayUIDrawing(true);
    if (RulesOf(gm.CurrentLevel).buttonsOnResume) {
        ActionBtn->SetActive(true);
        SprintBtn->SetActive(true);
    }
}

void GameContoller::BtnMenu() { LeaveAfterAd("Main Menu from Gameplay", "LoadLevel"); }

void GameContoller::LoadLevel() {
    if (outlets::HasAdManager()) outlets::HideCustomBanner();
    rh::SceneManager::LoadSceneAsync("MainMenu");
}

void GameContoller::LevelSelectionScene() {
    LeaveAfterAd("LevelSelection From Gameplay", "LoadSelectionLevel");
}

// Shared exit to the menus; loader is the name of the method that Invoke runs, either LoadLevel or
// LoadSelectionLevel. ShowChart2 asks for the interstitial after about 4.35 s (4.0 plus 0.35),
// which leaves some 1.65 s before the scene change at 6 s.
void GameContoller::LeaveAfterAd(const std::string& adLocation, const char* loader) {
    PlayClickThroughPause(*click);
    // The pause and failure panels leave the time scale at zero, so it is set back before the
    // delayed exit starts.
    rh::Time::SetTimeScale(1.0f);
    popups[2]->SetActive(false);
    StartCoroutine(ShowChart2(adLocation));
    if (outlets::InternetReachable())
        LoadingAd->SetActive(true);
    else
        Loading->SetActive(true);
    Invoke(loader, 6.0);
}

void GameContoller::LoadSelectionLevel() {
    if (outlets::HasAdManager()) outlets::HideCustomBanner();
    rh::SceneManager::LoadSceneAsync("LevelSelction");
}

void GameContoller::BtnReplay() {
    GameManager& gm = GameManager::Instance();
    rh::Time::SetTimeScale(1.0f);
    PlayClickThroughPause(*click);
    // LevelWin sets this flag and LevelResult stops its clock while it is set, so a replay has to
    // clear it to be timed.
    if (gm.win) gm.win = false;
    popups[2]->SetActive(false);
    popups[3]->SetActive(false);
    popups[4]->SetActive(false);
    Loading->SetActive(true);
    outlets::LevelRestarted(LevelText(gm.CurrentLevel));
    StartCoroutine(LoadCurrentScene());
}

rh::Routine GameContoller::LoadCurrentScene() {
    // Real time keeps this delay the same whatever the time scale is.
    co_await rh::WaitForSecondsRealtime{5.8};
    if (outlets::HasAdManager()) outlets::HideCustomBanner();
    rh::SceneManager::LoadScene(rh::SceneManager::ActiveSceneName());
}

void GameContoller::BtnNextLevel() {
    GameManager& gm = GameManager::Instance();
    rh::AudioListener::SetPause(true);
    rh::Time::SetTimeScale(1.0f);
    popups[3]->SetActive(false);
    if (gm.isVibrate) outlets::SuccessPulse();
    if (gm.isSound) click->Play();
    Loading->SetActive(true);
    // After the last regular level comes the level selection; the tutorial's index is never a next level.
    const int next = PlayerPrefs::GetInt("LevelNo") + 1;
    // Kept in a member because LoadNextScene reads it only after its wait. When the selection
    // comes next, the stored LevelNo stays unchanged.
    nextIsSelection_ = next > kLastRegularLevel;
    if (!nextIsSelection_) PlayerPrefs::SetInt("LevelNo", next);
    StartCoroutine(LoadNextScene());
}

rh::Routine GameContoller::LoadNextScene() {
    co_await rh::WaitForSecondsRealtime{5.8};
    if (nextIsSelection_) {
        if (outlets::HasAdManager()) outlets::HideCustomBanner();
        rh::SceneManager::LoadSceneAsync("LevelSelction");
        co_return;
    }
    rh::Debug::Log("Level No Loading " + std::to_string(PlayerPrefs::GetInt("LevelNo")));
    if (outlets::HasAdManager()) outlets::HideCustomBanner();
    // The next level uses the same scene: BtnNextLevel has already stored the new LevelNo, so
    // loading the active scene again is enough.
    rh::SceneManager::LoadScene(rh::SceneManager::ActiveSceneName());
}

// The text is taken by value so that the coroutine keeps its own copy across the wait; a reference
// could outlive the caller's string.
rh::Routine GameContoller::ShowChart(std::string AB) {
    co_await rh::WaitForSecondsRealtime{0.35};
    outlets::ShowInterstitial(AB);
}

// Adds 4 s in front of ShowChart, whose own 0.35 s follows.
rh::Routine GameContoller::ShowChart2(std::string Ab) {
    co_await rh::WaitForSecondsRealtime{4.0};
    StartCoroutine(ShowChart(Ab));
}
