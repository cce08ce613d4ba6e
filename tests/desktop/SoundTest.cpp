// The game's synthesised sounds and the mixer that plays them (SDL's dummy audio driver: no device needed).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/desktop/MixerAudio.h"
#include "platform/desktop/SoundSynth.h"

namespace rh::desktop {
namespace {

// Root mean square as a share of full scale. The squares are summed as doubles, where a long clip
// cannot overflow them, and dividing by 32768 brings the result into 0..1: samples all at 16384
// give 0.5. The divisor is at least 1, so an empty clip yields 0 instead of a division by zero.
double Rms(const std::vector<std::int16_t>& s) {
    double sum = 0;
    for (std::int16_t v : s) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / std::max<std::size_t>(s.size(), 1)) / 32768.0;
}

TEST(SoundSynth, EveryGameClipIsAudibleUnclippedAndTheSameEachTime) {
    for (const std::string& name : GameClipNames()) {
        const SoundClip clip = SynthesiseClip(name);
        ASSERT_FALSE(clip.samples.empty()) << name;
        EXPECT_GT(Rms(clip.samples), 0.02) << name;
        int atTheRail = 0;
        // The sample is promoted to int before abs, so -32768 becomes 32768 and counts too. One or
        // two samples at full scale pass; a third fails the clip.
        for (std::int16_t v : clip.samples) atTheRail += std::abs(v) >= 32767;
        EXPECT_LT(atTheRail, 3) << name << " clips";
        // A second synthesis must match sample for sample, so noise that is seeded differently per
        // call, or state carried between calls, would fail here.
        EXPECT_EQ(SynthesiseClip(name).samples, clip.samples) << name;
    }
    EXPECT_TRUE(SynthesiseClip("no such sound").samples.empty());
}

TEST(SoundSynth, LoopsRunOnSeamlesslyAndEffectsStartAndEndInSilence) {
    for (const std::string& name : GameClipNames()) {
        const SoundClip clip = SynthesiseClip(name);
        const auto& s = clip.samples;
        if (clip.loops) {
            // The step from the last sample to the first is no bigger than the steps inside the clip.
            int largest = 0;
            // Starts at 1 because each step looks back one sample. The step from the end to the
            // start stays out of the maximum, as it is the one being judged: with a largest step
            // of 900, a join of 900 passes and 901 fails.
            for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
            EXPECT_LE(std::abs(s.front() - s.back()), largest) << name;
            EXPECT_GT(clip.Seconds(), 1.0) << name;
        } else {
            // 200 is about 0.6% of full scale; an effect that starts or stops further from zero
            // risks an audible click.
            EXPECT_LT(std::abs(s.front()), 200) << name;
            EXPECT_LT(std::abs(s.back()), 200) << name;
            // rfind from position 0 can only match at the start, so this is a prefix test: music
            // that does not loop is exempt from the three second limit.
            if (name.rfind("music_", 0) != 0) {
                EXPECT_LT(clip.Seconds(), 3.0) << name << " is an effect";
            }
        }
    }
    EXPECT_TRUE(SynthesiseClip("music_menu").loops);
    EXPECT_TRUE(SynthesiseClip("music_gameplay").loops);
    EXPECT_FALSE(SynthesiseClip("music_intro").loops) << "the splash plays it once";
    EXPECT_NE(SynthesiseClip("music_menu").samples, SynthesiseClip("music_gameplay").samples);
    EXPECT_NE(SynthesiseClip("click").samples, SynthesiseClip("level_select").samples);
}

TEST(SoundSynth, ClipsBecomeWaveFilesTheMixerReads) {
    const SoundClip clip = SynthesiseClip("click", 22050);
    const auto wav = WavBytes(clip);
    // A plain PCM wave header takes 44 bytes, and each 16-bit mono sample adds two.
    ASSERT_EQ(wav.size(), 44 + clip.samples.size() * 2);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVE", 4), 0);
    std::uint32_t rate = 0;
    // The sample rate sits at byte 24 of the header. It is copied out because the byte buffer
    // promises no alignment for a wider read.
    std::memcpy(&rate, wav.data() + 24, 4);
    EXPECT_EQ(rate, 22050u);
    std::int16_t first = 0;
    std::memcpy(&first, wav.data() + 44, 2);
    EXPECT_EQ(first, clip.samples.front());
}

// Each test gets its own mixer with the game's clips already added. The log is declared before the
// mixer and so outlives it, which keeps the callback's target valid while the mixer shuts down.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MixerAudioSettings s;
        s.driver = "dummy";
        s.log = [this](const std::string& line) { log.push_back(line); };
        mixer = std::make_unique<MixerAudio>(s);
        ASSERT_TRUE(mixer->HasOutput());
        lengths = mixer->AddGameClips();
    }
    std::vector<std::string> log;
    std::unique_ptr<MixerAudio> mixer;
    std::map<std::string, double> lengths;
};

