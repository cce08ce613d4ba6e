#pragma once
// What a screenshot test asks of a picture: does it show something, and how much of it changed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>

#include "platform/desktop/Image.h"

namespace rh::desktop::testing {

// Colours in use, each channel cut to 5 bits so that dithering and blending noise do not count.
inline int DistinctColours(const Image& image) {
    std::unordered_set<std::uint32_t> seen;
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        seen.insert((image.rgba[i] >> 3) << 10 | (image.rgba[i + 1] >> 3) << 5 | (image.rgba[i + 2] >> 3));
    }
    return static_cast<int>(seen.size());
}

struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
};

// The share of pixels in the box (the whole picture when empty) whose colour moved by more than a small
// step in any channel; 1 for pictures of different sizes.
inline double ShareChanged(const Image& a, const Image& b, PixelBox box = {}) {
    if (a.width != b.width || a.height != b.height || a.Empty()) return 1.0;
    if (box.w <= 0 || box.h <= 0) box = {0, 0, a.width, a.height};
    std::size_t changed = 0, total = 0;
    for (int y = std::max(box.y, 0); y < std::min(box.y + box.h, a.height); ++y) {
        for (int x = std::max(box.x, 0); x < std::min(box.x + box.w, a.width); ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
            ++total;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 12) {
                    ++changed;
                    break;
                }
            }
        }
    }
    return total == 0 ? 0.0 : static_cast<double>(changed) / static_cast<double>(total);
}

}  // namespace rh::desktop::testing
