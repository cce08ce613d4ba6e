/*
 * Runs the main menu: its dialogs, its links, the rewarded-ad offer and the way into play. Start
 * hides the interface and UIShowing brings it back a second later together with the banners. The
 * exit, policy and reward dialogs share one guard, isPress, which is set when one opens and
 * cleared when it is answered; while it is set, the back key does nothing. Delayed steps are
 * scheduled by operation name, so those names have to match the ones given in Bind.
 */
#include "frontend/MenuScript.h"

#include "ads/AdOutlet.h"
#include "analytics/PellowAnalytics.h"
#include "frontend/BgSoundController.h"
#include "platform/engine/AppServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/PlayerSettings.h"
#include "platform/engine/RenderSettings.h"
#include "state/GameManager.h"
#include "state/_PlayerPrefs.h"

RH_REGISTER(MenuScript);

namespace {
constexpr int kCoinsPerRewardedAd = 300;
constexpr double kPlayDelay = 6.0;
constexpr double kNoticeTime = 2.0;
}  // namespace

void MenuScript::Bind(rh::Binder<MenuScript>& b) {
    BindPanel(b);
    b.Field("Ui", &MenuScript::Ui)
        .Field("MainUI", &MenuScript::MainUI)
        .Field("ExitDailog", &MenuScript::ExitDailog)
        .Field("policy", &MenuScript::policy)
        .Field("loading", &MenuScript::loading)
        .Field("PlayBtnSound", &MenuScript::PlayBtnSound)
        .Field("RewradedAdPopUp", &MenuScript::RewradedAdPopUp)
        .Field("NoInternetPopUp", &MenuScript::NoInternetPopUp)
        .Field("AdNotLoadedePopUp", &MenuScript::AdNotLoadedePopUp)
        .Field("siteLink", &MenuScript::siteLink)
        .Field("moreGamesLink", &MenuScript::moreGamesLink)
        .Op("BtnPlay", &MenuScript::BtnPlay)
        .Op("JeepSelectionBtn", &MenuScript::JeepSelectionBtn)
        .Op("BtnExit", &MenuScript::BtnExit)
        .Op("BtnYes", &MenuScript::BtnYes)
        .Op("BtnNo", &MenuScript::BtnNo)
        .Op("BtnPrivacyPolicy", &MenuScript::BtnPrivacyPolicy)
        .Op("BtnAccept", &MenuScript::BtnAccept)
        .Op("RateUs", &MenuScript::RateUs)
        .Op("BtnSiteLink", &MenuScript::BtnSiteLink)
        .Op("BtnMoreGames", &MenuScript::BtnMoreGames)
        .Op("ShowrewardedAdPopUp", &MenuScript::ShowrewardedAdPopUp)
        .Op("NoRewardedbtn", &MenuScript::NoRewardedbtn)
        .Op("YesRewardedbtn", &MenuScript::YesRewardedbtn)
        .Op("SucessAd", &MenuScript::SucessAd)
        .Op("FailAd", &MenuScript::FailAd)
        .Op("CloseAdPopUps", &MenuScript::CloseAdPopUps)
        .Op("MusicSliderHandler", &MenuScript::MusicSliderHandler)
        // Scheduled by name after Play's delay.
        .Op("LevelLoad", &MenuScript::LevelLoad);
}

void MenuScript::Start() {
    if (!instance) instance = this;
    if (auto* music = BgSoundController::Instance()) music->MenuMusic();
    // The scene before may have left time slowed or stopped, and UIShowing waits in game time: at
    // scale 0 the interface would stay hidden.
    rh::Time::SetTimeScale(1.0f);
    for (auto& element : Ui) element->SetActive(false);
    isPress = false;
    ClearSwitchFlags();
    GameManager& game = GameManager::Instance();
    // Only lifts the pause; with sound off, the listener stays as it was.
    if (game.isSound) rh::AudioListener::SetPause(false);
    rh::AudioSource* music = MusicSource();
    if (music) {
        // Sound effects may be paused engine-wide; the music follows only its own switch.
        music->ignoreListenerPause = true;
        music->Play();
    }
    CheckAtStart();
    rh::Application::SetSleepTimeout(rh::SleepTimeout::NeverSleep);
    // Music that is switched off still plays, at volume 0.
    if (music) music->SetVolume(game.isMusic ? 0.8f : 0.0f);
    rh::PlayerPrefs::SetInt("ConsentSet", 1);
    StartCoroutine(UIShowing());
}

// Runs at the start and again after the policy is accepted, so the banners are asked for both
// times.
rh::Routine MenuScript::UIShowing() {
    co_await rh::WaitForSeconds{1.0};
    outlets::ShowBannerRight();
    outlets::ShowBannerLeft();
    outlets::HideCustomBanner();
    for (auto& element : Ui) element->SetActive(true);
}

void MenuScript::Update() {
    // The sky turns behind the menu, and holds still for a player who asked for reduced motion.
    if (!rh::PlayerSettings::ReducedMotion())
        rh::Sky().SetFloat("_Rotation", static_cast<float>(rh::Time::time()) * SkyRotateSpeed);
    UpdatePlayerSettings();
    // Held, not just pressed: BtnExit sets the guard, so the dialog opens once.
    if (rh::Input::GetKey("escape") && !isPress) BtnExit();
}

// Setting the guard first makes further calls return at once, including those from a held back
// key, until BtnNo clears it.
void MenuScript::BtnExit() {
    if (isPress) return;
    isPress = true;
    ExitDailog->SetActive(true);
    MainUI->SetActive(false);
}

