#pragma once
// Audio sources and the engine-wide audio pause. The pause silences every source that is not marked to
// ignore it; a silenced source keeps its place. Sounds reach an AudioOutput (the desktop's mixer) and
// the transcript as 'P' lines when they start audibly.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

namespace rh {

class Engine;
class AudioOutput;

class AudioSource : public Component {
public:
    std::string clip;
    bool loop = false;
    bool playOnAwake = false;
    bool ignoreListenerPause = false;
    bool mute = false;

    float volume() const { return volume_; }
    void SetVolume(float v);
    void Play();
    void Stop();
    bool isPlaying() const;
    // Heard now: playing, not muted and not silenced by the engine-wide pause.
    bool audible() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Bind(Binder<AudioSource>& b);

private:
    friend class AudioSystem;
    void ApplyPause(bool paused);
    float volume_ = 1.0f;
    bool playing_ = false;
    double startedAt_ = 0.0;  // real time; silenced time is added back
    double silencedAt_ = -1.0;
    int voice_ = -1;
};

class AudioSystem {
public:
    explicit AudioSystem(Engine& engine) : engine_(engine) {}
    bool pause() const { return pause_; }
    void SetPause(bool paused);
    void SetOutput(AudioOutput* out) { output_ = out; }
    AudioOutput* output() const { return output_; }
    // Length of a clip, so one-shot sounds stop playing when they end (unknown clips: 1 s).
    void SetClipLength(const std::string& clip, double seconds) { lengths_[clip] = seconds; }
    double ClipLength(const std::string& clip) const;
    void Update();

private:
    friend class AudioSource;
    Engine& engine_;
    bool pause_ = false;
    AudioOutput* output_ = nullptr;
    std::vector<AudioSource*> sources_;
    std::map<std::string, double> lengths_;
};

struct AudioListener {
    static bool pause();
    static void SetPause(bool paused);
};

}  // namespace rh
