#include "platform/physics/CharacterCamera.h"

#include "platform/engine/GameObject.h"

namespace rh {

RH_REGISTER(CharacterCamera);

void CharacterCamera::Bind(Binder<CharacterCamera>& b) {
    b.Field("target", &CharacterCamera::target)
        .Field("distance", &CharacterCamera::distance)
        .Field("pivotHeight", &CharacterCamera::pivotHeight)
        .Field("yaw", &CharacterCamera::yaw)
        .Field("pitch", &CharacterCamera::pitch)
        .Field("minPitch", &CharacterCamera::minPitch)
        .Field("maxPitch", &CharacterCamera::maxPitch)
        .Field("dragSpeed", &CharacterCamera::dragSpeed)
        .Field("probeRadius", &CharacterCamera::probeRadius)
        .Field("followSharpness", &CharacterCamera::followSharpness);
}

glm::vec3 CharacterCamera::Forward() const { return glm::vec3(0, 0, 1); }
void CharacterCamera::LateUpdate() {}

}  // namespace rh