TEST_F(MixerTest, VoicesPlayStopAndEndWithTheirClip) {
    // The message is evaluated only on failure, so front() is not called on an empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    for (const std::string& name : GameClipNames()) {
        EXPECT_TRUE(mixer->HasClip(name)) << name;
        EXPECT_NEAR(lengths[name], SynthesiseClip(name).Seconds(), 1e-9) << name;
    }
    // A negative id means that no voice started. The name is asked for twice to show that the
    // complaint is logged once per name, not once per call.
    EXPECT_LT(mixer->Play("no such clip", 1, false), 0);
    EXPECT_LT(mixer->Play("no such clip", 1, false), 0);
    ASSERT_EQ(log.size(), 1u) << "said once";
    EXPECT_EQ(log[0], "Audio: the game has no sound called 'no such clip'");
    log.clear();
    const int music = mixer->Play("music_menu", 0.5f, true);
    const int click = mixer->Play("click", 1, false);
    ASSERT_GE(music, 0);
    ASSERT_GE(click, 0);
    EXPECT_NE(music, click);
    EXPECT_TRUE(mixer->IsPlaying(music));
    // A one-shot ends by itself (the dummy driver mixes in real time); a loop goes on.
    for (int i = 0; i < 200 && mixer->IsPlaying(click); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(mixer->IsPlaying(click));
    EXPECT_TRUE(mixer->IsPlaying(music));
    mixer->Stop(music);
    EXPECT_FALSE(mixer->IsPlaying(music));
    // An ended voice's id stays dead even when its channel plays something new.
    const int next = mixer->Play("music_gameplay", 1, true);
    EXPECT_FALSE(mixer->IsPlaying(music));
    EXPECT_TRUE(mixer->IsPlaying(next));
    mixer->SetPaused(music, true);  // ignored
    // Were the stopped voice's id still tied to its old channel, the pause above could land on
    // this new voice.
    EXPECT_FALSE(mixer->IsHeld(next));
}

// A voice is held while either the game's own pause or the background applies. The trolley is
// paused, suspended, then unpaused, and runs again on return; the music is paused during the
// suspension and stays held after it.
TEST_F(MixerTest, TheBackgroundHoldsEveryVoiceAndGivesBackOnlyThoseTheGameHadNotPaused) {
    const int music = mixer->Play("music_menu", 1, true);
    const int trolley = mixer->Play("trolley", 1, true);
    mixer->SetPaused(trolley, true);  // the engine's audio pause
    mixer->Suspend(true);
    EXPECT_TRUE(mixer->IsHeld(music));
    EXPECT_TRUE(mixer->IsHeld(trolley));
    // The game lifts its pause while in the background: nothing is heard until it is back.
    mixer->SetPaused(trolley, false);
    EXPECT_TRUE(mixer->IsHeld(trolley));
    // A voice started in the background gets an id as usual but is held from the start.
    const int late = mixer->Play("click", 1, false);
    EXPECT_TRUE(mixer->IsHeld(late));
    mixer->SetPaused(music, true);
    mixer->Suspend(false);
    EXPECT_TRUE(mixer->IsHeld(music));
    EXPECT_FALSE(mixer->IsHeld(trolley));
}

TEST(MixerWithoutDevice, RunsSilentlyAfterOneLogLine) {
    std::vector<std::string> log;
    MixerAudioSettings s;
    s.driver = "no-such-driver";
    s.fallbackDriver = "";
    s.log = [&](const std::string& line) { log.push_back(line); };
    MixerAudio mixer(s);
    EXPECT_FALSE(mixer.HasOutput());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("without sound"), std::string::npos);
    const auto lengths = mixer.AddGameClips();
    EXPECT_EQ(lengths.size(), GameClipNames().size()) << "one-shot sounds still need their lengths";
    EXPECT_LT(mixer.Play("click", 1, false), 0);
    mixer.Suspend(true);
    // No voice was ever started here, so this id was never handed out; asking about it simply
    // answers false.
    EXPECT_FALSE(mixer.IsPlaying(1));
}

}  // namespace
}  // namespace rh::desktop
