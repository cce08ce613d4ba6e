#pragma once
// The level-selection screen "LevelSelction": one button per level, open up to the stored
// "LevelOpenCount", and the hand-over to "GamePlay" through a loading panel and an interstitial.
#include "frontend/SettingsPanel.h"
#include "platform/engine/Component.h"
#include "platform/engine/List.h"

class LevelSelectionManager : public rh::Component, public SettingsPanel {
public:
    LevelSelectionManager() : SettingsPanel(isPress, nullptr) {}

    // Ordered by level index; each carries a button and, as its first child, the lock marker.
    rh::List<rh::Ref<rh::GameObject>> Levels;
    rh::Ref<rh::GameObject> Loading;    // shown while the device is offline
    rh::Ref<rh::GameObject> LoadingAd;  // shown while it is online: an ad follows
    rh::Ref<rh::AudioSource> LevelselectSound;

    void Start() override;
    void Update() override;
    void LevelSelectBtn(int ab);
    void BackToMainMenu();

    static void Bind(rh::Binder<LevelSelectionManager>& b);

private:
    rh::Routine NextSceenLoad();

    bool isPress = false;
};
