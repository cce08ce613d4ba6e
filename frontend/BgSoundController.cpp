#include "frontend/BgSoundController.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "state/GameManager.h"

RH_REGISTER(BgSoundController);

void BgSoundController::Bind(rh::Binder<BgSoundController>& b) {
    b.Field("clips", &BgSoundController::clips)
        .Field("introOnStart", &BgSoundController::introOnStart)
        .Op("GamplayBGMusic", &BgSoundController::GamplayBGMusic)
        .Op("NormalBgMusic", &BgSoundController::NormalBgMusic)
        .Op("IntroMusic", &BgSoundController::IntroMusic)
        .Op("LevelMusic", &BgSoundController::LevelMusic)
        .Op("MenuMusic", &BgSoundController::MenuMusic);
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

namespace {
void Loop(rh::AudioSource* source, const rh::List<std::string>& clips, size_t index) {
    if (source == nullptr || index >= clips.size()) return;
    if (source->clip == clips[index] && source->isPlaying()) return;
    source->clip = clips[index];
    source->loop = true;
    source->Play();
}
}  // namespace

void BgSoundController::LevelMusic() {
    if (!audioSource) audioSource = GetComponent<rh::AudioSource>();
    Loop(audioSource.get(), clips, 2);
}

void BgSoundController::MenuMusic() {
    if (!audioSource) audioSource = GetComponent<rh::AudioSource>();
    // Only back from a level: the intro hands over to the menu music by itself.
    if (audioSource && clips.size() > 2 && audioSource->clip == clips[2]) Loop(audioSource.get(), clips, 1);
}

void BgSoundController::NormalBgMusic() { Switch(1, 0.7f); }

rh::Routine BgSoundController::IntroMusic() {
    audioSource->clip = clips[0];
    // Music switched off silences the intro too, as it does every other tune.
    audioSource->SetVolume(GameManager::Instance().isMusic ? 0.85f : 0.0f);
    audioSource->Play();
    co_await rh::WaitForSecondsRealtime{12.6};
    audioSource->clip = clips[1];
    audioSource->loop = true;
    audioSource->Play();
}
