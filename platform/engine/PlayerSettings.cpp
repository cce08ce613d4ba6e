/*
 * Reads and writes the player's settings through the engine's store, with values encoded so that
 * 0, also the answer when there is no store, means the default. The desktop's motion setting, the
 * pending remap and the namer are held in variables here and aren't stored. BindingName brings
 * these together, choosing between the remap prompt, the default text and the stored bindings.
 */
#include "platform/engine/PlayerSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Store.h"

namespace rh {

namespace {

// Null when there is no engine or it has no store; readers then get 0 and writes are dropped.
Store* TheStore() {
    Engine* engine = Engine::Current();
    return engine && engine->hasStore() ? &engine->store() : nullptr;
}

int GetInt(std::string_view key) {
    Store* store = TheStore();
    return store ? store->GetInt(key) : 0;
}

void SetInt(std::string_view key, int value) {
    if (Store* store = TheStore()) store->SetInt(key, value);
}

bool g_desktopReducedMotion = false;
std::string g_pendingRemap;

}  // namespace

bool PlayerSettings::ReducedMotion() {
    const int stored = GetInt(kReducedMotion);
    // A stored 1 compares false and 2 true, so an explicit "off" from the player overrides a
    // desktop that reports reduced motion.
    return stored == 0 ? g_desktopReducedMotion : stored == 2;
}
void PlayerSettings::SetReducedMotion(bool on) { SetInt(kReducedMotion, on ? 2 : 1); }
void PlayerSettings::SetDesktopReducedMotion(bool on) { g_desktopReducedMotion = on; }

bool PlayerSettings::HighContrast() { return GetInt(kHighContrast) != 0; }
void PlayerSettings::SetHighContrast(bool on) { SetInt(kHighContrast, on ? 1 : 0); }

float PlayerSettings::TextScale() {
    Store* store = TheStore();
    const float stored = store ? store->GetFloat(kTextScale) : 0.0f;
    // Written as a negated test so that NaN, which fails every comparison, is caught along with 0
    // and negatives. Infinity gives 1 as well, instead of being clamped to the largest step.
    if (!(stored > 0.0f) || !std::isfinite(stored)) return 1.0f;
    // A stored 0.5 reads as 1.0 and 2.0 as 1.5.
    return std::clamp(stored, kTextScales.front(), kTextScales.back());
}
void PlayerSettings::SetTextScale(float scale) {
    if (Store* store = TheStore())
        store->SetFloat(kTextScale, std::clamp(scale, kTextScales.front(), kTextScales.back()));
}

bool PlayerSettings::SprintToggle() { return GetInt(kSprintToggle) != 0; }
void PlayerSettings::SetSprintToggle(bool on) { SetInt(kSprintToggle, on ? 1 : 0); }

std::string PlayerSettings::ActionName(std::string_view action) {
    if (action == "w") return "Move forward";
    if (action == "s") return "Move back";
    if (action == "a") return "Move left";
    if (action == "d") return "Move right";
    if (action == "space") return "Jump";
    if (action == "shift") return "Sprint";
    if (action == "p") return "Pause";
    // An action without an English name is shown by its key name.
    return std::string(action);
}

int PlayerSettings::KeyBinding(std::string_view action) { return GetInt(KeyBindingKey(action)); }
int PlayerSettings::PadBinding(std::string_view action) { return GetInt(PadBindingKey(action)); }
void PlayerSettings::SetKeyBinding(std::string_view action, int keycode) {
    SetInt(KeyBindingKey(action), keycode);
}
void PlayerSettings::SetPadBinding(std::string_view action, int buttonPlusOne) {
    SetInt(PadBindingKey(action), buttonPlusOne);
}
void PlayerSettings::ResetBindings() {
    for (std::string_view action : kRemappable) {
        // Zero stands for the default, so resetting writes 0 and doesn't need to remove the key.
        SetKeyBinding(action, 0);
        SetPadBinding(action, 0);
    }
}

const std::string& PlayerSettings::PendingRemap() { return g_pendingRemap; }
void PlayerSettings::RequestRemap(std::string_view action) {
    const bool known = std::find(kRemappable.begin(), kRemappable.end(), action) != kRemappable.end();
    // An action that can't be remapped clears the request, including one already pending.
    g_pendingRemap = known ? std::string(action) : std::string();
}
void PlayerSettings::CancelRemap() { g_pendingRemap.clear(); }

namespace {

PlayerSettings::Namer g_namer = nullptr;

// What each action is on before the player moves it.
std::string DefaultBinding(std::string_view action) {
    if (action == "space") return "Space / A";
    if (action == "shift") return "Shift / LB";
    if (action == "p") return "P / Start";
    std::string key(action);
    // A letter is shown in upper case, "w" as "W". The cast to unsigned char is needed because
    // toupper is undefined for negative char values.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

void PlayerSettings::SetNamer(Namer namer) { g_namer = namer; }

std::string PlayerSettings::BindingName(std::string_view action) {
    if (action == g_pendingRemap) return "Press a key or button";
    const int key = KeyBinding(action);
    const int pad = PadBinding(action);
    // The default text appears only when neither is stored; once one is, the text lists stored
    // bindings only.
    if (key == 0 && pad == 0) return DefaultBinding(action);
    const auto name = [](int code, bool isPad) {
        // Without a namer the plain fallback below is used, so passing null to SetNamer brings it
        // back.
        if (g_namer) return g_namer(code, isPad);
        return std::string(isPad ? "button " : "key ") + std::to_string(code);
    };
    std::string text;
    if (key != 0) text = name(key, false);
    // Pad buttons are stored plus one so that button 0 differs from "default". With no namer, key
    // 32 and a stored pad value of 1 read "key 32 / button 0".
    if (pad != 0) text += (text.empty() ? "" : " / ") + name(pad - 1, true);
    return text;
}

}  // namespace rh
