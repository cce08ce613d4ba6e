/*
 * Builds sounds from arithmetic alone: a name and a sample rate go in, 16-bit mono samples come
 * out. SynthesiseClip picks a builder, which adds voices to a Track, and Finish scales the sum to
 * a chosen peak. A voice is a function of the seconds since its own start, so where a note falls
 * is left to Add. Because Finish rescales, the gains inside a clip set only its balance, while the
 * peak sets how loud it comes out. WavBytes is a separate step that wraps a finished clip for a
 * loader.
 */
#include "platform/desktop/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>

namespace rh::desktop {
namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

// Equal temperament from MIDI note 69 at 440 Hz: twelve steps double the pitch, so 81 gives 880
// and 57 gives 220.
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A float buffer that notes are mixed into; a circular one wraps what runs past the end to the start.
class Track {
public:
    // The length is cut to whole samples; a circular track must hold at least one, as Add takes
    // positions modulo its size.
    Track(double seconds, int rate, bool circular)
        : rate_(rate), circular_(circular), data_(static_cast<std::size_t>(seconds * rate), 0.0f) {}

    int Rate() const { return rate_; }

    // Adds voice(t) for t in [0, length) seconds, starting at start seconds.
    void Add(double start, double length, const std::function<double(double)>& voice) {
        const auto first = static_cast<long>(std::lround(start * rate_));
        const auto count = static_cast<long>(length * rate_);
        const auto n = static_cast<long>(data_.size());
        // The voice is sampled in time order, once per stored sample, which voices with memory
        // such as Hiss rely on.
        for (long i = 0; i < count; ++i) {
            long at = first + i;
            if (circular_) {
                // % keeps the sign in C++, so the second modulo is for negative positions: with n
                // 100, -3 becomes 97 and 205 becomes 5.
                at = ((at % n) + n) % n;
            } else if (at < 0 || at >= n) {
                continue;
            }
            data_[static_cast<std::size_t>(at)] += static_cast<float>(voice(static_cast<double>(i) / rate_));
        }
    }

