#pragma once
// The three quality levels and what each costs, and the first run's choice of one from how long frames
// take on this machine. Stored by the game under "RhQuality": 0 not chosen yet, 1 Low, 2 Medium, 3 High.
#include <cstddef>
#include <vector>

namespace rh::desktop {

enum class Quality { Low = 1, Medium = 2, High = 3 };

struct QualitySettings {
    int shadowMapSize = 0;         // the sun's shadow map, texels a side; 0 none (blob shadows instead)
    int shadowTaps = 0;            // 1 one filtered tap, 4 a softer edge
    float resolutionScale = 1.0f;  // the 3D view's share of the window's resolution, each way
    int msaaSamples = 0;           // anti-aliasing of the 3D view
    float particleShare = 1.0f;    // the share of each effect's particles that are drawn
    int skyDivisor = 4;            // the sky is drawn at this fraction of the 3D view each way
    bool pixelLighting = true;  // false: meshes are lit at their vertices, only texture and shadow per pixel
};

QualitySettings SettingsFor(Quality quality);
// A stored value as a level; anything but 1, 2 or 3 reads as Medium.
Quality QualityFromStored(int stored);

// Watches the first frames of play at Medium and picks the level the machine keeps up with.
class QualityProbe {
public:
    static constexpr std::size_t kWarmUpFrames = 30;  // shaders compile, caches fill
    static constexpr std::size_t kSampleFrames = 90;
    static constexpr double kHighBelowMs = 10.0;  // comfortably inside 60 fps with room for High's extra
    static constexpr double kLowAboveMs = 22.0;   // under about 45 fps at Medium

    // One frame's time in milliseconds; true once a choice is ready.
    bool Add(double frameMs);
    bool Ready() const { return seen_ >= kWarmUpFrames + kSampleFrames; }
    Quality Choice() const;  // from the samples' median, so a few hitches decide nothing

private:
    std::size_t seen_ = 0;
    std::vector<double> samples_;
};

}  // namespace rh::desktop
