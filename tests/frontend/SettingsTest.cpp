/*
 * Tests the settings panel on the two screens that carry it, the main menu and level selection,
 * both handled through their common type SettingsPanel. A press has to show up in several places
 * at once: the store, the run-time flags in GameManager or the PlayerSettings readers, the mark or
 * text on the panel, and for sound and music the audio itself. Several tests then open the other
 * screen to show that it starts from what was stored. The last group covers language, text size,
 * key bindings and the remaining switches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "frontend/LevelSelectionManager.h"
#include "frontend/MenuScript.h"
#include "platform/engine/PlayerSettings.h"
#include "platform/engine/Strings.h"
#include "platform/engine/Ui.h"
#include "tests/frontend/FrontendFixture.h"
#include "tests/frontend/Scenes.h"

namespace rh::test {
namespace {

class SettingsTest : public FrontendTest {
protected:
    void SetUp() override {
        WriteScene("Menu", MenuScene());
        WriteScene("Levels", LevelSelectionScene(3));
    }
    // Loads the scene, runs one frame so that the screen has started, and returns its panel. Any
    // name other than "Menu" is looked up as the level screen. Opening another scene replaces the
    // screen, so take the new pointer and leave the old one alone.
    SettingsPanel* Open(const std::string& scene) {
        EXPECT_TRUE(engine().LoadSceneNow(scene));
        Frames(1);
        if (scene == "Menu") return Get<MenuScript>("Menu");
        return Get<LevelSelectionManager>("Screen");
    }
    // Asks for the image's own switch, not whether its object is active, because the object of an
    // off mark stays active either way.
    bool MarkShown(const std::string& name) { return Get<Image>(name)->enabled(); }
};

// One row gives the stored values, what they must be once the screen has started, and whether each
// switch then counts as on. A stored 0 means not set yet and becomes 2, which is on. A 1 is off,
// and another value such as 7 is kept as it is but also counts as off.
struct StoredSwitches {
    int vibration, sound, music;  // as stored before the screen starts
    int vibrationAfter, soundAfter, musicAfter;
    bool vibrationOn, soundOn, musicOn;
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const StoredSwitches& c, std::ostream* os) {
    *os << "stored vibration " << c.vibration << ", sound " << c.sound << ", music " << c.music;
}

class SettingsAtStart : public SettingsTest, public ::testing::WithParamInterface<StoredSwitches> {};

// Both screens apply the stored switches the same way when they start.
TEST_P(SettingsAtStart, BothScreensApplyTheStoredSwitches) {
    const StoredSwitches& c = GetParam();
    for (const std::string scene : {"Menu", "Levels"}) {
        SCOPED_TRACE(scene);
        // Written again for each screen, since the first one may have turned a 0 into 2 and the
        // second would then not meet the unset case.
        store().SetInt("Vibration", c.vibration);
        store().SetInt("Sound", c.sound);
        store().SetInt("Music", c.music);
        Open(scene);
        EXPECT_EQ(store().GetInt("Vibration"), c.vibrationAfter);
        EXPECT_EQ(store().GetInt("Sound"), c.soundAfter);
        EXPECT_EQ(store().GetInt("Music"), c.musicAfter);
        const GameManager& game = GameManager::Instance();
        EXPECT_EQ(game.isVibrate, c.vibrationOn);
        EXPECT_EQ(game.isSound, c.soundOn);
        EXPECT_EQ(game.isMusic, c.musicOn);
        EXPECT_EQ(MarkShown("VibrationOff"), !c.vibrationOn);
        EXPECT_EQ(MarkShown("SoundOff"), !c.soundOn);
        EXPECT_EQ(MarkShown("MusicOff"), !c.musicOn);
        EXPECT_TRUE(Active("SoundOff")) << "an off mark is an image switched off, its object stays";
        EXPECT_EQ(engine().audio().pause(), !c.soundOn);
        EXPECT_FLOAT_EQ(Music()->volume(), c.musicOn ? 0.8f : 0.0f);
        if (scene == "Menu") {
            // The row {2, 7, 0} shows the difference: sound is off, so the audio is paused, yet
            // the music is on and must still be heard.
            EXPECT_EQ(Music()->audible(), c.musicOn) << "the music ignores the sound switch";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stored, SettingsAtStart,
                         ::testing::Values(StoredSwitches{0, 0, 0, 2, 2, 2, true, true, true},
                                           StoredSwitches{1, 1, 1, 1, 1, 1, false, false, false},
                                           StoredSwitches{2, 7, 0, 2, 7, 2, true, false, true},
                                           StoredSwitches{7, 2, 1, 7, 2, 1, false, true, false}));

TEST_F(SettingsTest, SoundSwitchedOnClicksOnceAfterThePauseLiftsAndSwitchedOffStaysSilent) {
    for (const std::string scene : {"Menu", "Levels"}) {
        SCOPED_TRACE(scene);
        SettingsPanel* panel = Open(scene);
        lines.clear();
        // The switch is on at this point in both rounds: an unset value became 2 in the first, and
        // the first round left 2 behind. This press therefore turns sound off and the next one
        // turns it on.
        panel->HandleSound();
        EXPECT_EQ(store().GetInt("Sound"), 1);
        EXPECT_TRUE(engine().audio().pause());
        EXPECT_FALSE(GameManager::Instance().isSound);
        EXPECT_TRUE(MarkShown("SoundOff"));
        EXPECT_EQ(Count("P click"), 0);
        panel->HandleSound();
        EXPECT_EQ(store().GetInt("Sound"), 2);
        EXPECT_FALSE(engine().audio().pause());
        EXPECT_FALSE(MarkShown("SoundOff"));
        // A click played under the pause would not be heard and leaves no line.
        EXPECT_EQ(Count("P click"), 1);
    }
}

TEST_F(SettingsTest, VibrationSwitchedOnPulsesOnceAndSwitchedOffNot) {
    SettingsPanel* panel = Open("Levels");
    lines.clear();
    panel->HandleVibration();
    EXPECT_EQ(store().GetInt("Vibration"), 1);
    EXPECT_FALSE(GameManager::Instance().isVibrate);
    EXPECT_EQ(Count("H success"), 0);
    panel->HandleVibration();
    EXPECT_EQ(store().GetInt("Vibration"), 2);
    EXPECT_TRUE(GameManager::Instance().isVibrate);
    EXPECT_EQ(Count("H success"), 1);
    // Only the pulse depends on the new state of the switch. The click depends on sound, which
    // stays on here, so it comes with both presses.
    EXPECT_EQ(Count("P click"), 2) << "both flips click while sound is on";
}

TEST_F(SettingsTest, MusicSwitchedOffAndOnEndsAtTheOnVolumeWhateverTheSliderSet) {
    // The cast holds because Open returns the MenuScript for "Menu". It would be wrong for the
    // level screen.
    auto* menu = static_cast<MenuScript*>(Open("Menu"));
    store().SetFloat("Volume", 0.3f);
    // The handler takes its value from the store, not from an argument, so "Volume" has to be
    // written first.
    menu->MusicSliderHandler();
    EXPECT_FLOAT_EQ(Music()->volume(), 0.3f);
    menu->HandleMusic();
    EXPECT_FLOAT_EQ(Music()->volume(), 0.0f);
    EXPECT_EQ(store().GetInt("Music"), 1);
    EXPECT_TRUE(MarkShown("MusicOff"));
    EXPECT_TRUE(Music()->isPlaying()) << "music off is volume 0, never a stop";
    menu->HandleMusic();
    // Back at the fixed on volume of 0.8, not at the 0.3 that the slider had set before.
    EXPECT_FLOAT_EQ(Music()->volume(), 0.8f);
    EXPECT_EQ(store().GetInt("Music"), 2);
    EXPECT_TRUE(GameManager::Instance().isMusic);
}

TEST_F(SettingsTest, TheSliderHandlerWithNothingStoredSilencesTheMusic) {
    auto* menu = static_cast<MenuScript*>(Open("Menu"));
    menu->MusicSliderHandler();
    // The music started at 0.8, since an unset switch counts as on, so this 0 comes from the
    // handler reading a volume that was never stored.
    EXPECT_FLOAT_EQ(Music()->volume(), 0.0f);
}

TEST_F(SettingsTest, OnlyTheMenuHidesItsMainButtonsWhileThePanelIsOpen) {
    auto* menu = static_cast<MenuScript*>(Open("Menu"));
    menu->BtnSetting();
    EXPECT_TRUE(Active("SettingPanel"));
    EXPECT_FALSE(Active("MainUI"));
    menu->BtnCross();
    EXPECT_FALSE(Active("SettingPanel"));
    EXPECT_TRUE(Active("MainUI"));

    SettingsPanel* levels = Open("Levels");
    levels->BtnSetting();
    EXPECT_TRUE(Active("SettingPanel"));
    levels->BtnCross();
    EXPECT_FALSE(Active("SettingPanel"));
}

TEST_F(SettingsTest, AnotherMenuDialogLeavesTheSettingsButtonOnlyItsClick) {
    auto* menu = static_cast<MenuScript*>(Open("Menu"));
    // The offer sets the menu's guard but leaves the main buttons showing. BtnSetting can still be
    // pressed: it clicks first and then stops at the guard.
    menu->ShowrewardedAdPopUp();
    lines.clear();
    menu->BtnSetting();
    EXPECT_FALSE(Active("SettingPanel"));
    EXPECT_TRUE(Active("MainUI"));
    EXPECT_EQ(Count("P click"), 1);
    // Only the flag changes and the audio is not paused, so the missing second click comes from
    // the flag being checked.
    GameManager::Instance().isSound = false;
    menu->BtnSetting();
    EXPECT_EQ(Count("P click"), 1) << "silent with sound off";
}

}  // namespace
}  // namespace rh::test

namespace rh::test {
namespace {

class PlayerSettingsTest : public SettingsTest {
protected:
    std::string TextOf(const std::string& name) { return Get<Text>(name)->text; }
};

// The language button walks the shipped list and back to English; each press is stored, and the next
// screen (or the next start) shows the stored choice.
TEST_F(PlayerSettingsTest, TheLanguageButtonWalksTheListAndStoresEachChoice) {
    // Loads the real language list from the source tree, whatever the working directory is. The
    // test ends here if Load returns anything, because the walk below would mean nothing without
    // the list.
    ASSERT_TRUE(
        engine().strings().Load(std::filesystem::path(RAILHOP_SOURCE_DIR) / "content" / "strings").empty());
    SettingsPanel* panel = Open("Menu");
    EXPECT_EQ(TextOf("LanguageName"), "English");
    std::vector<std::string> seen;
    // As many presses as there are languages make one full round. With three, the first two show
    // the other languages and the third is back at English.
    for (size_t i = 0; i < engine().strings().languages().size(); ++i) {
        panel->BtnLanguage();
        seen.push_back(TextOf("LanguageName"));
        EXPECT_EQ(store().GetInt(Strings::kStoreKey), engine().strings().current().id);
    }
    EXPECT_EQ(seen.back(), "English");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Русский"), seen.end());
    // One step past English, so that the name found on the next screen cannot be just the default.
    // The list is known to hold a second language from the check above.
    panel->BtnLanguage();
    const std::string chosen = engine().strings().current().name;
    Open("Levels");
    EXPECT_EQ(TextOf("LanguageName"), chosen);
}

TEST_F(PlayerSettingsTest, EachSwitchStoresItsSettingAndShowsItsMark) {
    // One row per switch: the mark on the panel, the panel's method that flips it, and the static
    // reader that gives the stored setting. The two pointers let one loop body serve all the
    // switches.
    struct Switch {
        const char* mark;
        void (SettingsPanel::*press)();
        bool (*read)();
    };
    for (const Switch& s :
         {Switch{"ReducedMotionOff", &SettingsPanel::HandleReducedMotion, &PlayerSettings::ReducedMotion},
          Switch{"HighContrastOff", &SettingsPanel::HandleHighContrast, &PlayerSettings::HighContrast},
          Switch{"SprintToggleOff", &SettingsPanel::HandleSprintToggle, &PlayerSettings::SprintToggle}}) {
        SCOPED_TRACE(s.mark);
        SettingsPanel* panel = Open("Menu");
        // These switches start off, so the mark shows before the first press. The press on the
        // menu turns the switch on, and the one on the level screen turns it off again.
        EXPECT_FALSE(s.read());
        EXPECT_TRUE(MarkShown(s.mark));
        (panel->*s.press)();
        EXPECT_TRUE(s.read());
        EXPECT_FALSE(MarkShown(s.mark));
        // The other screen starts from what was stored.
        panel = Open("Levels");
        // No press has been made on this screen yet, so a hidden mark can only come from the
        // stored value.
        EXPECT_FALSE(MarkShown(s.mark));
        (panel->*s.press)();
        EXPECT_FALSE(s.read());
        EXPECT_TRUE(MarkShown(s.mark));
    }
}

TEST_F(PlayerSettingsTest, TheTextSizeStepsUpAndWrapsAround) {
    SettingsPanel* panel = Open("Menu");
    EXPECT_EQ(TextOf("TextSizeValue"), "100%");
    std::vector<std::string> steps;
    // Four presses take the size through the three larger steps and back to 100%, so the list
    // checks both the order and the wrap.
    for (int i = 0; i < 4; ++i) {
        panel->HandleTextSize();
        steps.push_back(TextOf("TextSizeValue"));
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"115%", "130%", "150%", "100%"}));
    // Written straight into the store while the panel is open, so the press has to start from the
    // stored scale and not from a remembered step.
    store().SetFloat(PlayerSettings::kTextScale, 1.2f);  // between steps: the next one up
    panel->HandleTextSize();
    EXPECT_EQ(TextOf("TextSizeValue"), "130%");
}

TEST_F(PlayerSettingsTest, TheControlsPageWaitsForAPressShowsBindingsAndResets) {
    SettingsPanel* panel = Open("Menu");
    panel->BtnSetting();
    panel->BtnControls();
    EXPECT_TRUE(Active("ControlsPanel"));
    EXPECT_EQ(TextOf("Binding4"), "Space / A");
    // Index 4 is the action named "space". While it waits for a press, its text shows the prompt
    // in place of the binding.
    panel->BtnRemap(4);
    EXPECT_EQ(PlayerSettings::PendingRemap(), "space");
    EXPECT_EQ(TextOf("Binding4"), "Press a key or button");
    panel->BtnRemap(99);  // no such action: nothing waits
    // "space" was still waiting when 99 was asked for, so an index outside the list also ends a
    // wait that is under way.
    EXPECT_EQ(PlayerSettings::PendingRemap(), "");
    panel->BtnRemap(4);
    // Storing the key does not end the wait, so CancelRemap follows. The panel then needs a frame
    // to put the new binding in place of the prompt.
    PlayerSettings::SetKeyBinding("space", 113);  // as the window does when the press comes
    PlayerSettings::CancelRemap();
    Frames(1);
    EXPECT_EQ(TextOf("Binding4"), "key 113");
    panel->BtnResetControls();
    EXPECT_EQ(TextOf("Binding4"), "Space / A");
    // A reset leaves no key code in the store: 113 is gone and the value reads 0 again, as for an
    // action that was never remapped.
    EXPECT_EQ(store().GetInt("KeyBind.space"), 0);
    // Closing the settings closes the pages within and stops waiting.
    panel->BtnRemap(0);
    panel->BtnCross();
    EXPECT_FALSE(Active("ControlsPanel"));
    EXPECT_EQ(PlayerSettings::PendingRemap(), "");
}

}  // namespace
}  // namespace rh::test
