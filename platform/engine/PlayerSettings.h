#pragma once
// The player's own settings that the platform layers obey as well as the game: language (Strings),
// reduced motion, a high-contrast HUD, the text size, sprint as a toggle, and remapped keys and pad
// buttons. Each lives under a stored key of our own, read from the store's cache on every use, so a
// change applies at once everywhere. Without a store every reader answers the default.
#include <array>
#include <string>
#include <string_view>

namespace rh {

struct PlayerSettings {
    static constexpr const char* kReducedMotion = "ReducedMotion";  // 0 follow the desktop, 1 off, 2 on
    static constexpr const char* kHighContrast = "HighContrast";    // 0 or 1
    static constexpr const char* kTextScale = "TextScale";          // float; absent or 0: 1
    static constexpr const char* kSprintToggle = "SprintToggle";    // 0 hold, 1 toggle

    // No pulsing, sliding or camera swings: the stored choice, or the desktop's where it reports one.
    static bool ReducedMotion();
    static void SetReducedMotion(bool on);
    // What the desktop reports (the window sets it at start; nothing reported: false).
    static void SetDesktopReducedMotion(bool on);

    static bool HighContrast();
    static void SetHighContrast(bool on);

    // The steps of the text size setting, and the stored one (clamped to the steps' range).
    static constexpr std::array<float, 4> kTextScales{1.0f, 1.15f, 1.3f, 1.5f};
    static float TextScale();
    static void SetTextScale(float scale);

    static bool SprintToggle();
    static void SetSprintToggle(bool on);

    // The actions a player can move to another key or pad button, by the game's key names.
    static constexpr std::array<std::string_view, 7> kRemappable{"w", "s", "a", "d", "space", "shift", "p"};
    // The English name shown for an action ("Jump" for "space").
    static std::string ActionName(std::string_view action);
    // Stored key of an action's key (an SDL keycode) and pad button (an SDL button number + 1); 0 default.
    static std::string KeyBindingKey(std::string_view action) { return "KeyBind." + std::string(action); }
    static std::string PadBindingKey(std::string_view action) { return "PadBind." + std::string(action); }
    static int KeyBinding(std::string_view action);
    static int PadBinding(std::string_view action);
    static void SetKeyBinding(std::string_view action, int keycode);
    static void SetPadBinding(std::string_view action, int buttonPlusOne);
    static void ResetBindings();

    // The action waiting for its new key or button in the controls panel, or empty. The window gives the
    // next key or pad button press to it instead of the game.
    static const std::string& PendingRemap();
    static void RequestRemap(std::string_view action);
    static void CancelRemap();
    // How a binding reads in the controls panel: the window names keys and buttons as the desktop does;
    // without a window, "key N" and "button N".
    using Namer = std::string (*)(int code, bool pad);
    static void SetNamer(Namer namer);
    static std::string BindingName(std::string_view action);
};

}  // namespace rh
