/*
 * Carries out the settings panel's buttons. Each switch updates its stored value, its GameManager
 * flag and its off mark together, while the panel's own flag holds the opposite sense.
 * CheckAtStart brings all of these into line from storage, so the owning screen has to run it
 * before a switch is used. The player's own settings are kept in PlayerSettings and the string
 * table: their handlers change the value there and then redraw the marks and texts from it. guard_
 * refers to the owning screen's flag, so opening and closing the panel is visible to that screen.
 */
#include "frontend/SettingsPanel.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/PlayerSettings.h"
#include "platform/engine/Strings.h"
#include "platform/sdk/haptics/Haptics.h"
#include "state/GameManager.h"
#include "state/_PlayerPrefs.h"

namespace {

constexpr int kOff = 1;
constexpr int kOn = 2;
constexpr float kMusicOnVolume = 0.8f;

// Writes only over 0, so a stored 1 (off) survives every start.
void StoreOnWhenUnset(int (*get)(), void (*set)(int)) {
    if (get() == 0) set(kOn);
}

}  // namespace

rh::AudioSource* SettingsPanel::MusicSource() {
    rh::GameObject* music = rh::Engine::Get().Find("BG_Sound");
    return music ? music->GetComponent<rh::AudioSource>() : nullptr;
}

// Without a music player in the scene the call does nothing; the stored music choice is not
// touched here.
void SettingsPanel::SetMusicVolume(float volume) {
    if (rh::AudioSource* music = MusicSource()) music->SetVolume(volume);
}

void SettingsPanel::SuccessPulse() { rh::sdk::Haptics::Success(); }

void SettingsPanel::PlayClick() {
    if (GameManager::Instance().isSound) click->Play();
}

void SettingsPanel::CheckAtStart() {
    // The defaults go in first, so that a fresh install's 0 does not fail the comparisons with kOn
    // below and start with everything off.
    StoreOnWhenUnset(&_PlayerPrefs::GetVibration, &_PlayerPrefs::SetVibration);
    StoreOnWhenUnset(&_PlayerPrefs::GetSound, &_PlayerPrefs::SetSound);
    StoreOnWhenUnset(&_PlayerPrefs::GetMusic, &_PlayerPrefs::SetMusic);
    GameManager& game = GameManager::Instance();

    const bool vibrationOn = _PlayerPrefs::GetVibration() == kOn;
    game.isVibrate = vibrationOn;
    btnVibrationOff->SetEnabled(!vibrationOn);
    // Inverted on purpose: the handlers read a true flag as "now off, so switch on". A stored 2
    // gives false here, and the next press switches the function off.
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
    ShowPlayerSettings();
}

void SettingsPanel::BtnSetting() {
    PlayClick();
    // When the guard is already held, the press is heard but the panel stays shut.
    if (guard_) return;
    if (mainUi_) (*mainUi_)->SetActive(false);
    guard_ = true;
    setting->SetActive(true);
}

void SettingsPanel::BtnCross() {
    PlayClick();
    // Drops a remap still waiting for a key, so that a key pressed after the panel has closed is
    // not taken as a new binding.
    rh::PlayerSettings::CancelRemap();
    if (accessPanel) accessPanel->SetActive(false);
    if (controlsPanel) controlsPanel->SetActive(false);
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
        // The pulse comes only on switching on, as a sample of what has been enabled.
        SuccessPulse();
    } else {
        isVibrate = true;
        btnVibrationOff->SetEnabled(true);
        game.isVibrate = false;
        _PlayerPrefs::SetVibration(kOff);
    }
}

// Does not open with PlayClick, unlike the other handlers: the click belongs only to switching on,
// and there it has to come after the audio pause is lifted.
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
    // Flipped first, and everything below follows from the new value: true shows the off mark,
    // clears GameManager's flag, stores 1 and sets the volume to 0.
    isMusic = !isMusic;
    btnMusicOff->SetEnabled(isMusic);
    GameManager::Instance().isMusic = !isMusic;
    _PlayerPrefs::SetMusic(isMusic ? kOff : kOn);
    SetMusicVolume(isMusic ? 0.0f : kMusicOnVolume);
}

// ---- the player's own settings

namespace {

void Mark(const rh::Ref<rh::Image>& offMark, bool on) {
    if (offMark) offMark->SetEnabled(!on);
}

// Rounds instead of truncating, so a product just under 115 still shows as 115%.
std::string Percent(float scale) {
    return std::to_string(static_cast<int>(std::lround(scale * 100.0f))) + "%";
}

}  // namespace

