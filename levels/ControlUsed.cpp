/*
 * Polls one control and runs the bindings once its input is long enough. The fired_ flag then
 * blocks further calls until OnEnable clears it.
 */
#include "levels/ControlUsed.h"

#include <glm/glm.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"

RH_REGISTER(ControlUsed);

void ControlUsed::Bind(rh::Binder<ControlUsed>& b) {
    b.Field("control", &ControlUsed::control)
        .Field("threshold", &ControlUsed::threshold)
        .Field("onUsed", &ControlUsed::onUsed);
}

void ControlUsed::Awake() {
    if (control != "stick" && control != "camera") {
        gameObject().engine().LogError("ControlUsed on '" + gameObject().name + "' watches \"" + control +
                                       "\": it watches \"stick\" or \"camera\"");
        fired_ = true;
    }
}

void ControlUsed::Update() {
    // The name is tested again because OnEnable can clear the flag that Awake set, and an unknown
    // name would then be read as the stick.
    if (fired_ || (control != "stick" && control != "camera")) return;
    const glm::vec2 input = control == "camera" ? rh::Input::LookDelta() : rh::Input::Stick();
    // With 0.2, a stick at (0.1, 0.1) has length 0.14 and is ignored.
    if (glm::length(input) < threshold) return;
    fired_ = true;
    const auto calls = onUsed;  // a call may change the scene
    for (const rh::Binding& call : calls) rh::CallBinding(call);
}
