/*
 * Turns window events into engine input by giving each press one owner for its whole life. A
 * pointer's role is fixed when it goes down and stored by id, so its later moves and release
 * follow that role wherever the finger wanders. Finger, pad and movement keys each keep their own
 * state, which is merged into a single stick value and published when it differs from the last
 * one. Shortcut keys hold on-screen buttons between key down and key up. Overlays, the foreground
 * flag and the visible play layers decide what gets through, and the same state later draws the
 * stick and the pressed buttons.
 */
#include "platform/desktop/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Ui.h"

namespace rh::desktop {
namespace {

// The stick's size and resting place are laid out for a 720-pixel-high screen and scale with its height.
constexpr float kLayoutHeight = 720.0f;
// Both sizes are in layout pixels and are multiplied by screen height / 720 before use, so at 1440
// high the radius becomes 200 and the inset 330.
constexpr float kStickRadius = 100.0f;
constexpr float kStickRestInset = 165.0f;  // from the left and bottom edges to the centre

template <class T>
T* InParents(GameObject* o) {
    for (GameObject* p = o; p != nullptr; p = p->parent())
        if (auto* t = p->GetComponent<T>()) return t;
    return nullptr;
}

bool BoundTo(const Button& b, const std::string& operation) {
    return std::any_of(b.onClick.begin(), b.onClick.end(),
                       [&](const Binding& bind) { return bind.operation == operation; });
}

// Decorate finds a held button's pictures by their place and size. Each of the four differences
// must stay under half a pixel: 100.0 and 100.4 match, 100.0 and 100.5 do not.
bool SameRect(const UiDraw& d, const UiRect& r) {
    constexpr float eps = 0.5f;
    return std::abs(d.x - r.x) < eps && std::abs(d.y - r.y) < eps && std::abs(d.w - r.w) < eps &&
           std::abs(d.h - r.h) < eps;
}

}  // namespace

// Each reference fills one field and leaves the other empty, because Pressable looks at the
// operation only when the object name is empty. The order inside a shortcut matters: P tries the
// pause button first and falls through to resume when that one cannot be pressed.
std::vector<Shortcut> DefaultShortcuts() {
    auto object = [](const char* name) { return ButtonRef{name, ""}; };
    auto operation = [](const char* name) { return ButtonRef{"", name}; };
    return {
        {"space", {object("ActionBtn")}},
        {"shift", {object("SprintBtn")}},
        {"p", {object("PauseBtn"), operation("BtnResume")}},
    };
}

Controls::Controls(Engine& engine, ControlsSettings settings)
    : engine_(engine), settings_(std::move(settings)) {}

// One modal overlay anywhere in the stack is enough, not just the topmost.
bool Controls::OverlayModal() const {
    return std::any_of(overlays_.begin(), overlays_.end(), [](const ScreenOverlay* o) { return o->Modal(); });
}

// One visible layer suffices; with an empty list the player never counts as steering, so neither
// stick nor camera takes input from a press.
bool Controls::Steering() const {
    const UiSystem& ui = engine_.ui();
    for (const std::string& name : settings_.playLayers)
        if (GameObject* o = engine_.Find(name); o != nullptr && ui.Visible(*o)) return true;
    return false;
}

// A visible area object gives its centre and half its shorter side, so a 300 by 200 rectangle
// yields a radius of 100. Otherwise the place is worked out from the screen height: at 1080 the
// scale is 1.5, which puts the centre at (247.5, 832.5) with a radius of 150.
Controls::StickPlace Controls::RestingStick() const {
    const UiSystem& ui = engine_.ui();
    if (GameObject* area = engine_.Find(settings_.stickArea); area != nullptr && ui.Visible(*area)) {
        if (const auto* rt = area->GetComponent<RectTransform>()) {
            const UiRect r = rt->ScreenRect();
            return {r.Center(), std::min(r.w, r.h) * 0.5f};
        }
    }
    const float unit = static_cast<float>(ui.height()) / kLayoutHeight;
    return {{kStickRestInset * unit, static_cast<float>(ui.height()) - kStickRestInset * unit},
            kStickRadius * unit};
}

// A holding finger moves the centre only; the radius still comes from the resting place, so the
// drag needed for full tilt is the same wherever the thumb lands.
Controls::StickPlace Controls::StickAt() const {
    StickPlace place = RestingStick();
    if (stickHeld_) place.centre = stickDown_;
    return place;
}

bool Controls::InStickZone(glm::vec2 at) const {
    const UiSystem& ui = engine_.ui();
    if (GameObject* area = engine_.Find(settings_.stickArea); area != nullptr && ui.Visible(*area)) {
        if (area->GetComponent<RectTransform>() != nullptr) {
            // A little room around the drawn base: thumbs land near it, not always on it.
            const StickPlace p = RestingStick();
            // With a base of radius 100, presses up to 160 pixels from its centre take the stick.
            return glm::distance(at, p.centre) <= p.radius * 1.6f;
        }
    }
    return at.x < static_cast<float>(ui.width()) * 0.5f;
}

// The sources are ranked, not added: finger, then pad, then keys. A finger resting exactly where
// it went down gives zero and still masks the other two.
glm::vec2 Controls::Stick() const {
    if (stickHeld_) {
        const StickPlace p = StickAt();
        // With a radius of 100, a drag of 30 right and 40 up gives (0.3, 0.4). The floor of 1
        // keeps an area with no size from causing a division by zero.
        glm::vec2 v = (stickNow_ - stickDown_) / std::max(p.radius, 1.0f);
        v.y = -v.y;  // the screen's y grows downwards; the stick's forward is up
        const float length = glm::length(v);
        return length > 1.0f ? v / length : v;
    }
    if (padMove_ != glm::vec2(0.0f)) return padMove_;
    glm::vec2 keys{0.0f};
    auto held = [&](const char* a, const char* b) {
        return moveKeys_.count(a) != 0 || moveKeys_.count(b) != 0;
    };
    // Opposite keys cancel out. W and D together give (1, 1), which is cut below to about (0.71,
    // 0.71) so that diagonals are no faster than straight lines.
    if (held("d", "right")) keys.x += 1;
    if (held("a", "left")) keys.x -= 1;
    if (held("w", "up")) keys.y += 1;
    if (held("s", "down")) keys.y -= 1;
    const float length = glm::length(keys);
    return length > 1.0f ? keys / length : keys;
}

void Controls::PublishStick() {
    const glm::vec2 now = Stick();
    // The comparison is with the last value written from here, not with what the engine holds now.
    // That lets Update call this each frame without wiping a value set by someone else.
    if (now == published_) return;
    published_ = now;
    engine_.input().stick = now;
}

// A given object name settles the matter: if that button is missing, disabled, hidden or covered,
// the result is null and the operation is not tried.
Button* Controls::Pressable(const ButtonRef& ref) const {
    UiSystem& ui = engine_.ui();
    if (!ref.object.empty()) {
        GameObject* o = engine_.Find(ref.object);
        Button* b = o != nullptr ? o->GetComponent<Button>() : nullptr;
        if (b == nullptr || !b->enabled() || !b->interactable || !ui.Visible(*o) || !ui.Reachable(*b))
            return nullptr;
        return b;
    }
    Button* chosen = nullptr;
    for (Button* b : ui.PressableButtons())
        if (BoundTo(*b, ref.operation) && ui.Reachable(*b)) chosen = b;  // the topmost wins
    return chosen;
}

void Controls::Handle(const InputEvent& e) {
    InputDevice& device = engine_.input().device;
    switch (e.type) {
        case InputEventType::PointerDown:
            device = InputDevice::Touch;
            break;
        case InputEventType::KeyDown:
            device = e.fromPad ? InputDevice::Gamepad : InputDevice::Keyboard;
            break;
        case InputEventType::Stick:
            // A stick returning to its centre does not claim the device, so letting go of the pad
            // cannot override a touch or key used since.
            if (e.x != 0 || e.y != 0) device = InputDevice::Gamepad;
            break;
        default:
            break;
    }
    switch (e.type) {
        case InputEventType::PointerDown:
            PointerDown(e.pointer, {e.x, e.y});
            break;
        case InputEventType::PointerMove:
            PointerMove(e.pointer, {e.x, e.y});
            break;
        case InputEventType::PointerUp:
            PointerUp(e.pointer, {e.x, e.y});
            break;
        case InputEventType::KeyDown:
            KeyDown(e.key);
            break;
        case InputEventType::KeyUp:
            KeyUp(e.key);
            break;
        case InputEventType::Stick:
            (e.stick == 0 ? padMove_ : padLook_) = {e.x, e.y};
            PublishStick();
            break;
        default:
            break;
    }
}

// Picks the role the pointer keeps until it is released. The order of the tests is the order of
// precedence: overlays, then the stick or camera on free screen while steering, then the engine's
// own pointer.
void Controls::PointerDown(std::int64_t id, glm::vec2 at) {
    if (pointers_.count(id) != 0) return;  // a second down without an up: keep the first
    Pointer p;
    p.last = at;
    bool overlayTook = false;
    // Runs from the last overlay added, which lies on top, and stops at the first that takes the
    // press.
    for (auto it = overlays_.rbegin(); it != overlays_.rend() && !overlayTook; ++it)
        overlayTook = (*it)->Press(at.x, at.y);
    // A press that no overlay took is still swallowed here while one is modal or the game is
    // inactive. It is recorded all the same, so its move and release stay away from the game even
    // if the game becomes active in between.
    if (overlayTook || OverlayModal() || !gameActive_) {
        // Free screen counts as stick or camera only while steering; otherwise a press that hits
        // no interface still goes to the engine's pointer below.
        p.role = Role::Overlay;
    } else if (engine_.ui().HitTest(at) == nullptr && Steering()) {
        // Tested before the camera half, so a stick area laid out on the right side still works.
        if (!stickHeld_ && InStickZone(at)) {
            p.role = Role::Stick;
            stickHeld_ = true;
            stickPointer_ = id;
            stickDown_ = stickNow_ = at;
            PublishStick();
        } else if (at.x >= static_cast<float>(engine_.ui().width()) * 0.5f) {
            p.role = Role::Look;
        } else {
            p.role = Role::Overlay;  // a second thumb on the stick's side: nothing to do with it
        }
    } else if (!uiPointerHeld_) {
        p.role = Role::Ui;
        uiPointer_ = id;
        uiPointerHeld_ = true;
        engine_.input().PointerDown(at);
    } else {
        p.role = Role::Overlay;  // the engine follows one finger on its user interface at a time
    }
    pointers_[id] = p;
}

void Controls::PointerMove(std::int64_t id, glm::vec2 at) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) {
        // A mouse moving with no button down still moves the engine's pointer (hover, aiming).
        if (id == kMousePointer && !uiPointerHeld_) engine_.input().PointerMove(at);
        return;
    }
    Pointer& p = it->second;
    switch (p.role) {
        case Role::Ui:
            engine_.input().PointerMove(at);
            break;
        case Role::Stick:
            stickNow_ = at;
            PublishStick();
            break;
        case Role::Look:
            // Passes on the step since the previous move: from (700, 300) to (712, 295) adds (12,
            // -5). It relies on the last position being updated after the switch, or the same
            // distance would count again.
            engine_.input().AddLook(at - p.last);
            break;
        case Role::Overlay:
            break;
    }
    p.last = at;
}

