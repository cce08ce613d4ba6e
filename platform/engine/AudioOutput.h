#pragma once
// Where audio sources send their sound. Headless runs use none; the desktop client plays through a mixer.
#include <string>

namespace rh {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts a clip by name; returns a voice id (negative when it could not play).
    virtual int Play(const std::string& clip, float volume, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    // A silenced voice keeps its place and resumes where it was.
    virtual void SetPaused(int voice, bool paused) = 0;
    virtual bool IsPlaying(int voice) const = 0;
};

}  // namespace rh
