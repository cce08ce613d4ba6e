#pragma once
// The settings panel that the main menu and the level-selection screen both carry: vibration, sound
// effects and music, each stored as 0 never set, 1 off, 2 on, copied into GameManager and applied at once
// to the engine-wide audio pause and the volume of the music player "BG_Sound". Below them the player's
// own settings: the language, reduced motion, high contrast, the text size, sprint as a toggle and the
// controls; a screen whose scene lacks one of their objects simply goes without it.
#include "platform/engine/Audio.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/List.h"
#include "platform/engine/RegistryFwd.h"
#include "platform/engine/Ui.h"

class SettingsPanel {
public:
    rh::Ref<rh::GameObject> setting;
    rh::Ref<rh::Image> btnVibrationOff;
    rh::Ref<rh::Image> btnSoundOff;
    rh::Ref<rh::Image> btnMusicOff;
    rh::Ref<rh::AudioSource> click;
    rh::Ref<rh::Text> languageName;       // the current language, named in itself
    rh::Ref<rh::Image> reducedMotionOff;  // off marks, as the switches above have
    rh::Ref<rh::Image> highContrastOff;
    rh::Ref<rh::Image> sprintToggleOff;
    rh::Ref<rh::Text> textSizeValue;  // "115%"
    rh::Ref<rh::GameObject> accessPanel;
    rh::Ref<rh::GameObject> controlsPanel;
    rh::List<rh::Ref<rh::Text>> bindingTexts;  // one per remappable action, in PlayerSettings' order

    void BtnSetting();
    void BtnCross();
    void HandleVibration();
    void HandleSound();
    void HandleMusic();
    // The next language of the list, stored as the player's choice.
    void BtnLanguage();
    void HandleReducedMotion();
    void HandleHighContrast();
    // The next step of the text size, back to the first after the last.
    void HandleTextSize();
    void HandleSprintToggle();
    void BtnAccessibility();
    void BtnCloseAccessibility();
    void BtnControls();
    void BtnCloseControls();
    // Waits for the next key or pad button for the action at index (PlayerSettings::kRemappable).
    void BtnRemap(int index);
    void BtnResetControls();

    // The music player's audio source, found by its object name; nullptr when the scene has none.
    static rh::AudioSource* MusicSource();
    static void SetMusicVolume(float volume);
    // The haptics library's success pulse, without a plain vibration as fallback.
    static void SuccessPulse();

protected:
    // guard: the screen's isPress. mainUi: the button group hidden while the panel is open, or nullptr.
    SettingsPanel(bool& guard, rh::Ref<rh::GameObject>* mainUi) : guard_(guard), mainUi_(mainUi) {}
    ~SettingsPanel() = default;

    void CheckAtStart();
    void PlayClick();
    void ClearSwitchFlags() { isVibrate = isSound = isMusic = false; }
    // Shows the player's settings as stored; the controls' texts as bound (keyName names a key code).
    void ShowPlayerSettings();
    void ShowBindings();
    void UpdatePlayerSettings();

    template <class T>
    static void BindPanel(rh::Binder<T>& b) {
        b.Field("setting", &T::setting)
            .Field("btnVibrationOff", &T::btnVibrationOff)
            .Field("btnSoundOff", &T::btnSoundOff)
            .Field("btnMusicOff", &T::btnMusicOff)
            .Field("click", &T::click)
            .Op("BtnSetting", &T::BtnSetting)
            .Op("BtnCross", &T::BtnCross)
            .Op("HandleVibration", &T::HandleVibration)
            .Op("HandleSound", &T::HandleSound)
            .Field("languageName", &T::languageName)
            .Field("reducedMotionOff", &T::reducedMotionOff)
            .Field("highContrastOff", &T::highContrastOff)
            .Field("sprintToggleOff", &T::sprintToggleOff)
            .Field("textSizeValue", &T::textSizeValue)
            .Field("accessPanel", &T::accessPanel)
            .Field("controlsPanel", &T::controlsPanel)
            .Field("bindingTexts", &T::bindingTexts)
            .Op("HandleMusic", &T::HandleMusic)
            .Op("BtnLanguage", &T::BtnLanguage)
            .Op("HandleReducedMotion", &T::HandleReducedMotion)
            .Op("HandleHighContrast", &T::HandleHighContrast)
            .Op("HandleTextSize", &T::HandleTextSize)
            .Op("HandleSprintToggle", &T::HandleSprintToggle)
            .Op("BtnAccessibility", &T::BtnAccessibility)
            .Op("BtnCloseAccessibility", &T::BtnCloseAccessibility)
            .Op("BtnControls", &T::BtnControls)
            .Op("BtnCloseControls", &T::BtnCloseControls)
            .Op("BtnRemap", &T::BtnRemap)
            .Op("BtnResetControls", &T::BtnResetControls);
    }

    // True while the function is off: the opposite sense of GameManager's flags of the same names.
    bool isVibrate = false;
    bool isSound = false;
    bool isMusic = false;

private:
    bool& guard_;
    rh::Ref<rh::GameObject>* mainUi_;
};