void Controls::PointerUp(std::int64_t id, glm::vec2 at) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // Copied before the erase, which invalidates the iterator.
    const Role role = it->second.role;
    pointers_.erase(it);
    if (role == Role::Ui && uiPointerHeld_ && uiPointer_ == id) {
        uiPointerHeld_ = false;
        engine_.input().PointerUp(at);
    } else if (role == Role::Stick && stickHeld_ && stickPointer_ == id) {
        stickHeld_ = false;
        PublishStick();
    }
}

void Controls::KeyDown(const std::string& key) {
    if (key == "escape") {
        // Overlays hear the back key from the top down even while the game is inactive, and the
        // first that uses it keeps it from the game.
        for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
            if ((*it)->Back()) return;
        if (OverlayModal() || !gameActive_) return;
        engine_.input().SetKey("escape", true);
        return;
    }
    if (OverlayModal() || !gameActive_) return;
    static const std::set<std::string> kMoveKeys{"w", "a", "s", "d", "up", "down", "left", "right"};
    if (kMoveKeys.count(key) != 0) {
        moveKeys_.insert(key);
        PublishStick();
        return;
    }
    // A repeated key down while the key is held must not press the button a second time.
    if (heldButtons_.count(key) != 0) return;
    for (const Shortcut& s : settings_.shortcuts) {
        if (s.key != key) continue;
        for (const ButtonRef& ref : s.press) {
            Button* b = Pressable(ref);
            if (b == nullptr) continue;
            const RectTransform* rt = b->gameObject().GetComponent<RectTransform>();
            // The part found at the button's centre may be a child picture or label, or nothing;
            // in the last case the button's own object hears the press.
            GameObject* hit =
                rt != nullptr ? engine_.ui().HitTest(rt->ScreenRect().Center()) : &b->gameObject();
            if (hit == nullptr) hit = &b->gameObject();
            heldButtons_[key] = {b, hit};
            // As a finger's press on it: the part under it hears the press now, the click comes on release
            // (or now, for a button that clicks on its press).
            for (auto& c : hit->components()) engine_.Guard([&] { c->OnMouseDown(); });
            if (b->clickOnPress) b->Click();
            return;
        }
        return;
    }
}

