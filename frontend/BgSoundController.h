#pragma once
// The background music player on "BG_Sound": one player survives every scene load so that loads never
// cut the music; a copy that arrives with a later scene removes itself.
#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"
#include "platform/engine/List.h"
#include "platform/engine/RegistryFwd.h"

class BgSoundController : public rh::Component {
public:
    // Index 0 the intro, 1 the normal background music, 2 the gameplay music.
    rh::List<std::string> clips;
    // Set on the player of the first scene: its music starts with the intro.
    bool introOnStart = false;

    static BgSoundController* Instance() { return instance.get(); }

    void Awake() override;
    void Start() override;
    void GamplayBGMusic();
    void NormalBgMusic();
    // The levels' own loop (clip 2), and the menus' (clip 1) on the way back from a level, at the volume
    // the music switch has set; a tune already playing goes on, and a clip list without that entry
    // changes nothing.
    void LevelMusic();
    void MenuMusic();
    // The intro: clip 0 at 0.85, then the normal music looping once the intro has run 12.6 s of real time.
    rh::Routine IntroMusic();

    static void Bind(rh::Binder<BgSoundController>& b);

private:
    void Switch(long clip, float volume);

    static inline rh::Ref<BgSoundController> instance;
    rh::Ref<rh::AudioSource> audioSource;
};
