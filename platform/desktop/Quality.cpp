/*
 * Turns a quality level into renderer settings, and picks a level by timing early frames: each
 * frame goes into the probe, and the samples' median is compared with two limits.
 */
#include "platform/desktop/Quality.h"

#include <algorithm>
#include <cmath>

namespace rh::desktop {

QualitySettings SettingsFor(Quality quality) {
    switch (quality) {
        case Quality::Low:
            return {0, 0, 0.6f, 0, 0.4f, 4, false};
        case Quality::Medium:
            return {512, 1, 0.75f, 0, 1.0f, 4, false};
        case Quality::High:
            return {2048, 4, 1.0f, 4, 1.0f, 3, true};
    }
    return {};
}

Quality QualityFromStored(int stored) {
    if (stored == 1) return Quality::Low;
    if (stored == 3) return Quality::High;
    return Quality::Medium;
}

bool QualityProbe::Add(double frameMs) {
    if (Ready()) return true;
    ++seen_;
    // Frames 31 to 120 are sampled. A NaN or negative time still counts as seen, so fewer than 90
    // samples may remain, or none.
    if (seen_ > kWarmUpFrames && std::isfinite(frameMs) && frameMs >= 0) samples_.push_back(frameMs);
    return Ready();
}

Quality QualityProbe::Choice() const {
    if (samples_.empty()) return Quality::Medium;
    std::vector<double> s = samples_;
    std::nth_element(s.begin(), s.begin() + s.size() / 2, s.end());
    const double median = s[s.size() / 2];
    if (median < kHighBelowMs) return Quality::High;
    if (median > kLowAboveMs) return Quality::Low;
    return Quality::Medium;
}

}  // namespace rh::desktop
