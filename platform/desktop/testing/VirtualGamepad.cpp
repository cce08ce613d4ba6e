/*
 * Puts a virtual controller into SDL and drives it through the ordinary joystick calls. The
 * constructor attaches the device and opens it, and the resulting handle decides whether the
 * button and axis setters do anything. Rumble flows the other way, from SDL through a callback
 * into a list kept in the private state.
 */
#include "platform/desktop/testing/VirtualGamepad.h"

#include <SDL2/SDL.h>

#include <string>

namespace rh::desktop::testing {

struct VirtualGamepad::State {
    SDL_Joystick* joystick = nullptr;
    std::vector<RumbleCall> rumbles;
};

namespace {

// SDL hands back the userdata given at attach time, here the rumble list itself. Returning 0 tells
// SDL the request succeeded.
int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
    static_cast<std::vector<RumbleCall>*>(userdata)->push_back({low, high});
    return 0;
}

}  // namespace

VirtualGamepad::VirtualGamepad() : state_(std::make_unique<State>()) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Railhop test pad";
    // This pointer stays good because the state lives on the heap and the pad can't be copied.
    desc.userdata = &state_->rumbles;
    desc.Rumble = RecordRumble;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device >= 0) state_->joystick = SDL_JoystickOpen(device);
}

VirtualGamepad::~VirtualGamepad() { Unplug(); }

bool VirtualGamepad::Attached() const { return state_->joystick != nullptr; }

void VirtualGamepad::SetButton(std::string_view button, bool down) {
    if (state_->joystick == nullptr) return;
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(std::string(button).c_str());
    SDL_JoystickSetVirtualButton(state_->joystick, b, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualGamepad::SetAxis(std::string_view axis, int value) {
    if (state_->joystick == nullptr) return;
    const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(std::string(axis).c_str());
    SDL_JoystickSetVirtualAxis(state_->joystick, a, static_cast<Sint16>(value));
}

// Detaching needs a device index, which can shift as devices come and go, so the lasting instance
// id is read before the handle is closed and then matched against the current indices. A second
// call returns at once, so the destructor can follow an explicit unplug.
void VirtualGamepad::Unplug() {
    if (state_->joystick == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(state_->joystick);
    SDL_JoystickClose(state_->joystick);
    state_->joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
}

const std::vector<RumbleCall>& VirtualGamepad::Rumbles() const { return state_->rumbles; }

}  // namespace rh::desktop::testing
