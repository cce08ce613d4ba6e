/*
 * Saves the scene's own text in Awake as the touch wording, then on each update picks the wording
 * for the current device and writes it to the Text beside it.
 */
#include "gameplay/DeviceHint.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Ui.h"

RH_REGISTER(DeviceHint);

void DeviceHint::Bind(rh::Binder<DeviceHint>& b) {
    b.Field("keys", &DeviceHint::keys).Field("pad", &DeviceHint::pad);
}

void DeviceHint::Awake() {
    if (auto* text = GetComponent<rh::Text>()) touch_ = text->text;
}

void DeviceHint::Update() {
    auto* text = GetComponent<rh::Text>();
    if (text == nullptr) return;
    const rh::InputDevice device = rh::Input::Device();
    const std::string& want = device == rh::InputDevice::Keyboard && !keys.empty() ? keys
                              : device == rh::InputDevice::Gamepad && !pad.empty() ? pad
                                                                                   : touch_;
    // Written only when it differs, so an unchanged hint is left alone.
    if (text->text != want) text->text = want;
}
