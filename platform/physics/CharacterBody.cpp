#include "platform/physics/CharacterBody.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"

namespace rh {

RH_REGISTER(CharacterBody);

void CharacterBody::Bind(Binder<CharacterBody>& b) {
    b.Base<Rigidbody>()
        .Field("radius", &CharacterBody::radius)
        .Field("height", &CharacterBody::height)
        .Field("stepHeight", &CharacterBody::stepHeight)
        .Field("maxSlope", &CharacterBody::maxSlope)
        .Field("gravity", &CharacterBody::gravity)
        .Field("maxFallSpeed", &CharacterBody::maxFallSpeed)
        .Op("Jump", &CharacterBody::Jump);
}

void CharacterBody::Jump(float speed) { jumpRequest_ = speed; }

float CharacterBody::WorldRadius() const { return radius; }
float CharacterBody::WorldHeight() const { return height; }

}  // namespace rh
