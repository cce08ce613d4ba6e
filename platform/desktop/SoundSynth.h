#pragma once
// The game's own sounds, synthesised as PCM when the game starts: effects and two short music loops.
// Music and the trolley's rumble are rendered around a circle, so each loop's end runs seamlessly into its
// start.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rh::desktop {

inline constexpr int kSynthRate = 44100;

struct SoundClip {
    std::string name;
    int sampleRate = kSynthRate;
    std::vector<std::int16_t> samples;  // mono
    bool loops = false;                 // made to be played looping

    double Seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

// The names the game's scenes play: "click", "ok", "play", "level_select", "checkpoint", "win" (and
// "game_win", the same), "fail", "trolley" (a loop), "pickup", "jump", "land", "music_intro" (once, at the
// splash), "music_menu" and "music_gameplay" (loops).
const std::vector<std::string>& GameClipNames();

// No samples for a name the game does not have.
SoundClip SynthesiseClip(std::string_view name, int sampleRate = kSynthRate);

// The clip as a RIFF WAVE file in memory (16-bit mono), which the mixer loads and converts.
std::vector<std::uint8_t> WavBytes(const SoundClip& clip);

}  // namespace rh::desktop
