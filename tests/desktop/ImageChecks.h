#pragma once
// What a screenshot test asks of a picture: does it show something, and how much of it changed.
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

// The share of pixels whose colour moved by more than a small step in any channel (1 for different sizes).
inline double ShareChanged(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.Empty()) return 1.0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 12) {
                ++changed;
                break;
            }
        }
    }
    return static_cast<double>(changed) / (static_cast<double>(a.rgba.size()) / 4);
}

}  // namespace rh::desktop::testing
