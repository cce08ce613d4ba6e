#include "frontend/rotatingObj.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

RH_REGISTER(rotatingObj);

void rotatingObj::Bind(rh::Binder<rotatingObj>& b) {
    b.Field("rotate", &rotatingObj::rotate)
        .Field("rotate2", &rotatingObj::rotate2)
        .Op("click", &rotatingObj::click)
        .Op("clickexit", &rotatingObj::clickexit)
        .Op("click2", &rotatingObj::click2)
        .Op("clickexit2", &rotatingObj::clickexit2);
}

// The step takes the orientation's quaternion components themselves as degrees, with 2 off or on Y: a turn
// of 1 to 3 degrees about Y per frame and a little about X and Z, so the speed follows the frame rate.
void rotatingObj::Update() {
    if (rotate) {
        const glm::quat q = transform().rotation();
        transform().Rotate({q.x, q.y - 2.0f, q.z});
    }
    if (rotate2) {
        const glm::quat q = transform().rotation();
        transform().Rotate({q.x, q.y + 2.0f, q.z});
    }
}
