#pragma once
// Stores the music-volume slider's value as the music volume ("Volume"), for the menu's slider handler
// to apply; bound to the slider's change before the handler. The slider starts at the stored volume once
// the player has set one (a fresh install reads 0, and then the slider keeps the scene's value).
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

class VolumeSliderStore : public rh::Component {
public:
    void Start() override;
    void StoreVolume(float volume);
    static void Bind(rh::Binder<VolumeSliderStore>& b);
};
