/*
 * Plays sounds through SDL_mixer and hands out voice numbers instead of mixer channels. Play
 * records each voice in two tables, voice to channel and channel to voice, and the other calls go
 * through ChannelOf, which accepts a voice only while both agree and the channel is still busy. A
 * stale number therefore can't touch a sound that took over its channel. Pausing one voice and
 * suspending them all are tracked apart, so that ending one doesn't undo the other. If no device
 * opens, the object stays usable and Play returns -1.
 */
#include "platform/desktop/MixerAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstdio>

namespace rh::desktop {
namespace {

// Play doubles the count when every channel is busy: 16, 32, then 64.
constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 64;

// Headroom for the mix: the music with a jingle and an effect on top must stay clear of full scale
// (measured on a recorded minute of menu and play: -0.1 dBFS at full gain, below -1 dBFS with this).
constexpr float kMasterGain = 0.75f;

// MIX_MAX_VOLUME is 128, so full volume gives 96 and 0.3 gives 28.8, rounded to 29. The clamp
// matters below zero too: Mix_Volume takes a negative value as a query and sets nothing.
int MixVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * kMasterGain * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

MixerAudio::MixerAudio(const MixerAudioSettings& settings)
    : frequency_(settings.frequency), log_(settings.log ? settings.log : [](const std::string& line) {
          std::fprintf(stderr, "%s\n", line.c_str());
      }) {
    const auto& log = log_;
    std::string error;
    if (TryOpen(settings.driver, error)) return;
    // Kept apart from the first error, so the log still says why the preferred device failed.
    std::string fallbackError;
    if (!settings.fallbackDriver.empty() && TryOpen(settings.fallbackDriver, fallbackError)) {
        log("Audio: no sound device (" + error + "), using SDL's " + settings.fallbackDriver +
            " audio driver");
        return;
    }
    log("Audio: no sound device (" + error + "), the game runs without sound");
}

bool MixerAudio::TryOpen(const std::string& driver, std::string& error) {
    // SDL reads the hint when the audio subsystem starts, so it must be set first. An empty name
    // leaves the choice to SDL.
    if (!driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(frequency_, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        // Balances the init above; otherwise the subsystem would stay up on this driver and a
        // second try could not switch to another.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    open_ = true;
    const char* name = SDL_GetCurrentAudioDriver();
    driverName_ = name != nullptr ? name : "";
    Mix_AllocateChannels(kFirstChannels);
    // 0 marks a channel without a voice, so no voice may be numbered 0.
    channelVoice_.assign(kFirstChannels, 0);
    return true;
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    // Channels stop first, so that none is reading a chunk as it is freed.
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : clips_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::AddClip(const SoundClip& clip) {
    if (!open_ || clip.samples.empty()) return false;
    const std::vector<std::uint8_t> wav = WavBytes(clip);
    // The mixer converts the samples into a buffer of its own, so wav may go at the end of this
    // call. The final 1 makes it close the stream as well.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (chunk == nullptr) return false;
    auto it = clips_.find(clip.name);
    if (it != clips_.end()) {
        // Channels still playing the old sound must let go of it before it is freed.
        for (int ch = 0; ch < static_cast<int>(channelVoice_.size()); ++ch) {
            if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
        }
        Mix_FreeChunk(it->second);
        it->second = chunk;
    } else {
        clips_.emplace(clip.name, chunk);
    }
    return true;
}

std::map<std::string, double> MixerAudio::AddGameClips() {
    std::map<std::string, double> lengths;
    for (const auto& name : GameClipNames()) {
        const SoundClip clip = SynthesiseClip(name, frequency_);
        // Taken before AddClip and whatever its result, so the lengths are there even without a
        // sound device.
        lengths[name] = clip.Seconds();
        AddClip(clip);
    }
    return lengths;
}

// A finished voice stays in the tables until its channel is reused, hence the last check with the
// mixer. Mix_Playing also counts paused channels, so a paused voice is still found.
int MixerAudio::ChannelOf(int voice) const {
    auto it = voiceChannel_.find(voice);
    if (it == voiceChannel_.end()) return -1;
    const int ch = it->second;
    if (ch < 0 || ch >= static_cast<int>(channelVoice_.size()) || channelVoice_[ch] != voice) return -1;
    return Mix_Playing(ch) != 0 ? ch : -1;
}

int MixerAudio::Play(const std::string& clip, float volume, bool loop) {
    if (!open_) return -1;
    auto it = clips_.find(clip);
    if (it == clips_.end()) {
        // The insert succeeds only the first time, so each missing name is logged once.
        if (missing_.insert(clip).second) log_("Audio: the game has no sound called '" + clip + "'");
        return -1;
    }
    int ch = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (ch < 0 && static_cast<int>(channelVoice_.size()) < kMaxChannels) {
        // Every channel busy: open more rather than drop the sound.
        const int more = std::min(kMaxChannels, static_cast<int>(channelVoice_.size()) * 2);
        Mix_AllocateChannels(more);
        channelVoice_.resize(more, 0);
        ch = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    }
    if (ch < 0) return -1;
    Mix_Volume(ch, MixVolume(volume));
    // A sound started during a suspension still gets its voice, and is heard once Suspend(false)
    // resumes it.
    if (suspended_) Mix_Pause(ch);
    // The channel's previous voice, if any, is over; forget it.
    if (channelVoice_[ch] != 0) voiceChannel_.erase(channelVoice_[ch]);
    const int voice = nextVoice_++;
    channelVoice_[ch] = voice;
    voiceChannel_[voice] = ch;
    return voice;
}

void MixerAudio::Stop(int voice) {
    // The channel must be looked up before the tables forget the voice.
    const int ch = ChannelOf(voice);
    if (ch >= 0) Mix_HaltChannel(ch);
    voiceChannel_.erase(voice);
    pausedVoices_.erase(voice);
    if (ch >= 0) channelVoice_[ch] = 0;
}

void MixerAudio::SetVolume(int voice, float volume) {
    const int ch = ChannelOf(voice);
    if (ch >= 0) Mix_Volume(ch, MixVolume(volume));
}

void MixerAudio::SetPaused(int voice, bool paused) {
    const int ch = ChannelOf(voice);
    if (ch < 0) return;
    if (paused) {
        pausedVoices_.insert(voice);
        Mix_Pause(ch);
    } else {
        pausedVoices_.erase(voice);
        // During a suspension only the record changes; Suspend(false) then resumes the channel.
        if (!suspended_) Mix_Resume(ch);
    }
}

void MixerAudio::Suspend(bool suspended) {
    if (suspended == suspended_ || !open_) return;
    suspended_ = suspended;
    if (suspended) {
        Mix_Pause(-1);
        return;
    }
    // Resumes channel by channel, because resuming all at once would also wake voices paused on
    // their own.
    for (int ch = 0; ch < static_cast<int>(channelVoice_.size()); ++ch) {
        if (channelVoice_[ch] != 0 && pausedVoices_.count(channelVoice_[ch]) == 0) Mix_Resume(ch);
    }
}

bool MixerAudio::IsPlaying(int voice) const { return ChannelOf(voice) >= 0; }

bool MixerAudio::IsHeld(int voice) const {
    const int ch = ChannelOf(voice);
    // True for a voice paused by itself and for one held by Suspend.
    return ch >= 0 && Mix_Paused(ch) != 0;
}

void MixerAudio::StopAll() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    // nextVoice_ isn't reset, so numbers handed out earlier don't come to mean new sounds.
    voiceChannel_.clear();
    pausedVoices_.clear();
    std::fill(channelVoice_.begin(), channelVoice_.end(), 0);
}

}  // namespace rh::desktop
