#include "platform/physics/Rigidbody2D.h"

#include "platform/engine/GameObject.h"

namespace rh {

RH_REGISTER(Rigidbody2D);

void Rigidbody2D::Bind(Binder<Rigidbody2D>& b) {
    b.Field("velocity", &Rigidbody2D::velocity)
        .Field("linearDamping", &Rigidbody2D::linearDamping)
        .Field("useLimits", &Rigidbody2D::useLimits)
        .Field("min", &Rigidbody2D::min)
        .Field("max", &Rigidbody2D::max);
}

glm::vec2 Rigidbody2D::position() const { return glm::vec2(0.0f); }
void Rigidbody2D::SetPosition(glm::vec2) {}
void Rigidbody2D::FixedUpdate() {}

}  // namespace rh
