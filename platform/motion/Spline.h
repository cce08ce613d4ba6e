#pragma once
// A smooth curve through points (centripetal Catmull-Rom), measured by arc length so followers can move
// along it at a constant speed.
#include <glm/glm.hpp>
#include <vector>

namespace rh {

class Spline {
public:
    void SetPoints(std::vector<glm::vec3> points);
    const std::vector<glm::vec3>& points() const { return points_; }
    bool empty() const { return points_.empty(); }
    float Length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
    // Distance along the curve at which waypoint i lies.
    float WaypointDistance(int i) const;
    glm::vec3 PointAt(float distance) const;
    glm::vec3 TangentAt(float distance) const;  // unit length (zero on a degenerate path)

private:
    glm::vec3 Segment(int i, float u) const;  // segment i from point i to i+1, u in 0..1
    std::vector<glm::vec3> points_;
    std::vector<float> lengths_;  // cumulative arc length at each sample
    std::vector<float> sampleU_;  // global parameter (segment + u) of each sample
    std::vector<int> waypointSample_;
};

}  // namespace rh
