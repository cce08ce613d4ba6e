#pragma once
// The desktop's side of the SDK stand-ins that this build has: their banners, full-screen ads and consent
// form drawn over the game and taking the player's touches, and the haptic pulses as controller rumble.
// A build without a stand-in simply has no bridge for it.
#include <functional>
#include <memory>
#include <vector>

#include "platform/desktop/ScreenOverlay.h"

namespace rh::desktop {

class ControllerRumble;

// Overlays of the stand-ins in this build, bottom first (the consent form lies over the ads).
std::vector<std::unique_ptr<ScreenOverlay>> SdkOverlays();

// While it lives, each haptic pulse still reaches the output that was in place (the transcript) and also
// rumbles the controller. Null when this build has no haptics.
class HapticsBridge {
public:
    virtual ~HapticsBridge() = default;
};
std::unique_ptr<HapticsBridge> BridgeHaptics(ControllerRumble& rumble, std::function<double()> clock);

}  // namespace rh::desktop
