/*
 * Stores jump requests and works out the character's world-size capsule. Both size methods prefer
 * a collider over the body's own fields.
 */
#include "platform/physics/CharacterBody.h"

#include <algorithm>
#include <cmath>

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

// Only records the speed; a second call before it is used replaces the first.
void CharacterBody::Jump(float speed) { jumpRequest_ = speed; }

namespace {
const Collider* Capsule(const CharacterBody& b) {
    // The first enabled, non-trigger capsule wins; with none, callers fall back to the fields.
    for (auto* c : b.gameObject().GetComponents<Collider>())
        if (c->shape == ColliderShape::Capsule && !c->isTrigger && c->enabled()) return c;
    return nullptr;
}
}  // namespace

float CharacterBody::WorldRadius() const {
    const glm::vec3 s = glm::abs(transform().lossyScale());
    const Collider* c = Capsule(*this);
    // The wider horizontal scale counts: radius 0.35 at scale (2, 1, 3) gives 1.05.
    return (c ? c->radius : radius) * std::max(s.x, s.z);
}

float CharacterBody::WorldHeight() const {
    const Collider* c = Capsule(*this);
    // The absolute value keeps a mirrored object's height positive.
    return (c ? c->height : height) * std::abs(transform().lossyScale().y);
}

}  // namespace rh
