/*
 * Turns a pointer drag into stepped Euler angles. The press records a start distance and start
 * angles, and each drag call works from those two, so OnMouseDown has to run before OnMouseDrag.
 */
#include "frontend/RotateOnDrag.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Registry.h"

RH_REGISTER(RotateOnDrag);

namespace {

// Nearest whole number, a value exactly halfway going to the even one (45/90 gives 0, 135/90 gives 2).
double RoundHalfToEven(double v) {
    const double down = std::floor(v);
    const double frac = v - down;
    if (frac > 0.5) return down + 1.0;
    if (frac < 0.5) return down;
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

// fmod keeps the sign of its input, so a negative remainder is lifted by a full turn: -90 becomes
// 270.
float Normalised(float degrees) {
    const float a = std::fmod(degrees, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

}  // namespace

void RotateOnDrag::Bind(rh::Binder<RotateOnDrag>& b) {
    b.Field("rotationSpeed", &RotateOnDrag::rotationSpeed)
        .Field("rotationVector", &RotateOnDrag::rotationVector)
        .Field("mouseAxis", &RotateOnDrag::mouseAxis)
        .Field("stepAngle", &RotateOnDrag::stepAngle);
}

float RotateOnDrag::PointerDistance() const {
    const glm::vec2 p = rh::Input::mousePosition();
    return glm::length(glm::vec2(p.x * mouseAxis.x, p.y * mouseAxis.y));
}

void RotateOnDrag::OnMouseDown() {
    startingMousePosition = PointerDistance();
    const glm::vec3 e = transform().eulerAngles();
    startingEulerAngles = {Normalised(e.x), Normalised(e.y), Normalised(e.z)};
}

void RotateOnDrag::OnMouseDrag() {
    const float d = startingMousePosition - PointerDistance();
    glm::vec3 angles;
    for (int i = 0; i < 3; ++i) {
        // From a start angle of 0, dragging X from 300 to 200 gives d = 100; with weight and speed
        // 1 and a step of 90, 100/90 rounds to 1 and the angle becomes 90.
        const double a = startingEulerAngles[i] + d * rotationVector[i] * rotationSpeed;
        angles[i] = static_cast<float>(stepAngle[i] * RoundHalfToEven(a / stepAngle[i]));
    }
    transform().SetEulerAngles(angles);
}
