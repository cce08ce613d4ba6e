#pragma once
// User interface: canvases that can stop drawing, rectangles anchored to their parent, images, texts,
// buttons with click bindings and interactability, sliders. Positions follow the phone convention:
// anchors from the bottom left of the parent in 0..1, offsets in canvas units, y up.
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace rh {

class Engine;
struct RenderFrame;

struct UiRect {  // screen pixels, origin top left
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    glm::vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class Canvas : public Component {
public:
    // The layout is made for this size and scaled to the screen's height, keeping the landscape layout.
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    int sortingOrder = 0;
    float ScaleFactor() const;
    static void Bind(Binder<Canvas>& b);
};

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};
    // The rectangle on screen, from the canvas down; empty when not under a canvas.
    UiRect ScreenRect() const;
    // How much larger than its canvas units the object is drawn: its own and its parents' scales and any
    // shrinking its safe area needed. Font sizes and the sizes of children follow it.
    float ScreenScale() const;
    static void Bind(Binder<RectTransform>& b);
};

// Keeps an element (a panel, a HUD group, a button) clear of the screen areas that something outside the
// game's own user interface may cover, such as banner slots, at every screen size: the element moves
// away from an area it overlaps, and shrinks about its pivot when the free band is smaller than it. Its
// children move and shrink with it. Which areas can be up with the element is the scene's choice.
// The fit is worked out where the element rests (its position when it awoke); a slide or a script that
// moves it later moves it from the fitted place.
class SafeArea : public Component {
public:
    std::vector<std::string> avoid;  // names of keep-out areas (see UiSystem::SetKeepOut)
    float margin = 16.0f;            // canvas units kept free between the element and an area
    void Awake() override;
    const glm::vec2* restingPosition() const { return rested_ ? &rest_ : nullptr; }
    static void Bind(Binder<SafeArea>& b);

private:
    glm::vec2 rest_{0};
    bool rested_ = false;
};

class Image : public Component {
public:
    std::string sprite;
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
    float cornerRadius = 12.0f;
    static void Bind(Binder<Image>& b);
};

class Text : public Component {
public:
    std::string text;
    float fontSize = 36.0f;
    glm::vec4 color{1.0f};
    int alignment = 1;  // 0 left, 1 centre, 2 right
    static void Bind(Binder<Text>& b);
};

class Button : public Component {
public:
    bool interactable = true;
    // Clicks the moment it is pressed instead of on release over it: for an action whose timing the
    // player feels (a jump). The pressed look still lasts until the release.
    bool clickOnPress = false;
    std::vector<Binding> onClick;
    // Runs the click bindings in order, as a tap on the button does.
    void Click();
    bool pressed() const { return pressed_; }
    static void Bind(Binder<Button>& b);

private:
    friend class UiSystem;
    bool pressed_ = false;
};

class Slider : public Component {
public:
    float minValue = 0.0f, maxValue = 1.0f;
    std::vector<Binding> onValueChanged;  // called with the new value
    // Optional parts that show the value: a fill that grows from the left edge to it, and a knob at it.
    Ref<GameObject> fillRect, handleRect;
    float value() const { return value_; }
    void SetValue(float v);               // clamps, and calls the bindings when it changes
    void SetValueWithoutNotify(float v);  // clamps; for showing a value that is already in effect
    void Awake() override;
    static void Bind(Binder<Slider>& b);

private:
    void ShowValue();
    float value_ = 1.0f;
};

class UiSystem {
public:
    explicit UiSystem(Engine& engine) : engine_(engine) {}
    void SetScreenSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
    int width() const { return width_; }
    int height() const { return height_; }

    // A named area of the screen that the game's own controls keep clear of (see SafeArea), given as a
    // rule of the screen size in pixels; empty when the area is not in use. An empty rule removes it.
    using KeepOutRule = std::function<std::optional<UiRect>(int width, int height)>;
    void SetKeepOut(const std::string& name, KeepOutRule rule);
    std::optional<UiRect> KeepOut(const std::string& name) const;

    // Is this object drawn: active, under a canvas that draws.
    bool Visible(const GameObject& o) const;
    // The topmost raycast target under a screen point, or nullptr.
    GameObject* HitTest(glm::vec2 p) const;
    // Buttons the player can press now, topmost last.
    std::vector<Button*> PressableButtons() const;
    // True when nothing covers the button at its centre.
    bool Reachable(const Button& b) const;

    // Pointer events of the frame: presses, drags and releases on buttons, sliders and other objects.
    void ProcessInput();
    // Adds the user interface to a frame, in drawing order.
    void Collect(RenderFrame& frame) const;

    // Objects under the pointer that are not user interface (set by physics for 3D picking).
    std::function<GameObject*(glm::vec2)> worldPicker;

    // What is drawn, in drawing order (later over earlier): the object, its rectangle, its text scale.
    struct Drawn {
        GameObject* object;
        UiRect rect;
        int order;
        float scale;  // of its text, from the scales above it
    };
    std::vector<Drawn> DrawList() const;

private:
    Engine& engine_;
    int width_ = 1280, height_ = 720;
    std::map<std::string, KeepOutRule> keepOut_;
    Ref<GameObject> pressedObject_;
    Ref<Button> pressedButton_;
    Ref<Slider> dragSlider_;
};

struct Screen {
    static int width();
    static int height();
};

}  // namespace rh
