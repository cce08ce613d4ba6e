// The generated surfaces (the same on every run, seamless, each its own) and the quality levels (what each
// costs, reading stored values, the first run's choice from measured frames).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/desktop/Quality.h"
#include "platform/desktop/SurfaceTextures.h"

namespace rh::desktop {
namespace {

constexpr int kSize = 64;

float Luma(const std::vector<std::uint8_t>& p, int x, int y) {
    const std::uint8_t* c = &p[(static_cast<std::size_t>(y) * kSize + x) * 4];
    return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
}

TEST(SurfaceTextures, AreTheSameForASeedDifferForAnotherAndDifferBetweenSurfaces) {
    for (int s = 0; s < kSurfaceCount; ++s) {
        const auto surface = static_cast<Surface>(s);
        const auto a = GenerateSurface(surface, kSize, 7);
        EXPECT_EQ(a, GenerateSurface(surface, kSize, 7)) << s;
        EXPECT_NE(a, GenerateSurface(surface, kSize, 8)) << s;
        for (int t = 0; t < s; ++t)
            EXPECT_NE(a, GenerateSurface(static_cast<Surface>(t), kSize, 7)) << s << t;
        // Opaque, and centred on the neutral value, so the mesh's own colour still reads through.
        double sum = 0;
        for (std::size_t i = 0; i < a.size(); i += 4) {
            ASSERT_EQ(a[i + 3], 255);
            sum += Luma(a, static_cast<int>(i / 4 % kSize), static_cast<int>(i / 4 / kSize));
        }
        const double mean = sum / (kSize * kSize);
        // Hazard stripes are the one surface that brings its own yellow and black.
        if (surface != Surface::Hazard) {
            EXPECT_NEAR(mean, kSurfaceNeutral, 45) << s;
        }
    }
}

// A tile's edges meet its opposite edges as smoothly as its neighbouring pixels meet inside it, so the
// repeats on a long platform show no seam.
TEST(SurfaceTextures, TileWithoutASeam) {
    for (Surface surface : {Surface::Plain, Surface::Grass, Surface::Stone}) {
        const auto p = GenerateSurface(surface, kSize, 3);
        double inside = 0, across = 0;
        for (int y = 0; y < kSize; ++y) {
            inside += std::abs(Luma(p, kSize / 2, y) - Luma(p, kSize / 2 - 1, y));
            across += std::abs(Luma(p, 0, y) - Luma(p, kSize - 1, y));
        }
        EXPECT_LT(across, inside * 2.5 + kSize) << static_cast<int>(surface);
    }
}

TEST(Quality, LevelsCostMoreAsTheyGoUpAndStoredValuesReadSafely) {
    const QualitySettings low = SettingsFor(Quality::Low), medium = SettingsFor(Quality::Medium),
                          high = SettingsFor(Quality::High);
    EXPECT_EQ(low.shadowMapSize, 0);  // the blob shadows instead
    EXPECT_GT(medium.shadowMapSize, 0);
    EXPECT_GT(high.shadowMapSize, medium.shadowMapSize);
    EXPECT_LT(low.resolutionScale, medium.resolutionScale);
    EXPECT_LE(medium.resolutionScale, high.resolutionScale);
    EXPECT_LT(low.particleShare, medium.particleShare);
    EXPECT_EQ(medium.msaaSamples, 0);
    EXPECT_GT(high.msaaSamples, 0);

    const std::pair<int, Quality> stored[] = {{1, Quality::Low},     {2, Quality::Medium},
                                              {3, Quality::High},    {0, Quality::Medium},
                                              {-4, Quality::Medium}, {99, Quality::Medium}};
    for (auto [value, expected] : stored) EXPECT_EQ(QualityFromStored(value), expected) << value;
}

TEST(QualityProbe, ChoosesFromTheMedianFrameAfterTheWarmUp) {
    struct Case {
        const char* name;
        double warmUpMs, typicalMs, hitchMs;
        Quality expected;
    };
    const Case cases[] = {
        {"fast machine", 80, 6, 0, Quality::High},
        {"fast machine with hitches", 80, 6, 60, Quality::High},
        {"middling machine", 30, 14, 0, Quality::Medium},
        {"slow machine", 30, 35, 0, Quality::Low},
        {"right at the high edge", 10, QualityProbe::kHighBelowMs, 0, Quality::Medium},
    };
    for (const Case& c : cases) {
        QualityProbe probe;
        std::size_t n = 0;
        for (; n < QualityProbe::kWarmUpFrames; ++n) EXPECT_FALSE(probe.Add(c.warmUpMs)) << c.name;
        bool ready = false;
        for (std::size_t i = 0; i < QualityProbe::kSampleFrames; ++i) {
            // One frame in ten hitches: the median ignores it.
            ready = probe.Add(c.hitchMs > 0 && i % 10 == 0 ? c.hitchMs : c.typicalMs);
            if (i + 1 < QualityProbe::kSampleFrames) {
                EXPECT_FALSE(ready) << c.name;
            }
        }
        EXPECT_TRUE(ready) << c.name;
        EXPECT_EQ(probe.Choice(), c.expected) << c.name;
    }
    // Nothing measured yet, or nonsense measured, leaves Medium.
    EXPECT_EQ(QualityProbe().Choice(), Quality::Medium);
    QualityProbe odd;
    for (int i = 0; i < 200; ++i) odd.Add(std::nan(""));
    EXPECT_EQ(odd.Choice(), Quality::Medium);
}

}  // namespace
}  // namespace rh::desktop