    // To 16 bits with the loudest point at peak, faded in and out unless it loops.
    std::vector<std::int16_t> Finish(double peak) const {
        // The tiny floor keeps a silent track from dividing by zero.
        float loudest = 1e-6f;
        for (float s : data_) loudest = std::max(loudest, std::fabs(s));
        const double gain = peak / loudest;
        // At 44100 Hz the fade is 220 samples, about 5 ms, or a quarter of a very short clip; it
        // brings the first and last samples to zero so the ends do not click. A loop gets none, as
        // it would dip at the seam. With a fade of zero neither test below holds, so nothing is
        // divided by it.
        const std::size_t fade = circular_ ? 0 : std::min<std::size_t>(data_.size() / 4, rate_ / 200);
        std::vector<std::int16_t> out(data_.size());
        for (std::size_t i = 0; i < data_.size(); ++i) {
            double v = data_[i] * gain;
            if (i < fade) v *= static_cast<double>(i) / fade;
            if (data_.size() - 1 - i < fade) v *= static_cast<double>(data_.size() - 1 - i) / fade;
            out[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        }
        return out;
    }

private:
    int rate_;
    bool circular_;
    std::vector<float> data_;
};

// Deterministic noise, the same every start.
class Noise {
public:
    double Next() {
        // Unsigned overflow serves as the generator's modulus. The low 8 bits are dropped because
        // they repeat soonest, and the other 24 are scaled to [-1, 1).
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }

private:
    std::uint32_t state_ = 22222u;
};

// A linear rise to 1, then an exponential fall whose clock starts when the attack ends, so the two
// meet without a step. One decay time after the attack the level is about 0.37.
double Envelope(double t, double attack, double decay) {
    return (t < attack ? t / attack : 1.0) * std::exp(-(t - std::min(t, attack)) / decay);
}

// A soft bell-like pluck: a sine with a little of its octave and fifth above, dying away.
auto Pluck(double hz, double gain, double decay) {
    return [=](double t) {
        const double p = kTau * hz * t;
        // The overtones die faster than the fundamental, so the note starts bright and ends close
        // to a plain sine.
        return gain * Envelope(t, 0.004, decay) *
               (std::sin(p) + 0.3 * std::sin(2 * p) * std::exp(-t * 6) +
                0.12 * std::sin(3 * p) * std::exp(-t * 10));
    };
}

// A warm pad: two slightly detuned voices, slow in, slow out over its length.
auto Pad(double hz, double gain, double length) {
    return [=](double t) {
        const double in = std::min(1.0, t / 0.25), out = std::min(1.0, (length - t) / 0.35);
        // The lower of the two ramps wins, so a pad shorter than 0.6 s never reaches full level:
        // at 0.42 s they cross at 0.175 s, at 0.7. The length must match the one given to Add, or
        // the note is cut before it has faded.
        const double shape = std::max(0.0, std::min(in, out));
        // The 0.4% detune makes a slow beat: about one a second at middle C, 262 Hz.
        const double a = kTau * hz * t, b = kTau * hz * 1.004 * t;
        return gain * shape * (std::sin(a) + std::sin(b) + 0.25 * std::sin(2 * a)) * 0.5;
    };
}

auto Bass(double hz, double gain, double decay) {
    return [=](double t) {
        const double p = kTau * hz * t;
        // tanh flattens the sine's peaks, adding odd harmonics that help a low note be heard on
        // small speakers.
        return gain * Envelope(t, 0.006, decay) * std::tanh(1.6 * std::sin(p));
    };
}

auto Kick(double gain) {
    return [=](double t) {
        // The phase is the integral of a pitch of 45 + 110 * exp(-30t) Hz, so the drum drops from
        // 155 Hz towards 45. It starts at zero phase and needs no attack ramp.
        const double phase = kTau * (45.0 * t + (110.0 / 30.0) * (1.0 - std::exp(-30.0 * t)));
        return gain * std::exp(-t / 0.12) * std::sin(phase);
    };
}

// Noise through a simple high-pass: a hat, a clap's body or a rail's clack.
auto Hiss(double gain, double decay, std::uint32_t seed) {
    auto noise = std::make_shared<Noise>();
    // Each Hiss begins from the same noise sequence; the seed is how many values to skip, so
    // different seeds keep hits from sounding identical.
    for (std::uint32_t i = 0; i < seed; ++i) noise->Next();
    // The noise and the last value are held by shared pointers, so copies of the voice share one
    // running state; make a new Hiss for each hit.
    auto last = std::make_shared<double>(0.0);
    return [=](double t) {
        const double n = noise->Next();
        // The difference of neighbouring values removes the slow part of the noise. It can reach 2
        // in size, hence the half below.
        const double high = n - *last;
        *last = n;
        return gain * std::exp(-t / decay) * high * 0.5;
    };
}

// A pitch sweep: from hz0 to hz1 over length, with a soft square-ish tone.
auto Sweep(double hz0, double hz1, double length, double gain) {
    return [=](double t) {
        const double k = std::log(hz1 / hz0) / length;
        // The integral of hz0 * exp(k * t), a glide even in musical steps: 280 to 720 Hz passes
        // 449 at half time. The two pitches must differ, since k divides here.
        const double phase = kTau * hz0 * (std::exp(k * t) - 1.0) / k;
        return gain * Envelope(t, 0.005, length * 0.5) * std::tanh(2.0 * std::sin(phase));
    };
}

// C major, bright and easy: I - vi - IV - V with an arpeggio, pads, bass and soft hats.
SoundClip MenuMusic(int rate) {
    const double beat = 60.0 / 112.0;
    // Four bars of four beats. What rings past the last bar wraps onto the first, so the loop's
    // start already carries the end's tails.
    Track track(16 * beat, rate, true);
    const int roots[4] = {48, 45, 41, 43};  // C, A, F, G (bass octave)
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int arp[8] = {0, 1, 2, 1, 0, 1, 2, 3};
    for (int bar = 0; bar < 4; ++bar) {
        const double t0 = bar * 4 * beat;
        // The extra 0.3 s lets a chord fade out while the next one fades in.
        for (int n : chords[bar]) track.Add(t0, 4 * beat + 0.3, Pad(NoteHz(n), 0.10, 4 * beat + 0.3));
        track.Add(t0, 2 * beat, Bass(NoteHz(roots[bar]), 0.32, 0.5));
        // Seven semitones up is the root's fifth.
        track.Add(t0 + 2 * beat, 2 * beat, Bass(NoteHz(roots[bar] + 7), 0.26, 0.45));
        for (int i = 0; i < 8; ++i) {
            const int step = arp[i];
            // Steps 0 to 2 are chord notes an octave up, and 3 is the root two octaves up: the
            // first bar plays 72, 76, 79, 76, 72, 76, 79, 84.
            const int note = step < 3 ? chords[bar][step] + 12 : chords[bar][0] + 24;
            track.Add(t0 + i * beat / 2, 1.2, Pluck(NoteHz(note), 0.22, 0.32));
            track.Add(t0 + i * beat / 2 + beat / 4, 0.08, Hiss(0.05, 0.02, 7 + i));
        }
    }
    // A little tune over the top, one note a beat with rests.
    const int tune[16] = {76, 0, 79, 0, 76, 0, 72, 0, 77, 0, 76, 72, 74, 0, 71, 0};
    for (int i = 0; i < 16; ++i) {
        if (tune[i] != 0) track.Add(i * beat, 1.5, Pluck(NoteHz(tune[i]), 0.20, 0.45));
    }
    return {"music_menu", rate, track.Finish(0.7), true};
}

// A minor with a beat: i - VI - III - VII, kick on every beat, claps on two and four, driving bass.
SoundClip GameMusic(int rate) {
    const double beat = 60.0 / 128.0;
    Track track(16 * beat, rate, true);
    const int roots[4] = {45, 41, 48, 43};  // A, F, C, G
    const int chords[4][3] = {{69, 72, 76}, {65, 69, 72}, {67, 72, 76}, {67, 71, 74}};
    for (int bar = 0; bar < 4; ++bar) {
        const double t0 = bar * 4 * beat;
        for (int b = 0; b < 4; ++b) {
            const double tb = t0 + b * beat;
            track.Add(tb, 0.4, Kick(0.55));
            if (b % 2 == 1) track.Add(tb, 0.2, Hiss(0.35, 0.06, 31 + b));
            track.Add(tb + beat / 2, 0.06, Hiss(0.10, 0.015, 13 + b));
            // The bass jumps an octave within each beat, low with the kick and high with the hat.
            track.Add(tb, beat / 2, Bass(NoteHz(roots[bar] - 12), 0.30, 0.14));
            track.Add(tb + beat / 2, beat / 2, Bass(NoteHz(roots[bar]), 0.26, 0.12));
        }
        for (int i = 0; i < 8; ++i) {
            // Three chord notes cycle under eight steps, the last four an octave higher: the first
            // bar plays 69, 72, 76, 69, 84, 88, 81, 84.
            const int note = chords[bar][i % 3] + (i >= 4 ? 12 : 0);
            track.Add(t0 + i * beat / 2, 0.5, Pluck(NoteHz(note), 0.16, 0.16));
        }
        for (int n : chords[bar]) track.Add(t0, 4 * beat + 0.2, Pad(NoteHz(n - 12), 0.05, 4 * beat + 0.2));
    }
    return {"music_gameplay", rate, track.Finish(0.7), true};
}

// The splash's opening: the menu's chords once through, each struck and held, ending on a ringing C.
SoundClip IntroMusic(int rate) {
    const double beat = 60.0 / 100.0;
    Track track(9 * beat, rate, false);
    const int chords[4][3] = {{60, 64, 67}, {53, 57, 60}, {55, 59, 62}, {60, 64, 72}};
    for (int bar = 0; bar < 4; ++bar) {
        // Chords start every 1.2 s and overlap by 0.2 s; the last holds three beats, from 3.6 s to
        // the track's end at 5.4 s.
        const double t0 = bar * 2 * beat, length = bar == 3 ? 3 * beat : 2 * beat + 0.2;
        for (int n : chords[bar]) {
            track.Add(t0, length, Pad(NoteHz(n), 0.12, length));
            // The remainder staggers the notes by up to 60 ms, like a strum: 60, 64 and 67 start
            // at 0, 30 and 30 ms.
            track.Add(t0 + 0.03 * (n % 3), 1.4, Pluck(NoteHz(n + 12), 0.18, 0.5));
        }
        track.Add(t0, 2 * beat, Bass(NoteHz(chords[bar][0] - 12), 0.28, 0.6));
    }
    return {"music_intro", rate, track.Finish(0.7), false};
}

// One branch per effect, each with a track long enough for its voices to finish, as a track that
// is not circular drops what runs over. An unknown name matches no branch and leaves the clip
// empty.
SoundClip Effect(std::string_view name, int rate) {
    SoundClip clip{std::string(name), rate, {}, false};
    if (name == "click" || name == "level_select") {
        // The level buttons click a little lower and softer than the rest.
        const bool soft = name == "level_select";
        Track t(0.07, rate, false);
        t.Add(0, 0.06, Pluck(soft ? 1250 : 1750, soft ? 0.45 : 0.6, 0.018));
        t.Add(0, 0.02, Hiss(soft ? 0.3 : 0.5, 0.004, 3));
        clip.samples = t.Finish(soft ? 0.5 : 0.6);
    } else if (name == "ok") {
        Track t(0.3, rate, false);
        t.Add(0, 0.25, Pluck(NoteHz(88), 0.45, 0.06));
        t.Add(0.07, 0.22, Pluck(NoteHz(93), 0.45, 0.08));
        clip.samples = t.Finish(0.6);
    } else if (name == "play") {
        Track t(0.6, rate, false);
        const int run[4] = {72, 76, 79, 84};
        for (int i = 0; i < 4; ++i) t.Add(i * 0.05, 0.45, Pluck(NoteHz(run[i]), 0.35, 0.12));
        t.Add(0.15, 0.42, Pad(NoteHz(84), 0.12, 0.42));
        clip.samples = t.Finish(0.7);
    } else if (name == "checkpoint") {
        Track t(0.75, rate, false);
        t.Add(0, 0.7, Pluck(NoteHz(88), 0.5, 0.18));
        t.Add(0.09, 0.65, Pluck(NoteHz(95), 0.5, 0.22));
        clip.samples = t.Finish(0.75);
    } else if (name == "win" || name == "game_win") {
        Track t(1.6, rate, false);
        const int run[4] = {72, 76, 79, 84};
        for (int i = 0; i < 4; ++i) t.Add(i * 0.11, 0.9, Pluck(NoteHz(run[i]), 0.35, 0.25));
        for (int n : {72, 76, 79, 84}) t.Add(0.44, 1.1, Pad(NoteHz(n), 0.18, 1.1));
        t.Add(0.44, 1.1, Pluck(NoteHz(88), 0.3, 0.4));
        clip.samples = t.Finish(0.8);
    } else if (name == "fail") {
        Track t(1.3, rate, false);
        const int fall[3] = {67, 66, 65};
        for (int i = 0; i < 3; ++i)
            t.Add(i * 0.26, 0.3, Sweep(NoteHz(fall[i]), NoteHz(fall[i]) * 0.97, 0.3, 0.3));
        // The pitch is multiplied by x rather than integrated as in Sweep, so the wobble deepens
        // as the note goes on.
        t.Add(0.78, 0.5, [](double x) {  // the last one wobbles down
            const double hz = NoteHz(64) * (1.0 - 0.06 * x) * (1.0 + 0.012 * std::sin(kTau * 6 * x));
            return 0.3 * Envelope(x, 0.01, 0.25) * std::tanh(2.0 * std::sin(kTau * hz * x));
        });
        clip.samples = t.Finish(0.7);
    } else if (name == "trolley") {
        Track t(1.2, rate, true);
        auto rumble = std::make_shared<Noise>();
        auto low = std::make_shared<double>(0.0);
        // Steady low-passed rolling noise, overlapping its own start by a cross-fade.
        const double overlap = 0.1;
        // The voice runs 1.3 s on a 1.2 s circle, so its last 0.1 s lands on its first. The ramps
        // there add up to 1: at 0.03 s the start is at 0.3 and the wrapped end at 0.7.
        t.Add(0, 1.2 + overlap, [=](double x) {
            *low += 0.02 * (rumble->Next() - *low);
            const double shape = std::min({1.0, x / overlap, (1.2 + overlap - x) / overlap});
            return 2.5 * *low * shape;
        });
        // Four clacks 0.3 s apart fill the 1.2 s exactly, so the rhythm stays even across the
        // seam.
        for (int i = 0; i < 4; ++i) {
            t.Add(i * 0.3, 0.1, Hiss(0.5, 0.012, 17 + i));
            t.Add(i * 0.3, 0.12, Pluck(170, 0.35, 0.03));
            t.Add(i * 0.3 + 0.07, 0.1, Hiss(0.3, 0.01, 29 + i));
        }
        clip.samples = t.Finish(0.6);
        clip.loops = true;
    } else if (name == "pickup") {
        Track t(0.45, rate, false);
        const int run[3] = {84, 88, 91};
        for (int i = 0; i < 3; ++i) t.Add(i * 0.055, 0.35, Pluck(NoteHz(run[i]), 0.4, 0.1));
        clip.samples = t.Finish(0.7);
    } else if (name == "jump") {
        Track t(0.24, rate, false);
        t.Add(0, 0.22, Sweep(280, 720, 0.22, 0.4));
        clip.samples = t.Finish(0.6);
    } else if (name == "land") {
        // A soft thud: a low falling tone under a short scuff.
        Track t(0.2, rate, false);
        t.Add(0, 0.16, Sweep(190, 90, 0.16, 0.45));
        t.Add(0, 0.05, Hiss(0.35, 0.01, 41));
        clip.samples = t.Finish(0.55);
    }
    return clip;
}

// Low byte first, as RIFF requires, whatever the machine's own byte order.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes four characters and no terminator, so a shorter tag needs padding, as in "fmt " below.
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

// Keep this in step with the names SynthesiseClip handles: one listed only here gets a clip
// without samples.
const std::vector<std::string>& GameClipNames() {
    static const std::vector<std::string> names{
        "click",   "ok",     "play", "level_select", "checkpoint",  "win",        "game_win",      "fail",
        "trolley", "pickup", "jump", "land",         "music_intro", "music_menu", "music_gameplay"};
    return names;
}

SoundClip SynthesiseClip(std::string_view name, int sampleRate) {
    // Also stops zero and negative rates before a Track is sized from them.
    if (sampleRate < 8000) return {std::string(name), sampleRate, {}, false};
    if (name == "music_menu") return MenuMusic(sampleRate);
    if (name == "music_gameplay") return GameMusic(sampleRate);
    if (name == "music_intro") return IntroMusic(sampleRate);
    return Effect(name, sampleRate);
}

std::vector<std::uint8_t> WavBytes(const SoundClip& clip) {
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The size counts what follows this field: 36 header bytes plus the samples. One second at
    // 44100 Hz has 88200 bytes of data, so 88236 goes here and the whole is 88244.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, 1);  // mono
    PutU32(out, static_cast<std::uint32_t>(clip.sampleRate));
    // Bytes per second, then bytes per sample frame and bits per sample; all three must change
    // together with the sample format.
    PutU32(out, static_cast<std::uint32_t>(clip.sampleRate) * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (std::int16_t s : clip.samples) PutU16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace rh::desktop
