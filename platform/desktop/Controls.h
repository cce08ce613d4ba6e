#pragma once
// The player's hands on the game: the window's pointers, keys and pads turned into what the engine's input
// and user interface take.
//
// A press goes to the first that wants it: an SDK overlay (an ad, the consent form), then the game's user
// interface (through the engine's pointer, so buttons, sliders and drags over objects behave exactly as a
// touch does), then, while the player is steering the character, the movement stick (left half) or the
// camera (right half). Keys are shortcuts for on-screen controls and never reach the game around them:
// WASD and the arrows hold the movement stick, the other keys press the on-screen button named in the
// shortcut table, and Escape is the back key the game itself watches.
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/InputEvent.h"
#include "platform/desktop/ScreenOverlay.h"
#include "platform/engine/Object.h"
#include "platform/engine/RenderFrame.h"

namespace rh {
class Engine;
class Button;
class GameObject;
}  // namespace rh

namespace rh::desktop {

// An on-screen button a key presses: by its object's name, or else by an operation its click is bound to.
struct ButtonRef {
    std::string object;
    std::string operation;
};

struct Shortcut {
    std::string key;               // the game's key name (InputMapping)
    std::vector<ButtonRef> press;  // the first of these that can be pressed now takes the key
};

// Space the action button, Shift the sprint button, P pause (or resume when the pause panel is up).
std::vector<Shortcut> DefaultShortcuts();

struct ControlsSettings {
    // User-interface objects that are on screen while the player steers the character: then the stick
    // shows and the free right half of the screen turns the camera.
    std::vector<std::string> playLayers{"GamePlayUI", "MovementStick"};
    // A user-interface object whose rectangle places the stick; without one it rests in the bottom left.
    std::string stickArea = "MovementStick";
    std::vector<Shortcut> shortcuts = DefaultShortcuts();
    // The camera turn of a pad's right stick held fully, in pixels of drag per second.
    float padLookPixelsPerSecond = 900.0f;
};

class Controls {
public:
    explicit Controls(Engine& engine, ControlsSettings settings = {});

    // Later overlays lie over earlier ones. Not owned.
    void AddOverlay(ScreenOverlay* overlay) { overlays_.push_back(overlay); }
    // While the game is in the background (a full-screen ad is up, the window lost focus) only the
    // overlays hear presses and the back key; the game's buttons are out of reach.
    void SetGameActive(bool active) { gameActive_ = active; }

    // The window's events of one frame, before the engine runs it. Focus and size events are the client's.
    void Handle(const InputEvent& event);
    // Once a frame before the engine's frame: what held inputs do over time.
    void Update(double realSeconds);
    // Lets go of everything held (the window lost focus): no button is clicked by it.
    void ReleaseAll();
    // After the frame is collected: the stick under the game's user interface, the pressed look of
    // buttons held by a key, and the overlays on top.
    void Decorate(RenderFrame& frame) const;

    // The player steers the character now (a play layer is on screen).
    bool Steering() const;
    // Where the stick points, each axis -1..1, y forward.
    glm::vec2 Stick() const;

    struct StickPlace {
        glm::vec2 centre{0.0f};
        float radius = 0.0f;
    };
    // Where the stick is drawn: its resting place, or where the finger that holds it went down.
    StickPlace StickAt() const;

private:
    enum class Role { Overlay, Ui, Stick, Look };
    struct Pointer {
        Role role = Role::Ui;
        glm::vec2 last{0.0f};
    };
    struct HeldButton {
        Ref<Button> button;
        Ref<GameObject> hit;  // the part of it under its centre, which hears the press and release
    };

    void PointerDown(std::int64_t id, glm::vec2 at);
    void PointerMove(std::int64_t id, glm::vec2 at);
    void PointerUp(std::int64_t id, glm::vec2 at);
    void KeyDown(const std::string& key);
    void KeyUp(const std::string& key);
    bool OverlayModal() const;
    Button* Pressable(const ButtonRef& ref) const;
    StickPlace RestingStick() const;
    bool InStickZone(glm::vec2 at) const;
    // Writes the stick to the engine when it changed, so a script's `move` holds until the player moves.
    void PublishStick();

    Engine& engine_;
    ControlsSettings settings_;
    std::vector<ScreenOverlay*> overlays_;
    bool gameActive_ = true;
    std::map<std::int64_t, Pointer> pointers_;
    std::int64_t uiPointer_ = 0;
    bool uiPointerHeld_ = false;
    // The finger on the stick: where it went down and where it is.
    std::int64_t stickPointer_ = 0;
    bool stickHeld_ = false;
    glm::vec2 stickDown_{0.0f}, stickNow_{0.0f};
    std::set<std::string> moveKeys_;
    glm::vec2 padMove_{0.0f}, padLook_{0.0f};
    glm::vec2 published_{0.0f};
    std::map<std::string, HeldButton> heldButtons_;
};

}  // namespace rh::desktop
