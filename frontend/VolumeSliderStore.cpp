/*
 * Links a slider to the stored music volume: Start reads it into the slider, and StoreVolume
 * writes back the value it is given.
 */
#include "frontend/VolumeSliderStore.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Ui.h"
#include "state/_PlayerPrefs.h"

RH_REGISTER(VolumeSliderStore);

void VolumeSliderStore::Bind(rh::Binder<VolumeSliderStore>& b) {
    b.Op("StoreVolume", &VolumeSliderStore::StoreVolume);
}

void VolumeSliderStore::Start() {
    auto* slider = GetComponent<rh::Slider>();
    const float stored = _PlayerPrefs::GetMusicVolume();
    // Set without notifying, so restoring the value does not set off the slider's change handlers.
    if (slider != nullptr && stored > 0.0f) slider->SetValueWithoutNotify(stored);
}

void VolumeSliderStore::StoreVolume(float volume) { _PlayerPrefs::SetMusicVolume(volume); }
