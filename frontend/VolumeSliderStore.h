#pragma once
// Stores the music-volume slider's value as the music volume ("Volume"), for the menu's slider handler
// to apply; bound to the slider's change before the handler.
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

class VolumeSliderStore : public rh::Component {
public:
    void StoreVolume(float volume);
    static void Bind(rh::Binder<VolumeSliderStore>& b);
};
