/*
 * Fills square RGBA8 images pixel by pixel from pure arithmetic. GenerateSurface takes the centre
 * of a pixel, Detail turns it into three brightness factors for the chosen surface, and the
 * factors are scaled so that 1.0 lands on kSurfaceNeutral. The patterns come from an integer hash,
 * smoothed by Noise and layered by Fractal. Nothing is kept between calls, so the arguments alone
 * decide the pixels.
 */
#include "platform/desktop/SurfaceTextures.h"

#include <algorithm>
#include <cmath>

namespace rh::desktop {
namespace {

// Unsigned arithmetic wraps by definition, so overflow here is intended. The shifts carry high
// bits down into the low 24, the part Unit reads.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// A float holds 24-bit integers exactly, so the result runs from 0 to 1 with both ends reachable.
float Unit(std::uint32_t h) { return static_cast<float>(h & 0xffffffu) / 16777215.0f; }

// Value noise on a lattice of `cells` per side, wrapping so the texture tiles.
float Noise(float u, float v, int cells, std::uint32_t seed) {
    // With u = 0.3 and 4 cells, x is 1.2: cell 1, a fifth of the way across.
    const float x = u * cells, y = v * cells;
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float fx = x - xi, fy = y - yi;
    auto at = [&](int i, int j) {
        // The second modulo brings negative indices into range: with 4 cells, -1 becomes 3 and 4
        // becomes 0. The last cell therefore blends back into the first column. cells must be
        // above zero.
        const auto wi = static_cast<std::uint32_t>(((i % cells) + cells) % cells);
        const auto wj = static_cast<std::uint32_t>(((j % cells) + cells) % cells);
        return Unit(Hash(wi, wj, seed));
    };
    // Smoothstep flattens the slope at the lattice lines, which would otherwise show as creases.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(xi, yi) + (at(xi + 1, yi) - at(xi, yi)) * sx;
    const float b = at(xi, yi + 1) + (at(xi + 1, yi + 1) - at(xi, yi + 1)) * sx;
    return a + (b - a) * sy;
}

// Each octave doubles the lattice and halves the weight. Three octaves weigh 0.5 + 0.25 + 0.125 =
// 0.875, and dividing by that sum keeps the result in 0..1. octaves must be at least 1, or this
// divides zero by zero.
float Fractal(float u, float v, int cells, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(u, v, cells << o, seed + static_cast<std::uint32_t>(o) * 101u);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

struct Rgb {
    float r, g, b;
};

// Detail at (u, v) in 0..1: 1.0 leaves the mesh colour as it is.
Rgb Detail(Surface s, float u, float v, std::uint32_t seed) {
    switch (s) {
        case Surface::Plain: {
            const float n = Fractal(u, v, 4, 4, seed);
            const float k = 0.93f + 0.14f * n;
            return {k, k, k};
        }
        case Surface::Grass: {
            // Clumps of darker and lighter blades, the blades themselves as fine streaks.
            const float clump = Fractal(u, v, 4, 3, seed);
            // 32 cells across u but 8 along v, so the noise stretches into streaks.
            const float blade = Noise(u * 1.0f, v * 0.25f, 32, seed + 7);
            const float speck = Unit(
                Hash(static_cast<std::uint32_t>(u * 128), static_cast<std::uint32_t>(v * 128), seed + 9));
            // Specks light up the roughly 4 in 100 grid cells whose hash exceeds 0.96.
            const float k = 0.78f + 0.3f * clump + 0.16f * (blade - 0.5f) + (speck > 0.96f ? 0.15f : 0.0f);
            return {k * 0.9f, k * 1.08f, k * 0.82f};
        }
        case Surface::Planks: {
            // Boards across v, each with its own shade, grain along u, dark seams and a nail at each end.
            const int boards = 4;
            const float bv = v * boards;
            // v = 0.6 gives bv = 2.4: board 2, at 0.4 of its width.
            const int board = static_cast<int>(bv);
            const float inBoard = bv - board;
            const float shade = 0.9f + 0.16f * Unit(Hash(static_cast<std::uint32_t>(board), 3, seed));
            // The board number shifts the grain, so neighbouring boards do not share one pattern.
            const float grain = Fractal(u, v * 0.35f + board * 0.19f, 2, 4, seed + 11);
            // The bracket counts whole turns: six rings along u, bent by the grain.
            const float ring = 0.5f + 0.5f * std::sin((u * 6.0f + grain * 9.0f) * 6.2831853f);
            float k = shade * (0.86f + 0.12f * ring + 0.1f * grain);
            if (inBoard < 0.06f || inBoard > 0.94f) k *= 0.55f;
            const float offset = (board % 2) * 0.5f;
            const float nu = std::fmod(u + offset + 1.0f, 1.0f);
            if (std::abs(inBoard - 0.5f) < 0.08f && (nu < 0.03f || std::abs(nu - 0.5f) < 0.015f)) k *= 0.6f;
            return {k * 1.06f, k * 0.98f, k * 0.88f};
        }
        case Surface::Stone: {
            // Blocks in courses, mortar between, each block mottled.
            const int rows = 4;
            const float rv = v * rows;
            const int row = static_cast<int>(rv);
            const float shift = (row % 2) * 0.5f;
            const float cu = std::fmod(u * 2.0f + shift, 1.0f);
            const float inRow = rv - row;
            // Wrapping at 2 gives a block cut by the image's edge one number on both sides: in row
            // 1, u = 0.9 and u = 0.1 both give block 0, hence one tone.
            const int block = static_cast<int>(std::fmod(u * 2.0f + shift, 2.0f));
            const float tone = 0.86f + 0.18f * Unit(Hash(static_cast<std::uint32_t>(block),
                                                         static_cast<std::uint32_t>(row), seed));
            const float mottle = Fractal(u, v, 8, 3, seed + 5);
            float k = tone * (0.85f + 0.25f * mottle);
            if (inRow < 0.07f || cu < 0.035f) k *= 0.62f;
            return {k, k * 0.99f, k * 0.96f};
        }
        case Surface::Metal: {
            // Brushed streaks, a riveted seam, faint wear.
            const float brush = Noise(u, v * 0.03f, 64, seed + 13);
            const float wear = Fractal(u, v, 4, 3, seed + 17);
            float k = 0.9f + 0.1f * brush + 0.08f * wear;
            // Near 0.5 where v * 2 crosses a whole number, so the dark lines lie at v = 0 and 0.5.
            const float seam = std::abs(std::fmod(v * 2.0f, 1.0f) - 0.5f);
            if (seam > 0.47f) k *= 0.7f;
            const float ru = std::fmod(u * 8.0f, 1.0f) - 0.5f,
                        rv = std::fmod(v * 2.0f + 0.5f, 1.0f) - 0.5f - 0.42f;
            if (ru * ru + rv * rv * 4 < 0.03f) k *= 1.25f;
            return {k * 0.98f, k, k * 1.04f};
        }
        case Surface::Hazard: {
            // Diagonal yellow and black bands, a little worn.
            const float band = std::fmod(u * 4.0f + v * 4.0f, 1.0f);
            const float wear = Fractal(u, v, 8, 3, seed + 19);
            const bool yellow = band < 0.5f;
            const float k = 0.85f + 0.2f * wear;
            return yellow ? Rgb{1.45f * k, 1.2f * k, 0.25f * k} : Rgb{0.22f * k, 0.2f * k, 0.2f * k};
        }
    }
    return {1, 1, 1};
}

}  // namespace

std::vector<std::uint8_t> GenerateSurface(Surface surface, int size, std::uint32_t seed) {
    // At least one pixel, so the divisions by size below are valid.
    size = std::max(1, size);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    // Mixing in the surface gives two surfaces different noise from one seed.
    const std::uint32_t s = seed * 31u + static_cast<std::uint32_t>(surface);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Sampling at centres keeps u and v below 1, so Detail's board and row numbers stay in
            // 0..3.
            const Rgb d = Detail(surface, (x + 0.5f) / size, (y + 0.5f) / size, s);
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            auto channel = [](float k) {
                // 1.0 becomes 160 and 1.2 becomes 192. The clamp comes before the cast because
                // converting an out-of-range float to a byte is undefined.
                return static_cast<std::uint8_t>(std::clamp(k * kSurfaceNeutral + 0.5f, 0.0f, 255.0f));
            };
            p[0] = channel(d.r);
            p[1] = channel(d.g);
            p[2] = channel(d.b);
            p[3] = 255;
        }
    }
    return pixels;
}

}  // namespace rh::desktop
