#pragma once
// How the SDK stand-ins' screens look, as plain user-interface elements that the renderer draws like the
// game's own: a banner at its anchor, the full-screen test creative with its label, countdown and close
// button, and a dialog (the consent form). Positions are screen pixels, origin at the top left.
#include <string>
#include <vector>

#include "platform/engine/RenderFrame.h"
#include "platform/engine/Ui.h"

namespace rh::desktop {

struct BannerLook {
    UiRect rect;
    std::string label;  // "Test Ad"
};

struct FullScreenAdLook {
    UiRect area;
    std::string label;  // "Test Ad"
    std::string title;  // "Interstitial", "Rewarded video", ...
    int countdown = 0;  // whole seconds left until the close button works; 0 once it does
    UiRect closeButton;
    bool closeEnabled = false;
};

struct DialogChoice {
    UiRect rect;
    std::string label;
    bool primary = false;  // the one the dialog suggests, drawn stronger
};

struct DialogLook {
    UiRect panel;
    std::string title, message;
    std::vector<DialogChoice> choices;
};

void AppendBanner(const BannerLook& banner, std::vector<UiDraw>& ui);
void AppendFullScreenAd(const FullScreenAdLook& ad, std::vector<UiDraw>& ui);
// Dims the screen behind the panel; the message is broken into lines that fit the panel.
void AppendDialog(const DialogLook& dialog, float screenWidth, float screenHeight, std::vector<UiDraw>& ui);

// Breaks text at spaces into lines of at most maxChars characters (a longer word keeps a line of its own).
std::string WrapText(const std::string& text, std::size_t maxChars);

}  // namespace rh::desktop
