#pragma once
// User interface: canvases that can stop drawing, rectangles anchored to their parent, images, texts,
// buttons with click bindings and interactability, sliders. Positions follow the phone convention:
// anchors from the bottom left of the parent in 0..1, offsets in canvas units, y up.
#include <functional>
#include <glm/glm.hpp>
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
    static void Bind(Binder<RectTransform>& b);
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
    float value() const { return value_; }
    void SetValue(float v);  // clamps, and calls the bindings when it changes
    static void Bind(Binder<Slider>& b);

private:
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

private:
    struct Drawn {
        GameObject* object;
        UiRect rect;
        int order;
    };
    std::vector<Drawn> DrawList() const;
    Engine& engine_;
    int width_ = 1280, height_ = 720;
    Ref<GameObject> pressedObject_;
    Ref<Button> pressedButton_;
    Ref<Slider> dragSlider_;
};

struct Screen {
    static int width();
    static int height();
};

}  // namespace rh
