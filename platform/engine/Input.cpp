/*
 * Turns control events into what is held and what changed this frame. Held state lasts until its
 * release event, while presses, releases and look movement last until EndFrame, which must run
 * after game code has read them. The Input functions read the running engine's InputState.
 */
#include "platform/engine/Input.h"

#include "platform/engine/Engine.h"

namespace rh {

void InputState::SetKey(const std::string& name, bool down) {
    if (down) {
        // insert reports true only for a key not yet held, so repeated downs from a held key count
        // as one press.
        if (held_.insert(name).second) pressed_.insert(name);
    } else if (held_.erase(name)) {
        released_.insert(name);
    }
}

void InputState::PointerDown(glm::vec2 at) {
    pointer = at;
    if (!pointerHeld) pointerPressed = true;
    pointerHeld = true;
}
void InputState::PointerMove(glm::vec2 at) { pointer = at; }
void InputState::PointerUp(glm::vec2 at) {
    pointer = at;
    if (pointerHeld) pointerReleased = true;
    pointerHeld = false;
}

void InputState::EndFrame() {
    pressed_.clear();
    released_.clear();
    pointerPressed = pointerReleased = false;
    // AddLook sums into look, so it restarts from zero each frame; stick keeps its last value.
    look = glm::vec2(0.0f);
}

bool Input::GetKey(const std::string& name) { return Engine::Get().input().GetKey(name); }
bool Input::GetKeyDown(const std::string& name) { return Engine::Get().input().GetKeyDown(name); }
bool Input::GetKeyUp(const std::string& name) { return Engine::Get().input().GetKeyUp(name); }
glm::vec2 Input::mousePosition() { return Engine::Get().input().pointer; }
bool Input::GetMouseButton() { return Engine::Get().input().pointerHeld; }
glm::vec2 Input::Stick() { return Engine::Get().input().stick; }
InputDevice Input::Device() { return Engine::Get().input().device; }
glm::vec2 Input::LookDelta() { return Engine::Get().input().look; }

}  // namespace rh