void MenuScript::BtnYes() {
    PlayClick();
    rh::Application::Quit();
}

void MenuScript::BtnNo() {
    PlayClick();
    MainUI->SetActive(true);
    isPress = false;
    ExitDailog->SetActive(false);
}

// The guard is set here and not cleared again on this path, which keeps the back key from opening
// the exit dialog over the loading panel. The next menu's Start clears it.
void MenuScript::BtnPlay() {
    MainUI->SetActive(false);
    const GameManager& game = GameManager::Instance();
    if (game.isSound) PlayBtnSound->Play();
    if (game.isVibrate) SuccessPulse();
    isPress = true;
    loading->SetActive(true);
    outlets::ShowCustomBanner();
    if (PellowAnalytics::instance) PellowAnalytics::instance->PlayBtnPress();
    Invoke("LevelLoad", kPlayDelay);
}

// Until the demo has been played the player goes straight into the gameplay scene; after that,
// Play leads to the level selection.
void MenuScript::LevelLoad() {
    outlets::HideCustomBanner();
    if (rh::PlayerPrefs::GetInt("DemoPlayed") == 0)
        rh::SceneManager::LoadSceneAsync("GamePlay");
    else
        rh::SceneManager::LoadSceneAsync("LevelSelction");
}

void MenuScript::JeepSelectionBtn() {
    MainUI->SetActive(false);
    PlayClick();
    if (GameManager::Instance().isVibrate) SuccessPulse();
    loading->SetActive(true);
    outlets::ShowCustomBanner();
    // This game has no vehicle selection: the operation named here does not exist, so nothing follows.
    Invoke("JeepSelectionSceen", kPlayDelay);
}

// Does nothing while another dialog holds the guard, so the policy cannot open over the exit
// dialog.
void MenuScript::BtnPrivacyPolicy() {
    if (isPress) return;
    PlayClick();
    isPress = true;
    policy->SetActive(true);
    MainUI->SetActive(false);
}

// Releases the guard and stores the acceptance before the ads are initialized; keep that order.
void MenuScript::BtnAccept() {
    PlayClick();
    MainUI->SetActive(true);
    isPress = false;
    _PlayerPrefs::SetPolicy(1);
    policy->SetActive(false);
    StartCoroutine(UIShowing());
    outlets::InitializeAds();
}

// The ad manager reports the rating a second time when it opens the store page.
void MenuScript::RateUs() {
    PlayClick();
    if (PellowAnalytics::instance) PellowAnalytics::instance->Rateus();
    _PlayerPrefs::SetRateUs(1);
    outlets::RateUs();
}

// An empty link is logged and opens nothing; the second argument serves only to name the missing
// link in that message.
void MenuScript::OpenLink(const std::string& link, const char* what) {
    PlayClick();
    if (link.empty()) {
        rh::Debug::LogError(std::string("MenuScript: no address is set for the ") + what);
        return;
    }
    rh::Application::OpenURL(link);
}

void MenuScript::BtnSiteLink() { OpenLink(siteLink, "web site"); }

void MenuScript::BtnMoreGames() { OpenLink(moreGamesLink, "more-games page"); }

// The main interface stays visible behind this popup, unlike with the exit and policy dialogs.
void MenuScript::ShowrewardedAdPopUp() {
    PlayClick();
    isPress = true;
    RewradedAdPopUp->SetActive(true);
}

void MenuScript::NoRewardedbtn() {
    PlayClick();
    isPress = false;
    RewradedAdPopUp->SetActive(false);
}

// Online, the ad's answer leads to SucessAd or FailAd; offline, a notice shows for two seconds.
// The guard from the popup stays set on every path until the matching handler clears it.
void MenuScript::YesRewardedbtn() {
    PlayClick();
    RewradedAdPopUp->SetActive(false);
    if (rh::Application::internetReachability() != rh::NetworkReachability::NotReachable) {
        // Exactly one of the two answers follows; the guard stays set until it does.
        const rh::Ref<MenuScript> self(this);
        // The answer can come after the menu has gone, so the callbacks hold a Ref and test it
        // instead of using a bare pointer.
        outlets::ShowRewardedAd(
            [self] {
                if (self) self->SucessAd();
            },
            [self] {
                if (self) self->FailAd();
            },
            "Coins Reward");
        return;
    }
    NoInternetPopUp->SetActive(true);
    Invoke("CloseAdPopUps", kNoticeTime);
}

// Adds to the stored balance, so 450 becomes 750. CoinBalanceText reads the same key each frame
// and shows the new sum.
void MenuScript::SucessAd() {
    isPress = false;
    rh::PlayerPrefs::SetInt("Coins", rh::PlayerPrefs::GetInt("Coins") + kCoinsPerRewardedAd);
}

// Leaves the guard set while the notice is up; CloseAdPopUps clears it two seconds later.
void MenuScript::FailAd() {
    AdNotLoadedePopUp->SetActive(true);
    Invoke("CloseAdPopUps", kNoticeTime);
}

// Closes all three popups whichever is open, so the offline notice and the failed ad can share it
// as their timed end.
void MenuScript::CloseAdPopUps() {
    isPress = false;
    RewradedAdPopUp->SetActive(false);
    AdNotLoadedePopUp->SetActive(false);
    NoInternetPopUp->SetActive(false);
}

// Takes no value from the slider: it applies the stored volume, so the new value has to be stored
// before this runs.
void MenuScript::MusicSliderHandler() { SetMusicVolume(_PlayerPrefs::GetMusicVolume()); }
