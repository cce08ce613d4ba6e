/*
 * Checks the background music player, BgSoundController, and the splash screen's timed move to the
 * menu. The player outlives a change of scene and is reached through its static Instance, so a
 * scene that brings a second one must end up with the first alone. The clip, loop flag and volume
 * are read from the AudioSource on the same object, and "P " lines count how often a clip was
 * started. The timed tests change the time scale to tell real time from game time.
 */
#include <gtest/gtest.h>

#include "frontend/BgSoundController.h"
#include "frontend/SplashManager.h"
#include "tests/frontend/FrontendFixture.h"

namespace rh::test {
namespace {

// Builds a scene with one player whose source already holds the looping "normal" clip. The clips
// are listed in the order intro, normal, gameplay, and the flag decides whether the intro plays at
// the start.
std::string PlayerScene(bool intro) {
    return std::string(R"({"objects": [{"name": "BG_Sound", "components": [
      {"type": "BgSoundController", "fields": {"clips": ["intro", "normal", "gameplay"], "introOnStart": )") +
           (intro ? "true" : "false") + R"(}},
      {"type": "AudioSource", "fields": {"clip": "normal", "loop": true}}]}]})";
}

class MusicPlayerTest : public FrontendTest {
protected:
    void SetUp() override {
        WriteScene("First", PlayerScene(false));
        WriteScene("Second", PlayerScene(false));
        WriteScene("Intro", PlayerScene(true));
    }
    int Players() {
        int n = 0;
        // Destroyed objects may still be in the engine's list, so they are left out, as Object
        // does. Each match adds one to the count.
        for (auto& o : engine().objects()) n += !o->destroyed() && o->name == "BG_Sound";
        return n;
    }
};

TEST_F(MusicPlayerTest, ASecondPlayerArrivingWithASceneRemovesItselfAndTheFirstPlaysOn) {
    ASSERT_TRUE(engine().LoadSceneNow("First"));
    Frames(1);
    GameObject* first = Object("BG_Sound");
    BgSoundController* player = BgSoundController::Instance();
    ASSERT_EQ(&player->gameObject(), first);
    first->GetComponent<AudioSource>()->Play();
    Seconds(1);
    // Drops the line of the first Play, so any "P " line found below would mean that the second
    // scene restarted the music.
    lines.clear();
    ASSERT_TRUE(engine().LoadSceneNow("Second"));
    Frames(2);
    EXPECT_EQ(Players(), 1);
    EXPECT_EQ(Object("BG_Sound"), first);
    EXPECT_EQ(BgSoundController::Instance(), player);
    EXPECT_TRUE(first->GetComponent<AudioSource>()->isPlaying());
    EXPECT_EQ(CountLines("P "), 0) << "no restart";
}

TEST_F(MusicPlayerTest, TheGameplayAndNormalMusicSetClipLoopAndVolume) {
    ASSERT_TRUE(engine().LoadSceneNow("First"));
    Frames(1);
    BgSoundController* player = BgSoundController::Instance();
    AudioSource* source = Music();
    // Turned off by hand, so that the loop flag found true below must have been set by
    // GamplayBGMusic.
    source->loop = false;
    player->GamplayBGMusic();
    EXPECT_EQ(source->clip, "gameplay");
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume(), 0.33f);
    player->NormalBgMusic();
    EXPECT_EQ(source->clip, "normal");
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume(), 0.7f);
    EXPECT_EQ(Count("P gameplay"), 1);
    EXPECT_EQ(Count("P normal"), 1);
}

// A level plays its own loop and the menus go back to theirs, at the volume the music switch set (music
// off stays silent); the intro and a tune already playing are left alone.
TEST_F(MusicPlayerTest, LevelsHaveTheirOwnLoopAndTheMenusTakeTheirsBack) {
    ASSERT_TRUE(engine().LoadSceneNow("First"));
    Frames(1);
    BgSoundController* player = BgSoundController::Instance();
    AudioSource* source = Music();
    player->MenuMusic();
    EXPECT_EQ(CountLines("P "), 0) << "already the menu music";
    source->SetVolume(0.0f);  // music off
    player->LevelMusic();
    EXPECT_EQ(source->clip, "gameplay");
    EXPECT_TRUE(source->loop);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), 0.0f);
    player->LevelMusic();
    player->MenuMusic();
    EXPECT_EQ(source->clip, "normal");
    EXPECT_TRUE(source->isPlaying());
    source->clip = "intro";
    player->MenuMusic();
    EXPECT_EQ(source->clip, "intro") << "the intro hands over by itself";
}

TEST_F(MusicPlayerTest, TheIntroHandsOverAfterTwelvePointSixSecondsOfRealTimeEvenWithTimeStopped) {
    ASSERT_TRUE(engine().LoadSceneNow("Intro"));
    Frames(1);
    EXPECT_EQ(Music()->clip, "intro");
    EXPECT_FLOAT_EQ(Music()->volume(), 0.85f);
    EXPECT_EQ(Count("P intro"), 1);
    // With the scale at 0 game time stands still, so a hand-over that waited on it would never
    // come.
    Time::SetTimeScale(0.0f);
    // 750 frames, then 12 more below, on either side of 12.6 s, which is frame 756.
    Seconds(12.5);
    EXPECT_EQ(Music()->clip, "intro");
    Seconds(0.2);
    EXPECT_EQ(Music()->clip, "normal");
    EXPECT_TRUE(Music()->loop);
    EXPECT_TRUE(Music()->isPlaying());
    EXPECT_FLOAT_EQ(Music()->volume(), 0.85f) << "the hand-over keeps the volume the menus set";
}

TEST_F(MusicPlayerTest, TheSplashRequestsTheMenuSevenSecondsOfGameTimeAfterItStarts) {
    WriteScene("Splash", R"({"objects": [{"name": "Splash", "components": [{"type": "SplashManager"}]}]})");
    WriteScene("MainMenu", R"({"objects": [{"name": "Arrived"}]})");
    ASSERT_TRUE(engine().LoadSceneNow("Splash"));
    Frames(1);
    Time::SetTimeScale(0.5f);
    // At half speed 7 s of game time take 14 s of frames: after 834 frames about 6.95 s have
    // passed, and the 6 frames below complete the seven.
    Seconds(13.9);
    EXPECT_EQ(engine().activeSceneName(), "Splash");
    Seconds(0.1);
    EXPECT_EQ(engine().activeSceneName(), "MainMenu");
}

}  // namespace
}  // namespace rh::test
