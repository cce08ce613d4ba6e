#pragma once
// Audio output through SDL2_mixer. Machines without a sound device still run: the mixer falls back to SDL's
// dummy driver (sound is mixed and timed, then dropped), and if even that fails, to no output at all.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/desktop/SoundSynth.h"
#include "platform/engine/AudioOutput.h"

struct Mix_Chunk;

namespace rh::desktop {

struct MixerAudioSettings {
    std::string driver;  // empty: SDL's own choice (and its SDL_AUDIODRIVER variable)
    std::string fallbackDriver = "dummy";
    int frequency = 44100;
    // Where the single line about a missing device goes; stderr when empty.
    std::function<void(const std::string&)> log;
};

class MixerAudio final : public AudioOutput {
public:
    explicit MixerAudio(const MixerAudioSettings& settings = {});
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // False when no driver opened: every Play then returns -1 and nothing else happens.
    bool HasOutput() const { return open_; }
    const std::string& DriverName() const { return driverName_; }

    // Adds or replaces a clip under its name; false when the mixer cannot take it (or there is no output).
    bool AddClip(const SoundClip& clip);
    // Synthesises and adds every clip of GameClipNames(); returns each one's length in seconds (also without
    // output, so that one-shot sounds still end on time).
    std::map<std::string, double> AddGameClips();
    bool HasClip(const std::string& name) const { return clips_.count(name) != 0; }

    // A voice stays playing while paused; it ends when a one-shot clip finishes or when stopped.
    // An unknown clip is logged once and not played; a voice id that has ended is ignored.
    int Play(const std::string& clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    void SetPaused(int voice, bool paused) override;
    bool IsPlaying(int voice) const override;
    // Playing but held where it is (by the engine's pause or the game being in the background).
    bool IsHeld(int voice) const;
    void StopAll();
    // Holds every voice while the game is in the background, then lets go of those the game has not
    // paused itself: a voice the engine silenced stays silent when the game returns.
    void Suspend(bool suspended);
    bool Suspended() const { return suspended_; }

private:
    bool TryOpen(const std::string& driver, std::string& error);
    // The mixer channel of a voice that is still the one on it, or -1.
    int ChannelOf(int voice) const;

    int frequency_;
    std::function<void(const std::string&)> log_;
    std::unordered_set<std::string> missing_;  // unknown clips already logged
    bool open_ = false;
    std::string driverName_;
    std::unordered_map<std::string, Mix_Chunk*> clips_;
    std::unordered_map<int, int> voiceChannel_;
    std::vector<int> channelVoice_;
    std::unordered_set<int> pausedVoices_;
    bool suspended_ = false;
    int nextVoice_ = 1;
};

}  // namespace rh::desktop
