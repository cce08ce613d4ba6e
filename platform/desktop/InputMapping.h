#pragma once
// How SDL's names for keys and controller parts become the game's key names. Pure string tables, so the
// mapping is tested without a window; the window asks SDL for its name of a key and passes it here.
#include <map>
#include <string>
#include <string_view>

namespace rh::desktop {

// SDL's key name (SDL_GetKeyName: "W", "Left Shift", "Up", "Space", "Escape", "Keypad 8") to the game's
// key name ("w", "shift", "up", "space", "escape"); empty for keys the game does not use.
std::string GameKeyForSdlKey(std::string_view sdlKeyName);

// SDL's controller button name (SDL_GameControllerGetStringForButton: "a", "dpup", "start") to the game's
// key name; empty for buttons the game does not use.
std::string GameKeyForControllerButton(std::string_view sdlButtonName);

// The key a controller trigger holds while pressed past its threshold ("shift" for either trigger);
// empty for axes that are not triggers.
std::string GameKeyForControllerTrigger(std::string_view sdlAxisName);

// The player's remapped controls: for an action (the game's key name: "space", "w", ...) the SDL key name
// and the SDL controller button name it was moved to.
struct Bindings {
    std::map<std::string, std::string> keys;
    std::map<std::string, std::string> buttons;
};

// As above, with the player's bindings first: a bound key or button means its action, and an action that
// was moved no longer answers to its main default (W, S, A, D, Space, Left Shift, P; the pad's A, left
// shoulder, Start). The arrows, the keypad, Return, Escape and the pad's back buttons always keep their
// meaning, so a player can never lock themselves out.
std::string GameKeyForSdlKey(std::string_view sdlKeyName, const Bindings& bindings);
std::string GameKeyForControllerButton(std::string_view sdlButtonName, const Bindings& bindings);

// A stick axis in SDL's raw range (-32768..32767) to -1..1 with a dead zone around the centre, so a
// resting stick reads exactly 0, and rescaled so that the edge of the dead zone starts from 0.
float StickAxisValue(int raw, float deadZone = 0.2f);

}  // namespace rh::desktop
