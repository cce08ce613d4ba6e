/*
 * Builds the JSON text of the scenes that the screen tests write and load. PanelObjects and
 * PanelFields are fragments that belong together: the first holds the settings panel's objects,
 * the second the component fields that refer to them by name. LevelSelectionScene and MenuScene
 * put both into a full scene and add what their own screen needs. A name has to be the same in the
 * object, in the reference and in the tests that look it up.
 */
#pragma once
// Small scenes for the front-end screens: only the objects their logic reaches, no layout.
#include <string>

namespace rh::test {

// The settings panel's objects, a click sound and a music player "BG_Sound".
inline std::string PanelObjects() {
    // A bare list without brackets or a comma at either end, so the caller supplies the array
    // around it and the comma before its next object. The panels start inactive. The "Off" marks
    // stay active and carry an Image, because a mark is hidden by switching off its image, not its
    // object.
    return R"(
      {"name": "BG_Sound", "components": [{"type": "AudioSource", "fields": {"clip": "music", "loop": true}}]},
      {"name": "Click", "components": [{"type": "AudioSource", "fields": {"clip": "click"}}]},
      {"name": "SettingPanel", "active": false},
      {"name": "VibrationOff", "components": [{"type": "Image"}]},
      {"name": "SoundOff", "components": [{"type": "Image"}]},
      {"name": "MusicOff", "components": [{"type": "Image"}]},
      {"name": "LanguageName", "components": [{"type": "Text"}]},
      {"name": "ReducedMotionOff", "components": [{"type": "Image"}]},
      {"name": "HighContrastOff", "components": [{"type": "Image"}]},
      {"name": "SprintToggleOff", "components": [{"type": "Image"}]},
      {"name": "TextSizeValue", "components": [{"type": "Text"}]},
      {"name": "AccessPanel", "active": false},
      {"name": "ControlsPanel", "active": false, "children": [
        {"name": "Binding0", "components": [{"type": "Text"}]}, {"name": "Binding1", "components": [{"type": "Text"}]},
        {"name": "Binding2", "components": [{"type": "Text"}]}, {"name": "Binding3", "components": [{"type": "Text"}]},
        {"name": "Binding4", "components": [{"type": "Text"}]}, {"name": "Binding5", "components": [{"type": "Text"}]},
        {"name": "Binding6", "components": [{"type": "Text"}]}]})";
}
inline std::string PanelFields() {
    // Members without the braces around them, to be placed first inside a component's "fields" and
    // followed by a comma. The order of "bindingTexts" matters: the entry at index 4 is the text
    // that BtnRemap(4) changes, here "Binding4".
    return R"("setting": {"ref": "SettingPanel"}, "btnVibrationOff": {"ref": "VibrationOff"},
              "btnSoundOff": {"ref": "SoundOff"}, "btnMusicOff": {"ref": "MusicOff"}, "click": {"ref": "Click"},
              "languageName": {"ref": "LanguageName"}, "reducedMotionOff": {"ref": "ReducedMotionOff"},
              "highContrastOff": {"ref": "HighContrastOff"}, "sprintToggleOff": {"ref": "SprintToggleOff"},
              "textSizeValue": {"ref": "TextSizeValue"}, "accessPanel": {"ref": "AccessPanel"},
              "controlsPanel": {"ref": "ControlsPanel"},
              "bindingTexts": [{"ref": "Binding0"}, {"ref": "Binding1"}, {"ref": "Binding2"}, {"ref": "Binding3"},
                               {"ref": "Binding4"}, {"ref": "Binding5"}, {"ref": "Binding6"}])";
}

// A level-selection screen with the given number of level buttons "L0", "L1", ... each locked by its
// first child "Lock0", "Lock1", ...
inline std::string LevelSelectionScene(int buttons) {
    // One pass fills both strings: levels holds the button objects and refs the screen's
    // references to them, in the same order, so entry i of "Levels" is the button "L" + i.
    std::string levels, refs;
    for (int i = 0; i < buttons; ++i) {
        const std::string n = std::to_string(i);
        // Starts with a comma because these objects follow "Screen" in the array. The buttons
        // start locked, so one that a test finds open was opened by the screen itself.
        levels += R"(, {"name": "L)" + n +
                  R"(", "components": [{"type": "Button", "fields": {"interactable": false}}],
                        "children": [{"name": "Lock)" +
                  n + R"("}, {"name": "Label)" + n + R"("}]})";
        // Here the comma goes between entries only. Two buttons give {"ref": "L0"}, {"ref": "L1"},
        // and with none both strings stay empty and the scene is still well-formed.
        refs += std::string(i ? ", " : "") + R"({"ref": "L)" + n + R"("})";
    }
    return R"({"objects": [)" + PanelObjects() + R"(,
      {"name": "Pick", "components": [{"type": "AudioSource", "fields": {"clip": "pick"}}]},
      {"name": "Loading", "active": false},
      {"name": "LoadingAd", "active": false},
      {"name": "Screen", "components": [{"type": "LevelSelectionManager", "fields": {)" +
           PanelFields() + R"(, "Levels": [)" + refs + R"(], "Loading": {"ref": "Loading"},
           "LoadingAd": {"ref": "LoadingAd"}, "LevelselectSound": {"ref": "Pick"}}}]})" +
           levels + "]}";
}

// The main menu with every dialog, panel and popup it opens.
inline std::string MenuScene() {
    // The dialogs and popups start inactive, while "MainUI" and "Title" start active. A title
    // found hidden just after the start was therefore hidden by the menu, which lists it in "Ui"
    // for its later reveal.
    return R"({"objects": [)" + PanelObjects() + R"(,
      {"name": "PlaySound", "components": [{"type": "AudioSource", "fields": {"clip": "play"}}]},
      {"name": "MainUI"},
      {"name": "Title"},
      {"name": "ExitDailog", "active": false},
      {"name": "PolicyPanel", "active": false},
      {"name": "LoadingPanel", "active": false},
      {"name": "RewardedOffer", "active": false},
      {"name": "NoInternet", "active": false},
      {"name": "AdNotLoaded", "active": false},
      {"name": "Menu", "components": [{"type": "MenuScript", "fields": {)" +
           PanelFields() + R"(, "Ui": [{"ref": "Title"}], "MainUI": {"ref": "MainUI"},
           "ExitDailog": {"ref": "ExitDailog"}, "policy": {"ref": "PolicyPanel"}, "loading": {"ref": "LoadingPanel"},
           "PlayBtnSound": {"ref": "PlaySound"}, "RewradedAdPopUp": {"ref": "RewardedOffer"},
           "NoInternetPopUp": {"ref": "NoInternet"}, "AdNotLoadedePopUp": {"ref": "AdNotLoaded"},
           "siteLink": "https://site.example/", "moreGamesLink": "https://store.example/dev"}}]}
    ]})";
}

// A scene that only marks that it was loaded.
inline std::string EmptyScene() { return R"({"objects": [{"name": "Arrived"}]})"; }

}  // namespace rh::test
