/*
 * Tracks which sources are playing by real time, with or without an output to make the sound.
 * Sources register with the audio system on Awake, and the system walks that list to spread a
 * pause and to retire finished one-shots. A source's voice id is -1 while it holds no voice, and
 * calls to the output are made only for ids of 0 or more.
 */
#include "platform/engine/Audio.h"

#include <algorithm>

#include "platform/engine/AudioOutput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"

namespace rh {

RH_REGISTER(AudioSource);

void AudioSource::Bind(Binder<AudioSource>& b) {
    b.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume_)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .Field("mute", &AudioSource::mute)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop);
}

void AudioSource::Awake() { gameObject().engine().audio().sources_.push_back(this); }

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    Stop();
    // The system holds plain pointers, so a source must leave the list before it goes away.
    std::erase(gameObject().engine().audio().sources_, this);
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    AudioSystem& sys = gameObject().engine().audio();
    if (voice_ >= 0 && sys.output_) sys.output_->SetVolume(voice_, mute ? 0.0f : volume_);
}

bool AudioSource::isPlaying() const { return playing_; }

bool AudioSource::audible() const {
    const AudioSystem& sys = gameObject().engine().audio();
    return playing_ && !mute && volume_ > 0.0f && !(sys.pause_ && !ignoreListenerPause);
}

// Restarting drops the old voice first, so a source never holds two. An empty clip therefore acts
// as a stop. The source counts as playing even if the output returns no voice, and its end then
// comes from the clip length alone.
void AudioSource::Play() {
    Engine& engine = gameObject().engine();
    AudioSystem& sys = engine.audio();
    if (!isActiveAndEnabled()) return;
    if (voice_ >= 0 && sys.output_) sys.output_->Stop(voice_);
    voice_ = -1;
    playing_ = !clip.empty();
    if (!playing_) return;
    startedAt_ = engine.time().realTime;
    const bool silenced = sys.pause_ && !ignoreListenerPause;
    // A start during a pause counts as silenced from its first moment, so the whole remaining
    // pause is later added to its start time.
    silencedAt_ = silenced ? startedAt_ : -1.0;
    if (sys.output_) {
        voice_ = sys.output_->Play(clip, mute ? 0.0f : volume_, loop);
        if (voice_ >= 0 && silenced) sys.output_->SetPaused(voice_, true);
    }
    if (!silenced && !mute) engine.Transcript('P', clip);
}

void AudioSource::Stop() {
    AudioSystem& sys = gameObject().engine().audio();
    if (voice_ >= 0 && sys.output_) sys.output_->Stop(voice_);
    voice_ = -1;
    playing_ = false;
}

void AudioSource::ApplyPause(bool paused) {
    if (!playing_ || ignoreListenerPause) return;
    AudioSystem& sys = gameObject().engine().audio();
    const double now = gameObject().engine().time().realTime;
    if (paused && silencedAt_ < 0) {
        silencedAt_ = now;
    } else if (!paused && silencedAt_ >= 0) {
        // Shifting the start keeps the played time intact: started at 10, paused at 12 and resumed
        // at 15 gives a start of 13, so 2 seconds still count as played.
        startedAt_ += now - silencedAt_;
        silencedAt_ = -1.0;
    }
    if (voice_ >= 0 && sys.output_) sys.output_->SetPaused(voice_, paused);
}

void AudioSystem::SetPause(bool paused) {
    // Repeating the current value stops here, so sources see real changes only.
    if (paused == pause_) return;
    pause_ = paused;
    for (AudioSource* s : sources_) s->ApplyPause(paused);
}

double AudioSystem::ClipLength(const std::string& clip) const {
    auto it = lengths_.find(clip);
    return it == lengths_.end() ? 1.0 : it->second;
}

void AudioSystem::Update() {
    const double now = engine_.time().realTime;
    for (AudioSource* s : sources_) {
        // Looping sources have no end to reach, and silenced ones would otherwise run out while
        // their sound stands still.
        if (!s->playing_ || s->loop || s->silencedAt_ >= 0) continue;
        if (now - s->startedAt_ >= ClipLength(s->clip)) {
            s->playing_ = false;
            if (s->voice_ >= 0 && output_) output_->Stop(s->voice_);
            s->voice_ = -1;
        }
    }
}

bool AudioListener::pause() { return Engine::Get().audio().pause(); }
void AudioListener::SetPause(bool paused) { Engine::Get().audio().SetPause(paused); }

}  // namespace rh
