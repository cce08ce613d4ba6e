#pragma once
// The game's pictures are drawn as shapes: the picture's name hints which one ("Heart", "btn_pause",
// "StarFull"); anything unrecognised is a rounded panel in the element's colour.
#include <cstdint>
#include <string_view>

namespace rh::desktop {

enum class UiGlyph : std::uint8_t {
    Panel,  // a rectangle with the element's corner radius
    Circle,
    Ring,
    Heart,
    Star,
    Play,
    Pause,
    Back,
    Close,
    Check,
    Coin,
    Gear,
    Note,
    Home,
    Replay,
    Lock,
    HeartOutline,  // a life lost: the heart's outline only, so it reads without its colour
};
inline constexpr int kUiGlyphCount = static_cast<int>(UiGlyph::HeartOutline) + 1;

UiGlyph GlyphForImage(std::string_view imageName);

}  // namespace rh::desktop
