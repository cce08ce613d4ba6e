#pragma once
// A flat body for user-interface lists: it moves its object's anchored position (or local X/Y when
// it has no RectTransform) by its velocity in each fixed step, slows by its damping, and stops at the
// limits set in the scene.
#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace rh {

class Rigidbody2D : public Component {
public:
    glm::vec2 velocity{0.0f};
    float linearDamping = 0.0f;  // fraction of the speed lost per second
    bool useLimits = false;
    glm::vec2 min{0.0f}, max{0.0f};  // range of the position while useLimits is set

    glm::vec2 position() const;
    void SetPosition(glm::vec2 p);

    void FixedUpdate() override;
    static void Bind(Binder<Rigidbody2D>& b);
};

}  // namespace rh
