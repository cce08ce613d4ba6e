#pragma once
// Press and release bindings for an on-screen control that acts while held (the sprint button).
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

class HoldButton : public rh::Component {
public:
    std::vector<rh::Binding> onDown;
    std::vector<rh::Binding> onUp;

    void OnMouseDown() override;
    void OnMouseUp() override;
    static void Bind(rh::Binder<HoldButton>& b);
};