// Escape and the movement keys are let go without asking about overlays or the foreground, so a
// key cannot stay down because an overlay came up while it was held.
void Controls::KeyUp(const std::string& key) {
    if (key == "escape") {
        engine_.input().SetKey("escape", false);
        return;
    }
    if (moveKeys_.erase(key) != 0) {
        PublishStick();
        return;
    }
    auto it = heldButtons_.find(key);
    if (it == heldButtons_.end()) return;
    // Taken out of the map before any callback runs, so a ReleaseAll reached from the click finds
    // nothing left of this key and sends no second release.
    const HeldButton held = it->second;
    heldButtons_.erase(it);
    Button* b = held.button.get();
    // Clicked only if it could still be pressed: a button hidden or covered meanwhile lets the key go.
    const bool stillThere =
        b != nullptr &&
        std::any_of(settings_.shortcuts.begin(), settings_.shortcuts.end(), [&](const Shortcut& s) {
            // The same button must still be the answer. If P went down on the pause button and
            // only resume can be pressed at release, nothing is clicked.
            return s.key == key && std::any_of(s.press.begin(), s.press.end(),
                                               [&](const ButtonRef& ref) { return Pressable(ref) == b; });
        });
    // A button that clicks on its press has already done so in KeyDown and must not click twice.
    if (stillThere && !OverlayModal() && gameActive_ && !b->clickOnPress) b->Click();
    // Sent even when the click was refused, so the part that heard the press also hears its end.
    if (GameObject* hit = held.hit.get())
        for (auto& c : hit->components()) engine_.Guard([&] { c->OnMouseUp(); });
}

