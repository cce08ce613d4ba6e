#pragma once
// A rectangle in screen pixels, origin at the top left, as the stand-ins lay out what they draw.
namespace rh::sdk {

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool operator==(const ScreenRect&) const = default;
};

}  // namespace rh::sdk
