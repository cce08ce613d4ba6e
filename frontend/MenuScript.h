#pragma once
// The main menu "MainMenu": Play (the tutorial first, the level selection after it), the exit dialog,
// the privacy policy, rating, two outside links and a rewarded offer of coins, with the settings panel.
// One class-wide guard, isPress, holds the menu while a dialog, a panel or Play's delay is up.
#include <string>

#include "frontend/SettingsPanel.h"
#include "platform/engine/Component.h"
#include "platform/engine/List.h"

class MenuScript : public rh::Component, public SettingsPanel {
public:
    MenuScript() : SettingsPanel(isPress, &MainUI) {}

    rh::List<rh::Ref<rh::GameObject>> Ui;  // appear one second after the menu opens
    rh::Ref<rh::GameObject> MainUI;
    rh::Ref<rh::GameObject> ExitDailog;
    rh::Ref<rh::GameObject> policy;
    rh::Ref<rh::GameObject> loading;
    rh::Ref<rh::AudioSource> PlayBtnSound;
    rh::Ref<rh::GameObject> RewradedAdPopUp;
    rh::Ref<rh::GameObject> NoInternetPopUp;
    rh::Ref<rh::GameObject> AdNotLoadedePopUp;
    // The studio's web site and the store's page listing its games.
    std::string siteLink;
    std::string moreGamesLink;

    static inline bool isPress = false;
    static inline rh::Ref<MenuScript> instance;

    void Start() override;
    void Update() override;

    void BtnPlay();
    void JeepSelectionBtn();
    void BtnExit();
    void BtnYes();
    void BtnNo();
    void BtnPrivacyPolicy();
    void BtnAccept();
    void RateUs();
    void BtnSiteLink();
    void BtnMoreGames();
    void ShowrewardedAdPopUp();
    void NoRewardedbtn();
    void YesRewardedbtn();
    void SucessAd();
    void FailAd();
    void CloseAdPopUps();
    void MusicSliderHandler();

    static void Bind(rh::Binder<MenuScript>& b);

private:
    void LevelLoad();
    rh::Routine UIShowing();
    void OpenLink(const std::string& link, const char* what);

    float SkyRotateSpeed = 0.5f;
};
