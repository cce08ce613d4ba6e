#include "frontend/VolumeSliderStore.h"

#include "platform/engine/Registry.h"
#include "state/_PlayerPrefs.h"

RH_REGISTER(VolumeSliderStore);

void VolumeSliderStore::Bind(rh::Binder<VolumeSliderStore>& b) {
    b.Op("StoreVolume", &VolumeSliderStore::StoreVolume);
}

void VolumeSliderStore::StoreVolume(float volume) { _PlayerPrefs::SetMusicVolume(volume); }
