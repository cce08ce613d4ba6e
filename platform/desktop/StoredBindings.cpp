/*
 * Turns stored key and pad codes into SDL's names, and hands a new press to the action waiting for
 * one.
 */
#include "platform/desktop/StoredBindings.h"

#include <SDL2/SDL.h>

#include "platform/engine/PlayerSettings.h"

namespace rh::desktop {

std::string BindingName(int code, bool pad) {
    if (pad) {
        const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(code));
        return std::string("Pad ") + (name != nullptr ? name : "?");
    }
    const char* name = SDL_GetKeyName(static_cast<SDL_Keycode>(code));
    return name != nullptr && *name != '\0' ? name : "?";
}

// Actions with nothing stored, or with a code SDL has no name for, are left out of the maps.
Bindings StoredBindings() {
    Bindings b;
    for (std::string_view action : PlayerSettings::kRemappable) {
        if (const int key = PlayerSettings::KeyBinding(action); key != 0)
            if (const char* name = SDL_GetKeyName(static_cast<SDL_Keycode>(key));
                name != nullptr && *name != '\0')
                b.keys[std::string(action)] = name;
        // Pad buttons are stored one higher than SDL numbers them, as SDL's A is 0 and would look
        // like no binding; TakeForRemap adds the one.
        if (const int pad = PlayerSettings::PadBinding(action); pad > 0)
            if (const char* name =
                    SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(pad - 1)))
                b.buttons[std::string(action)] = name;
    }
    return b;
}

bool TakeForRemap(bool pad, int code) {
    const std::string action = PlayerSettings::PendingRemap();
    if (action.empty()) return false;
    const bool cancel = pad ? (code == SDL_CONTROLLER_BUTTON_B || code == SDL_CONTROLLER_BUTTON_BACK)
                            : code == SDLK_ESCAPE || code == SDLK_AC_BACK;
    if (!cancel) {
        if (pad)
            PlayerSettings::SetPadBinding(action, code + 1);
        else
            PlayerSettings::SetKeyBinding(action, code);
    }
    // Ends the wait after a cancel as well as a new binding; a cancelling press leaves the old
    // binding and still counts as taken.
    PlayerSettings::CancelRemap();
    return true;
}

}  // namespace rh::desktop
