#pragma once
// What the window hands the frame loop each frame: plain data, no SDL types, so the engine side and the
// tests can use it without a window.
#include <cstdint>
#include <string>

namespace rh::desktop {

enum class InputEventType : std::uint8_t {
    PointerDown,
    PointerMove,
    PointerUp,
    KeyDown,
    KeyUp,
    Stick,  // a game controller's stick moved: x, y in -1..1, y up; stick 0 moves, stick 1 looks
    FocusLost,
    FocusGained,
    Minimised,
    Restored,
    Resized,  // width, height: the new drawable size in pixels
    Quit,
};

// The finger id of the mouse; touch fingers carry SDL's finger ids, which are never negative.
inline constexpr std::int64_t kMousePointer = -1;

struct InputEvent {
    InputEventType type = InputEventType::Quit;
    float x = 0, y = 0;         // pointer pixels from the top left, or the stick's position
    std::int64_t pointer = 0;   // finger id, kMousePointer for the mouse
    int stick = 0;              // Stick: 0 the left (move), 1 the right (look)
    std::string key;            // KeyDown / KeyUp: "w", "up", "space", "shift", "escape", "p", ...
    bool fromPad = false;       // KeyDown / KeyUp: a game controller's button, not the keyboard
    int width = 0, height = 0;  // Resized
};

}  // namespace rh::desktop