void SettingsPanel::ShowPlayerSettings() {
    if (languageName) languageName->text = rh::Engine::Get().strings().current().name;
    Mark(reducedMotionOff, rh::PlayerSettings::ReducedMotion());
    Mark(highContrastOff, rh::PlayerSettings::HighContrast());
    Mark(sprintToggleOff, rh::PlayerSettings::SprintToggle());
    if (textSizeValue) textSizeValue->text = Percent(rh::PlayerSettings::TextScale());
    ShowBindings();
}

void SettingsPanel::ShowBindings() {
    const auto& actions = rh::PlayerSettings::kRemappable;
    // Stops at the shorter of the two lists, so a scene with fewer texts than actions, or none, is
    // accepted.
    for (size_t i = 0; i < actions.size() && i < bindingTexts.size(); ++i) {
        if (!bindingTexts[i]) continue;
        bindingTexts[i]->text = rh::PlayerSettings::BindingName(actions[i]);
    }
}

// A remap is only requested by BtnRemap and completes later, so the texts are refreshed for as
// long as the controls panel is visible.
void SettingsPanel::UpdatePlayerSettings() {
    if (controlsPanel && controlsPanel->activeInHierarchy()) ShowBindings();
}

void SettingsPanel::BtnLanguage() {
    PlayClick();
    rh::Strings& strings = rh::Engine::Get().strings();
    const auto& languages = strings.languages();
    size_t next = 0;
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i].code == strings.current().code) next = (i + 1) % languages.size();
    strings.Select(languages[next].code);
    rh::PlayerPrefs::SetInt(rh::Strings::kStoreKey, languages[next].id);
    ShowPlayerSettings();
}

void SettingsPanel::HandleReducedMotion() {
    PlayClick();
    rh::PlayerSettings::SetReducedMotion(!rh::PlayerSettings::ReducedMotion());
    ShowPlayerSettings();
}

void SettingsPanel::HandleHighContrast() {
    PlayClick();
    rh::PlayerSettings::SetHighContrast(!rh::PlayerSettings::HighContrast());
    ShowPlayerSettings();
}

void SettingsPanel::HandleTextSize() {
    PlayClick();
    const auto& steps = rh::PlayerSettings::kTextScales;
    const float now = rh::PlayerSettings::TextScale();
    // Starts as the first step, which therefore remains the choice when no larger one is found.
    // The search takes the first larger step, so it relies on kTextScales being in ascending
    // order.
    float next = steps.front();
    for (float step : steps) {
        // The margin keeps the current step from counting as larger than itself through a small
        // float difference, which would leave the button stuck on it.
        if (step > now + 0.001f) {
            next = step;
            break;
        }
    }
    rh::PlayerSettings::SetTextScale(next);
    ShowPlayerSettings();
}

void SettingsPanel::HandleSprintToggle() {
    PlayClick();
    rh::PlayerSettings::SetSprintToggle(!rh::PlayerSettings::SprintToggle());
    ShowPlayerSettings();
}

void SettingsPanel::BtnAccessibility() {
    PlayClick();
    if (accessPanel) accessPanel->SetActive(true);
    ShowPlayerSettings();
}

void SettingsPanel::BtnCloseAccessibility() {
    PlayClick();
    if (accessPanel) accessPanel->SetActive(false);
}

void SettingsPanel::BtnControls() {
    PlayClick();
    if (!controlsPanel) return;
    controlsPanel->SetActive(true);
    ShowBindings();
}

void SettingsPanel::BtnCloseControls() {
    PlayClick();
    // Closing the controls also gives up a pending remap, as BtnCross does.
    rh::PlayerSettings::CancelRemap();
    if (controlsPanel) controlsPanel->SetActive(false);
}

void SettingsPanel::BtnRemap(int index) {
    PlayClick();
    const auto& actions = rh::PlayerSettings::kRemappable;
    if (index < 0 || static_cast<size_t>(index) >= actions.size())
        rh::PlayerSettings::CancelRemap();  // a button bound to no action: nothing waits
    else
        rh::PlayerSettings::RequestRemap(actions[static_cast<size_t>(index)]);
    // Redraws at once, so the texts reflect the request or its cancellation without waiting for
    // the next refresh.
    ShowBindings();
}

void SettingsPanel::BtnResetControls() {
    PlayClick();
    // Cancelled before the reset, so that a key still awaited cannot change a binding just
    // restored.
    rh::PlayerSettings::CancelRemap();
    rh::PlayerSettings::ResetBindings();
    ShowBindings();
}
