#pragma once
// Tells the tutorial that the player used a control that is not a button: the movement stick or the
// camera drag. It calls its bindings the first time the control is used while its object is shown.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

class ControlUsed : public rh::Component {
public:
    std::string control = "stick";  // "stick" or "camera"
    float threshold = 0.2f;         // stick deflection, or camera drag in pixels, that counts as use
    std::vector<rh::Binding> onUsed;

    void Awake() override;
    void OnEnable() override { fired_ = false; }
    void Update() override;
    static void Bind(rh::Binder<ControlUsed>& b);

private:
    bool fired_ = false;
};
