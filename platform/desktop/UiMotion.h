#pragma once
// The user interface's motion, over what the game lays out: a button pops when it is let go, a panel
// opens from a little smaller as it fades in and closes the same way out, and a new scene fades up from
// black. It changes only how a frame's UI is drawn, never where the game thinks anything is, so every
// press lands where it always did. CPU only, tested without GL.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/RenderFrame.h"

namespace rh::desktop {

class UiMotion {
public:
    static constexpr double kPopSeconds = 0.22;
    static constexpr double kOpenSeconds = 0.18;
    static constexpr double kCloseSeconds = 0.14;
    static constexpr double kSceneFadeSeconds = 0.35;
    static constexpr float kPanelShare = 0.3f;  // a panel spans this share of the screen each way or more

    // Moves, scales and fades frame.ui for the moment now (seconds, any steady clock).
    void Apply(RenderFrame& frame, double now);

private:
    using Key = std::tuple<int, std::string, int, int, int>;  // kind, picture, width, height, colour
    struct Closing {
        std::vector<UiDraw> elements;  // the panel first
        double since = 0;
    };
    static Key KeyOf(const UiDraw& e);
    static Key ButtonKeyOf(const UiDraw& e);
    bool IsPanel(const UiDraw& e, const RenderFrame& frame) const;
    // The element and those after it that lie inside it: a panel's or button's contents.
    static std::size_t GroupEnd(const std::vector<UiDraw>& ui, std::size_t first);

    std::string scene_;
    double sceneSince_ = -1e9;
    std::map<Key, double> opened_;    // panels on screen, since when
    std::map<Key, double> popped_;    // buttons let go, since when
    std::map<Key, bool> wasPressed_;  // buttons held in the last frame
    std::vector<Closing> closing_;
    std::vector<UiDraw> last_;  // the last frame's UI as laid out
};

}  // namespace rh::desktop
