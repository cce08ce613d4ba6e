#pragma once
// Spins a display object while one of two buttons is held, a step every frame whatever the time scale.
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

class rotatingObj : public rh::Component {
public:
    bool rotate = false;   // spin one way while set
    bool rotate2 = false;  // spin the other way while set

    void click() { rotate = true; }
    void clickexit() { rotate = false; }
    void click2() { rotate2 = true; }
    void clickexit2() { rotate2 = false; }

    void Update() override;
    static void Bind(rh::Binder<rotatingObj>& b);
};
