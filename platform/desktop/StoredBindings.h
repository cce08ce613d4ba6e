#pragma once
// The player's remapped keys and pad buttons between the store (SDL key codes and button numbers) and
// the window (SDL's names), and the press that the controls panel is waiting for.
#include <string>

#include "platform/desktop/InputMapping.h"

namespace rh::desktop {

// The stored bindings by SDL's names, read afresh for each press so a change applies at once.
Bindings StoredBindings();

// How the controls panel names a bound key (an SDL keycode) or pad button (an SDL button number).
std::string BindingName(int code, bool pad);

// While the controls panel waits for a press, this one becomes the waiting action's and the game does
// not hear it; true when it was taken. Escape (or the pad's B and Back) cancels: they stay the back key.
bool TakeForRemap(bool pad, int code);

}  // namespace rh::desktop
