#pragma once
// The settings panel that the main menu and the level-selection screen both carry: vibration, sound
// effects and music, each stored as 0 never set, 1 off, 2 on, copied into GameManager and applied at once
// to the engine-wide audio pause and the volume of the music player "BG_Sound".
#include "platform/engine/Audio.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RegistryFwd.h"
#include "platform/engine/Ui.h"

class SettingsPanel {
public:
    rh::Ref<rh::GameObject> setting;
    rh::Ref<rh::Image> btnVibrationOff;
    rh::Ref<rh::Image> btnSoundOff;
    rh::Ref<rh::Image> btnMusicOff;
    rh::Ref<rh::AudioSource> click;

    void BtnSetting();
    void BtnCross();
    void HandleVibration();
    void HandleSound();
    void HandleMusic();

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
            .Op("HandleMusic", &T::HandleMusic);
    }

    // True while the function is off: the opposite sense of GameManager's flags of the same names.
    bool isVibrate = false;
    bool isSound = false;
    bool isMusic = false;

private:
    bool& guard_;
    rh::Ref<rh::GameObject>* mainUi_;
};
