#pragma once
// Turns a display object by dragging the pointer over it, in whole steps of stepAngle per axis. The
// orientation is worked out afresh from the values taken at the press, never added up frame by frame.
#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

class RotateOnDrag : public rh::Component {
public:
    float rotationSpeed = 1.0f;         // degrees per unit of weighted pointer distance
    glm::vec3 rotationVector{0, 1, 0};  // per-axis weight of the drag
    glm::vec2 mouseAxis{1, 0};          // weights of the pointer's X and Y in the distance
    glm::vec3 stepAngle{90, 90, 90};    // every component non-zero

    void OnMouseDown() override;
    void OnMouseDrag() override;
    static void Bind(rh::Binder<RotateOnDrag>& b);

private:
    float PointerDistance() const;

    float startingMousePosition = 0.0f;
    glm::vec3 startingEulerAngles{0.0f};
};
