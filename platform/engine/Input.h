#pragma once
// What the player is doing with the controls this frame. The desktop client and the scripted driver
// both feed it; game code reads it through Input.
#include <glm/glm.hpp>
#include <set>
#include <string>

namespace rh {

// What the player last played with, so that hints can name the right control.
enum class InputDevice { Touch, Keyboard, Gamepad };

class InputState {
public:
    // Keys by name: "escape" (the back key), "space", "shift", "w", "up", ...
    void SetKey(const std::string& name, bool down);
    bool GetKey(const std::string& name) const { return held_.count(name) > 0; }
    bool GetKeyDown(const std::string& name) const { return pressed_.count(name) > 0; }
    bool GetKeyUp(const std::string& name) const { return released_.count(name) > 0; }

    // The movement stick, each axis in -1..1, and the camera drag of this frame in pixels.
    glm::vec2 stick{0.0f};
    glm::vec2 look{0.0f};
    void AddLook(glm::vec2 delta) { look += delta; }

    // The pointer (mouse or first finger), in screen pixels from the top left.
    void PointerDown(glm::vec2 at);
    void PointerMove(glm::vec2 at);
    void PointerUp(glm::vec2 at);
    glm::vec2 pointer{0.0f};
    bool pointerHeld = false;
    bool pointerPressed = false;   // went down this frame
    bool pointerReleased = false;  // went up this frame

    InputDevice device = InputDevice::Touch;  // touches and the mouse count as touch

    void EndFrame();

private:
    std::set<std::string> held_, pressed_, released_;
};

struct Input {
    static bool GetKey(const std::string& name);
    static bool GetKeyDown(const std::string& name);
    static bool GetKeyUp(const std::string& name);
    static glm::vec2 mousePosition();
    static bool GetMouseButton();
    static glm::vec2 Stick();
    static glm::vec2 LookDelta();
    static InputDevice Device();
};

}  // namespace rh
