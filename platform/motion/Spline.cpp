/*
 * Builds a curve through given points and looks up positions and directions on it by distance
 * travelled. SetPoints samples each segment and stores running length and curve parameter side by
 * side. PointAt searches the lengths, turns the distance into a parameter and evaluates Segment
 * there. The tables describe one set of points, so they are cleared and rebuilt together with it.
 */
#include "platform/motion/Spline.h"

#include <algorithm>
#include <cmath>

namespace rh {
namespace {
constexpr int kSamplesPerSegment = 24;

// Knot spacing of the centripetal variant: the square root of the chord, kept off zero so repeated points
// do not divide by nothing.
float Knot(const glm::vec3& a, const glm::vec3& b) { return std::max(std::sqrt(glm::length(b - a)), 1e-3f); }
}  // namespace

void Spline::SetPoints(std::vector<glm::vec3> points) {
    points_ = std::move(points);
    lengths_.clear();
    sampleU_.clear();
    waypointSample_.clear();
    if (points_.empty()) return;
    const int segments = static_cast<int>(points_.size()) - 1;
    lengths_.push_back(0.0f);
    sampleU_.push_back(0.0f);
    waypointSample_.push_back(0);
    glm::vec3 prev = points_.front();
    for (int i = 0; i < segments; ++i) {
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            const float u = static_cast<float>(k) / kSamplesPerSegment;
            const glm::vec3 p = Segment(i, u);
            lengths_.push_back(lengths_.back() + glm::length(p - prev));
            sampleU_.push_back(static_cast<float>(i) + u);
            prev = p;
        }
        // The sample just added is the end of segment i, so with three points the waypoints are
        // samples 0, 24 and 48.
        waypointSample_.push_back(static_cast<int>(lengths_.size()) - 1);
    }
}

float Spline::WaypointDistance(int i) const {
    if (i < 0 || i >= static_cast<int>(waypointSample_.size())) return Length();
    return lengths_[static_cast<size_t>(waypointSample_[static_cast<size_t>(i)])];
}

glm::vec3 Spline::Segment(int i, float u) const {
    const int n = static_cast<int>(points_.size());
    const glm::vec3& p1 = points_[static_cast<size_t>(i)];
    const glm::vec3& p2 = points_[static_cast<size_t>(std::min(i + 1, n - 1))];
    // The ends are extended by mirroring, so the curve starts and ends on its first and last points.
    const glm::vec3 p0 = i > 0 ? points_[static_cast<size_t>(i - 1)] : 2.0f * p1 - p2;
    const glm::vec3 p3 = i + 2 < n ? points_[static_cast<size_t>(i + 2)] : 2.0f * p2 - p1;
    const float t0 = 0.0f, t1 = t0 + Knot(p0, p1), t2 = t1 + Knot(p1, p2), t3 = t2 + Knot(p2, p3);
    const float t = t1 + (t2 - t1) * u;
    // Repeated linear blends: three between neighbouring points, two between those, then one. At u
    // = 0 the result is p1 and at u = 1 it is p2, so segments join at the waypoints.
    const glm::vec3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
    const glm::vec3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    const glm::vec3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    const glm::vec3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
    const glm::vec3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

glm::vec3 Spline::PointAt(float distance) const {
    if (points_.empty()) return glm::vec3(0.0f);
    if (points_.size() == 1 || distance <= 0.0f) return points_.front();
    if (distance >= Length()) return points_.back();
    // Finds the first sample beyond distance; the range checks above keep it from being the first
    // entry or the end.
    const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), distance);
    const size_t hi = static_cast<size_t>(it - lengths_.begin());
    const size_t lo = hi - 1;
    const float span = lengths_[hi] - lengths_[lo];
    const float f = span > 0.0f ? (distance - lengths_[lo]) / span : 0.0f;
    // Interpolates the parameter, not the position, so the point stays on the curve. With g = 1.5
    // this is segment 1 at u = 0.5; the clamp below covers g rounding up to the last waypoint.
    const float g = sampleU_[lo] + (sampleU_[hi] - sampleU_[lo]) * f;
    const int seg = std::min(static_cast<int>(g), static_cast<int>(points_.size()) - 2);
    return Segment(seg, g - static_cast<float>(seg));
}

glm::vec3 Spline::TangentAt(float distance) const {
    // The step to either side is 0.05 on a path of length 50 and never below 0.01; at the ends the
    // clamp makes the difference one-sided.
    const float h = std::max(0.01f, Length() * 1e-3f);
    const float a = std::clamp(distance - h, 0.0f, Length()), b = std::clamp(distance + h, 0.0f, Length());
    const glm::vec3 d = PointAt(b) - PointAt(a);
    const float len = glm::length(d);
    return len > 1e-6f ? d / len : glm::vec3(0.0f);
}

}  // namespace rh
