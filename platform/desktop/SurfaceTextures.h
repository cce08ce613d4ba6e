#pragma once
// The surfaces' textures, generated at start from a seed: the same seed gives the same pixels on every
// machine. Each tiles seamlessly and is a detail over the mesh's own colour: 160 of 255 means "the colour
// as it is", darker and lighter around it, with a little hue of its own (green blades, warm wood).
#include <cstdint>
#include <vector>

#include "platform/engine/RenderFrame.h"

namespace rh::desktop {

inline constexpr int kSurfaceTextureSize = 128;
inline constexpr std::uint8_t kSurfaceNeutral = 160;

// RGBA8, size x size, rows from the top. Size must be a power of two.
std::vector<std::uint8_t> GenerateSurface(Surface surface, int size, std::uint32_t seed);

}  // namespace rh::desktop
