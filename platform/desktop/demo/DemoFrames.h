#pragma once
// Hand-built frames that show what the renderer can draw, for the render demo, its test and the benchmark.
// Plain data only: no window is needed to build them.
#include <string_view>

#include "platform/engine/RenderFrame.h"

namespace rh::desktop::demo {

// A level in play: ground, a ring of boxes, the character mid-jump over its blob shadow, a trolley on
// rails, a checkpoint hoop with confetti, a trail, and the play controls with the life icons.
RenderFrame PlayFrame(double seconds);
// The main menu: only the turning sky and the UI, with a pressed and a disabled button and a test banner.
RenderFrame MenuFrame(double seconds);
// A level won: the play scene faded under the completion panel.
RenderFrame WinPanelFrame(double seconds);
// A crowded level for timing: about `boxes` boxes plus the play UI.
RenderFrame BusyFrame(int boxes, double seconds);

// Every mesh kind side by side, each over its blob shadow.
RenderFrame GalleryFrame(double seconds);

// "play", "menu", "win", "busy", "gallery"; false for any other name.
bool FrameByName(std::string_view name, double seconds, RenderFrame& out);

}  // namespace rh::desktop::demo
