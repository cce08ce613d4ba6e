#pragma once
// Something the SDK stand-ins put on the screen over the game (banners, the full-screen test ad, the
// consent form). It sees the player's presses and the back key before the game does, as a phone's ad or
// consent view would.
#include <vector>

#include "platform/engine/RenderFrame.h"

namespace rh::desktop {

class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    // The screen in pixels, as the window's drawable size changes.
    virtual void SetScreenSize(int width, int height) = 0;
    // Adds what it shows to the end of a frame's user interface, over the game's own.
    virtual void Draw(std::vector<UiDraw>& ui) const = 0;
    // A press at a screen point; true when the overlay took it and the game must not see it.
    virtual bool Press(float x, float y) = 0;
    // The back key; true when the overlay took it.
    virtual bool Back() = 0;
    // True while it covers the whole screen: every touch and key goes to it and none to the game.
    virtual bool Modal() const = 0;
};

}  // namespace rh::desktop