void Controls::Update(double realSeconds) {
    if (padLook_ != glm::vec2(0.0f) && Steering()) {
        // Pushing the stick up turns the camera as a finger dragged upwards does.
        const glm::vec2 drag{padLook_.x, -padLook_.y};
        // The pad gives a rate, so it is scaled by the frame's time: half tilt at 900 pixels per
        // second over 0.02 s is a drag of 9 pixels.
        engine_.input().AddLook(drag * settings_.padLookPixelsPerSecond * static_cast<float>(realSeconds));
    }
    // Needed each frame because the stick's radius follows the layout: a resize during a hold
    // changes the value without any pointer event.
    PublishStick();
}

void Controls::ReleaseAll() {
    if (uiPointerHeld_) {
        uiPointerHeld_ = false;
        engine_.input().PointerUp({-1.0f, -1.0f});  // off every button: nothing is clicked
    }
    // A finger still down is forgotten, so its later moves and release are ignored until it
    // presses anew.
    pointers_.clear();
    stickHeld_ = false;
    moveKeys_.clear();
    padMove_ = padLook_ = glm::vec2(0.0f);
    engine_.input().SetKey("escape", false);
    for (auto& [key, held] : heldButtons_)
        if (GameObject* hit = held.hit.get())
            for (auto& c : hit->components()) engine_.Guard([&] { c->OnMouseUp(); });
    heldButtons_.clear();
    // Comes last, once finger, pad and keys are all cleared, so the value published is zero.
    PublishStick();
}

void Controls::Decorate(RenderFrame& frame) const {
    for (const auto& [key, held] : heldButtons_) {
        const Button* b = held.button.get();
        const RectTransform* rt = b != nullptr ? b->gameObject().GetComponent<RectTransform>() : nullptr;
        if (rt == nullptr) continue;
        const UiRect r = rt->ScreenRect();
        // Marks each non-text picture that fills the button's rectangle, so a background and an
        // overlaid frame of equal size both look pressed.
        for (UiDraw& d : frame.ui)
            if (d.kind != UiKind::Text && SameRect(d, r)) d.pressed = true;
    }
    if (Steering() && !OverlayModal()) {
        const StickPlace p = StickAt();
        // The knob shows what the character is given, a script's `move` included.
        glm::vec2 value = engine_.input().stick;
        // A value not written by Stick may be longer than 1; without this the knob would leave the
        // base's rim.
        if (glm::length(value) > 1.0f) value = glm::normalize(value);
        // The y is flipped back to screen direction: forward (0, 1) on a base at (165, 555) with
        // radius 100 puts the knob's centre at (165, 455).
        const glm::vec2 knob = p.centre + glm::vec2(value.x, -value.y) * p.radius;
        const float knobRadius = p.radius * 0.43f;
        UiDraw base;
        base.kind = UiKind::Image;
        base.image = "StickBase";
        base.x = p.centre.x - p.radius, base.y = p.centre.y - p.radius, base.w = base.h = 2 * p.radius;
        // Brighter only for a finger on the stick; pad and keys move the knob but leave the base
        // dim.
        base.color = {1, 1, 1, stickHeld_ ? 0.55f : 0.4f};
        UiDraw top = base;
        top.image = "StickKnob";
        top.x = knob.x - knobRadius, top.y = knob.y - knobRadius, top.w = top.h = 2 * knobRadius;
        top.color = {1, 1, 1, 0.9f};
        // Under the game's own user interface, so its panels cover the stick.
        frame.ui.insert(frame.ui.begin(), {base, top});
    }
    // Drawn in the order added, the reverse of the order in which they hear presses, so the one
    // seen on top is asked first.
    for (const ScreenOverlay* o : overlays_) o->Draw(frame.ui);
}

}  // namespace rh::desktop
