#pragma once
// A hint that names the control the player is using: its text says what to touch, what key to press or
// what pad button to use, following the device the player last played with. An empty text for a device
// falls back to the touch text, which is the text the scene gave.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

class DeviceHint : public rh::Component {
public:
    std::string keys;  // with the keyboard
    std::string pad;   // with a game controller

    void Awake() override;
    void Update() override;
    static void Bind(rh::Binder<DeviceHint>& b);

private:
    std::string touch_;
};
