#include "platform/desktop/InputMapping.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

namespace rh::desktop {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

template <std::size_t N>
std::string Lookup(const std::array<std::pair<std::string_view, std::string_view>, N>& table,
                   std::string_view name) {
    const std::string key = Lower(name);
    for (const auto& [from, to] : table) {
        if (from == key) return std::string(to);
    }
    return {};
}

// Movement keys, the action (space), sprint (shift), back (escape) and pause (p); the keypad's arrows too.
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kKeys{{
    {"w", "w"},
    {"a", "a"},
    {"s", "s"},
    {"d", "d"},
    {"p", "p"},
    {"up", "up"},
    {"down", "down"},
    {"left", "left"},
    {"right", "right"},
    {"keypad 8", "up"},
    {"keypad 2", "down"},
    {"keypad 4", "left"},
    {"keypad 6", "right"},
    {"space", "space"},
    {"return", "space"},
    {"left shift", "shift"},
    {"right shift", "shift"},
    {"escape", "escape"},
    {"ac back", "escape"},
}};

// The usual pad layout: A jumps (the action), B or Back goes back, Start pauses, a shoulder sprints.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kButtons{{
    {"a", "space"},
    {"b", "escape"},
    {"back", "escape"},
    {"start", "p"},
    {"leftshoulder", "shift"},
    {"rightshoulder", "shift"},
    {"dpup", "up"},
    {"dpdown", "down"},
    {"dpleft", "left"},
    {"dpright", "right"},
}};

}  // namespace

std::string GameKeyForSdlKey(std::string_view sdlKeyName) { return Lookup(kKeys, sdlKeyName); }

std::string GameKeyForControllerButton(std::string_view sdlButtonName) {
    return Lookup(kButtons, sdlButtonName);
}

std::string GameKeyForControllerTrigger(std::string_view sdlAxisName) {
    const std::string axis = Lower(sdlAxisName);
    return axis == "lefttrigger" || axis == "righttrigger" ? "shift" : "";
}

namespace {

// The default each action gives up once the player moves it.
std::string_view MainKey(std::string_view action) {
    if (action == "space") return "space";
    if (action == "shift") return "left shift";
    return action;  // "w", "s", "a", "d", "p" are their own keys
}

std::string_view MainButton(std::string_view action) {
    if (action == "space") return "a";
    if (action == "shift") return "leftshoulder";
    if (action == "p") return "start";
    return "";
}

template <class Main>
std::string WithBindings(const std::map<std::string, std::string>& bound, std::string_view name,
                         std::string fallback, Main main) {
    const std::string lower = Lower(name);
    for (const auto& [action, key] : bound)
        if (Lower(key) == lower) return action;
    if (fallback.empty()) return fallback;
    for (const auto& [action, key] : bound)
        if (action == fallback && main(action) == lower) return {};
    // A default whose action was moved elsewhere still means that action; one the player gave to
    // another action is taken above.
    return fallback;
}

}  // namespace

std::string GameKeyForSdlKey(std::string_view sdlKeyName, const Bindings& bindings) {
    return WithBindings(bindings.keys, sdlKeyName, GameKeyForSdlKey(sdlKeyName), MainKey);
}

std::string GameKeyForControllerButton(std::string_view sdlButtonName, const Bindings& bindings) {
    return WithBindings(bindings.buttons, sdlButtonName, GameKeyForControllerButton(sdlButtonName),
                        MainButton);
}

float StickAxisValue(int raw, float deadZone) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    const float magnitude = std::fabs(v);
    if (magnitude <= deadZone) return 0.0f;
    return std::copysign((magnitude - deadZone) / (1.0f - deadZone), v);
}

}  // namespace rh::desktop
