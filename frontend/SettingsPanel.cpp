#include "frontend/SettingsPanel.h"

#include "platform/engine/Engine.h"
#include "platform/sdk/haptics/Haptics.h"
#include "state/GameManager.h"
#include "state/_PlayerPrefs.h"

namespace {

constexpr int kOff = 1;
constexpr int kOn = 2;
constexpr float kMusicOnVolume = 0.8f;

void StoreOnWhenUnset(int (*get)(), void (*set)(int)) {
    if (get() == 0) set(kOn);
}

}  // namespace

rh::AudioSource* SettingsPanel::MusicSource() {
    rh::GameObject* music = rh::Engine::Get().Find("BG_Sound");
    return music ? music->GetComponent<rh::AudioSource>() : nullptr;
}

void SettingsPanel::SetMusicVolume(float volume) {
    if (rh::AudioSource* music = MusicSource()) music->SetVolume(volume);
}

void SettingsPanel::SuccessPulse() { rh::sdk::Haptics::Success(); }

void SettingsPanel::PlayClick() {
    if (GameManager::Instance().isSound) click->Play();
}

void SettingsPanel::CheckAtStart() {
    StoreOnWhenUnset(&_PlayerPrefs::GetVibration, &_PlayerPrefs::SetVibration);
    StoreOnWhenUnset(&_PlayerPrefs::GetSound, &_PlayerPrefs::SetSound);
    StoreOnWhenUnset(&_PlayerPrefs::GetMusic, &_PlayerPrefs::SetMusic);
    GameManager& game = GameManager::Instance();

    const bool vibrationOn = _PlayerPrefs::GetVibration() == kOn;
    game.isVibrate = vibrationOn;
    btnVibrationOff->SetEnabled(!vibrationOn);
    isVibrate = !vibrationOn;

    const bool soundOn = _PlayerPrefs::GetSound() == kOn;
    game.isSound = soundOn;
    btnSoundOff->SetEnabled(!soundOn);
    isSound = !soundOn;
    rh::AudioListener::SetPause(!soundOn);

    const bool musicOn = _PlayerPrefs::GetMusic() == kOn;
    game.isMusic = musicOn;
    btnMusicOff->SetEnabled(!musicOn);
    isMusic = !musicOn;
    SetMusicVolume(musicOn ? kMusicOnVolume : 0.0f);
}

void SettingsPanel::BtnSetting() {
    PlayClick();
    if (guard_) return;
    if (mainUi_) (*mainUi_)->SetActive(false);
    guard_ = true;
    setting->SetActive(true);
}

void SettingsPanel::BtnCross() {
    PlayClick();
    if (mainUi_) (*mainUi_)->SetActive(true);
    guard_ = false;
    setting->SetActive(false);
}

void SettingsPanel::HandleVibration() {
    PlayClick();
    GameManager& game = GameManager::Instance();
    if (isVibrate) {
        isVibrate = false;
        btnVibrationOff->SetEnabled(false);
        game.isVibrate = true;
        _PlayerPrefs::SetVibration(kOn);
        SuccessPulse();
    } else {
        isVibrate = true;
        btnVibrationOff->SetEnabled(true);
        game.isVibrate = false;
        _PlayerPrefs::SetVibration(kOff);
    }
}

void SettingsPanel::HandleSound() {
    GameManager& game = GameManager::Instance();
    if (isSound) {
        isSound = false;
        btnSoundOff->SetEnabled(false);
        game.isSound = true;
        _PlayerPrefs::SetSound(kOn);
        rh::AudioListener::SetPause(false);
        click->Play();
    } else {
        isSound = true;
        btnSoundOff->SetEnabled(true);
        game.isSound = false;
        _PlayerPrefs::SetSound(kOff);
        rh::AudioListener::SetPause(true);
    }
}

void SettingsPanel::HandleMusic() {
    PlayClick();
    isMusic = !isMusic;
    btnMusicOff->SetEnabled(isMusic);
    GameManager::Instance().isMusic = !isMusic;
    _PlayerPrefs::SetMusic(isMusic ? kOff : kOn);
    SetMusicVolume(isMusic ? 0.0f : kMusicOnVolume);
}
