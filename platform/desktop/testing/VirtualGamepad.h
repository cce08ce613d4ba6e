#pragma once
// A game controller that exists only in SDL, so tests can press its buttons, move its sticks and read what
// rumble reached it, without hardware. Needs SDL's controller subsystem up (an open Window).
#include <memory>
#include <string_view>
#include <vector>

namespace rh::desktop::testing {

struct RumbleCall {
    int low = 0, high = 0;  // motor strengths as SDL passed them, 0..65535
};

class VirtualGamepad {
public:
    VirtualGamepad();
    ~VirtualGamepad();
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    bool Attached() const;
    // SDL's names: buttons "a", "b", "start", "dpup", ...; axes "leftx", "lefty", "righttrigger", ...
    void SetButton(std::string_view button, bool down);
    void SetAxis(std::string_view axis, int value);
    void Unplug();
    // Every rumble request the pad received, oldest first (SDL's own stop at a rumble's end included).
    const std::vector<RumbleCall>& Rumbles() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace rh::desktop::testing
