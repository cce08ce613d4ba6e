#include "frontend/BgSoundController.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"

RH_REGISTER(BgSoundController);

void BgSoundController::Bind(rh::Binder<BgSoundController>& b) {
    b.Field("clips", &BgSoundController::clips)
        .Field("introOnStart", &BgSoundController::introOnStart)
        .Op("GamplayBGMusic", &BgSoundController::GamplayBGMusic)
        .Op("NormalBgMusic", &BgSoundController::NormalBgMusic)
        .Op("IntroMusic", &BgSoundController::IntroMusic);
}

void BgSoundController::Awake() {
    if (instance && instance.get() != this) {
        // The first player keeps its music playing; this copy takes no part.
        rh::Destroy(&gameObject());
        return;
    }
    instance = this;
    rh::DontDestroyOnLoad(&gameObject());
}

void BgSoundController::Start() {
    audioSource = GetComponent<rh::AudioSource>();
    // A copy about to remove itself stays silent.
    if (introOnStart && instance.get() == this) StartCoroutine(IntroMusic());
}

void BgSoundController::Switch(long clip, float volume) {
    audioSource->clip = clips[clip];
    audioSource->Play();
    audioSource->loop = true;
    audioSource->SetVolume(volume);
}

void BgSoundController::GamplayBGMusic() { Switch(2, 0.33f); }

void BgSoundController::NormalBgMusic() { Switch(1, 0.7f); }

rh::Routine BgSoundController::IntroMusic() {
    audioSource->clip = clips[0];
    audioSource->SetVolume(0.85f);
    audioSource->Play();
    co_await rh::WaitForSecondsRealtime{12.6};
    audioSource->clip = clips[1];
    audioSource->loop = true;
    audioSource->Play();
}
