#include "platform/motion/Spline.h"

namespace rh {

void Spline::SetPoints(std::vector<glm::vec3> points) { points_ = std::move(points); }
float Spline::WaypointDistance(int) const { return 0.0f; }
glm::vec3 Spline::PointAt(float) const { return glm::vec3(0.0f); }
glm::vec3 Spline::TangentAt(float) const { return glm::vec3(0.0f); }
glm::vec3 Spline::Segment(int, float) const { return glm::vec3(0.0f); }

}  // namespace rh
