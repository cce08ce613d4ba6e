/*
 * Lays out the user interface, lists what is drawn and passes pointer events to it. A rectangle is
 * worked out from the canvas down in canvas units, y up, and only then turned into screen pixels,
 * y down. DrawList gives the drawing order; Collect turns it into draw commands, and HitTest reads
 * the same list backwards, so that the thing drawn last is hit first. ProcessInput remembers the
 * pressed object, button and slider between calls, from the press to the release.
 */
#include "platform/engine/Ui.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/PlayerSettings.h"
#include "platform/engine/RenderFrame.h"
#include "platform/engine/Strings.h"

namespace rh {

RH_REGISTER(Canvas);
RH_REGISTER(RectTransform);
RH_REGISTER(Image);
RH_REGISTER(Text);
RH_REGISTER(Button);
RH_REGISTER(Slider);
RH_REGISTER(SafeArea);

void Canvas::Bind(Binder<Canvas>& b) {
    b.Field("referenceResolution", &Canvas::referenceResolution).Field("sortingOrder", &Canvas::sortingOrder);
}
void RectTransform::Bind(Binder<RectTransform>& b) {
    b.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}
void Image::Bind(Binder<Image>& b) {
    b.Field("sprite", &Image::sprite)
        .Field("color", &Image::color)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("cornerRadius", &Image::cornerRadius);
}
void Text::Bind(Binder<Text>& b) {
    b.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("color", &Text::color)
        .Field("alignment", &Text::alignment);
}
void Button::Bind(Binder<Button>& b) {
    b.Field("interactable", &Button::interactable)
        .Field("clickOnPress", &Button::clickOnPress)
        .Field("onClick", &Button::onClick)
        .Op("Click", &Button::Click);
}
void SafeArea::Bind(Binder<SafeArea>& b) {
    b.Field("avoid", &SafeArea::avoid).Field("margin", &SafeArea::margin);
}
// Until this has run on an object with a rectangle, restingPosition() is null and the layout fits
// the element at its current position instead.
void SafeArea::Awake() {
    if (const auto* rt = GetComponent<RectTransform>()) {
        rest_ = rt->anchoredPosition;
        rested_ = true;
    }
}
void Slider::Bind(Binder<Slider>& b) {
    b.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value_)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Op("SetValue", &Slider::SetValue);
}

namespace {

// The nearest canvas, the object itself included, whether or not that canvas is enabled.
Canvas* CanvasOf(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) return c;
    return nullptr;
}

struct CanvasRect {
    glm::vec2 min{0}, size{0};  // canvas units, bottom-left origin
    float scale = 1;            // how much larger than its canvas units the object is drawn
};

// The keep-out areas an element avoids, in canvas units (bottom-left origin).
std::vector<CanvasRect> KeepOutsInCanvas(const UiSystem& ui, const SafeArea& area, float canvasScale) {
    std::vector<CanvasRect> out;
    const float screenH = static_cast<float>(ui.height());
    for (const std::string& name : area.avoid) {
        const auto r = ui.KeepOut(name);
        if (!r || r->w <= 0 || r->h <= 0) continue;
        // Flips y from top-left pixels to bottom-left units. With a screen 540 high and a scale of
        // 0.5, an area at y 0, 50 high, gets (540 - 0 - 50) / 0.5 = 980 as its lower edge and 100
        // as its height, so it ends at the canvas top of 1080.
        out.push_back({{r->x / canvasScale, (screenH - r->y - r->h) / canvasScale},
                       {r->w / canvasScale, r->h / canvasScale}});
    }
    return out;
}

// Moves and shrinks a rectangle so that it stays on the canvas and clear of the areas: an area in the
// upper half bounds it from above, one in the lower half from below, where they share a column with it.
void FitClear(CanvasRect& r, glm::vec2 pivot, glm::vec2 canvas, const std::vector<CanvasRect>& areas,
              float margin) {
    // An empty rectangle can't cover anything, and the ratios below divide by its size.
    if (r.size.x <= 0 || r.size.y <= 0) return;
    float f = std::min(1.0f, std::max(0.0f, canvas.x - 2 * margin) / r.size.x);
    // Pulled onto the canvas before the areas are looked at, because the column test depends on x.
    // It is done again at the end, as shrinking about the pivot moves the left edge.
    r.min.x = std::clamp(r.min.x, 0.0f, std::max(0.0f, canvas.x - r.size.x));
    float floor = 0, ceiling = canvas.y;
    for (const CanvasRect& a : areas) {
        const bool sameColumn =
            a.min.x < r.min.x + r.size.x + margin && r.min.x < a.min.x + a.size.x + margin;
        if (!sameColumn) continue;
        // The area's middle decides its side. On a canvas 1080 high, an area from 980 to 1080 has
        // its middle at 1030, so with a margin of 16 it lowers the ceiling to 964.
        if (a.min.y + a.size.y * 0.5f >= canvas.y * 0.5f)
            ceiling = std::min(ceiling, a.min.y - margin);
        else
            floor = std::max(floor, a.min.y + a.size.y + margin);
    }
    // One factor serves both axes, so the element keeps its proportions: 1200 high in a band of
    // 964 gives about 0.8. Where the areas leave no band at all the factor is 0.
    if (ceiling - floor < r.size.y) f = std::min(f, std::max(0.0f, ceiling - floor) / r.size.y);
    if (f < 1) {
        const glm::vec2 at = r.min + r.size * pivot;
        r.size *= f;
        r.min = at - r.size * pivot;
        r.scale *= f;
    }
    // The floor comes after the ceiling, so it wins if the two cross.
    if (r.min.y + r.size.y > ceiling) r.min.y = ceiling - r.size.y;
    if (r.min.y < floor) r.min.y = floor;
    r.min.x = std::clamp(r.min.x, 0.0f, std::max(0.0f, canvas.x - r.size.x));
}

// The rectangle of an object in canvas units, through its parents; false when not under a canvas.
bool CanvasSpaceRect(const GameObject& o, CanvasRect& out, const Canvas*& canvas) {
    // Only the outermost canvas starts a layout, and it fills the screen: 1280 x 720 at a scale of
    // 2/3 is 1920 x 1080 units. A canvas below another is laid out like any other child.
    if (auto* c = o.GetComponent<Canvas>(); c && !(o.parent() && CanvasOf(*o.parent()))) {
        canvas = c;
        const float s = c->ScaleFactor();
        const UiSystem& ui = o.engine().ui();
        out = {{0, 0}, {ui.width() / s, ui.height() / s}, 1};
        return true;
    }
    if (!o.parent()) return false;
    CanvasRect parent;
    if (!CanvasSpaceRect(*o.parent(), parent, canvas)) return false;
    const RectTransform* rt = o.GetComponent<RectTransform>();
    if (!rt) {
        out = parent;
        return true;
    }
    const glm::vec2 a0 = parent.min + rt->anchorMin * parent.size;
    const glm::vec2 a1 = parent.min + rt->anchorMax * parent.size;
    // Offsets and sizes are in the parent's units, so they shrink with it; the object's own scale grows
    // the rectangle about its pivot (a pulsing button), children with it.
    const SafeArea* area = o.GetComponent<SafeArea>();
    if (area && !area->enabled()) area = nullptr;
    // The fit is made at the resting position and the distance moved since is added afterwards.
    // Fitting the current position instead would hold back a panel that slides off the screen.
    const glm::vec2* rest = area ? area->restingPosition() : nullptr;
    const glm::vec2 position = rest ? *rest : rt->anchoredPosition;
    // The anchors span a share of the parent and sizeDelta is added to it: anchors 0 and 1 in a
    // parent 1920 wide with a sizeDelta of -40 give 1880, and a local scale of 1.1 makes that
    // 2068.
    out.size = ((a1 - a0) + rt->sizeDelta * parent.scale) * glm::vec2(o.transform.localScale());
    // The pivot also picks the point between the anchors from which the position is measured, so a
    // pivot of 0 measures from anchorMin and 1 from anchorMax.
    const glm::vec2 pivotAt = a0 + (a1 - a0) * rt->pivot + position * parent.scale;
    out.min = pivotAt - out.size * rt->pivot;
    // A single number has to serve for text and children's offsets, so it follows the x scale
    // alone.
    out.scale = parent.scale * o.transform.localScale().x;
    if (area) {
        const UiSystem& ui = o.engine().ui();
        const float s = canvas->ScaleFactor();
        FitClear(out, rt->pivot, {ui.width() / s, ui.height() / s}, KeepOutsInCanvas(ui, *area, s),
                 area->margin);
        out.min += (rt->anchoredPosition - position) * parent.scale;
    }
    return true;
}

template <class T>
T* InParents(GameObject* o) {
    for (GameObject* p = o; p; p = p->parent())
        if (auto* t = p->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace

float Canvas::ScaleFactor() const {
    const float h = static_cast<float>(gameObject().engine().ui().height());
    // Only the height counts; a wider screen gets more canvas units across, not larger elements.
    // Without a usable reference height one unit is one pixel.
    return referenceResolution.y > 0 ? h / referenceResolution.y : 1.0f;
}

namespace {
// The rectangle of an object on screen; one without a rectangle of its own fills its parent's.
UiRect ScreenRectOf(const GameObject& o, float* scale = nullptr) {
    CanvasRect r;
    const Canvas* canvas = nullptr;
    if (!CanvasSpaceRect(o, r, canvas)) return {};
    const float s = canvas->ScaleFactor();
    const float screenH = static_cast<float>(o.engine().ui().height());
    if (scale) *scale = r.scale;
    // The top edge is the far side in canvas terms: on a screen 720 high at a scale of 2/3, a bar
    // 108 high at the bottom becomes 72 pixels high at y 648.
    return {r.min.x * s, screenH - (r.min.y + r.size.y) * s, r.size.x * s, r.size.y * s};
}
}  // namespace

UiRect RectTransform::ScreenRect() const { return ScreenRectOf(gameObject()); }
float RectTransform::ScreenScale() const {
    float scale = 1;
    ScreenRectOf(gameObject(), &scale);
    return scale;
}

void UiSystem::SetKeepOut(const std::string& name, KeepOutRule rule) {
    if (rule)
        keepOut_[name] = std::move(rule);
    else
        keepOut_.erase(name);
}

std::optional<UiRect> UiSystem::KeepOut(const std::string& name) const {
    const auto it = keepOut_.find(name);
    if (it == keepOut_.end()) return std::nullopt;
    // The rule is asked on each call with the current size, so a resized screen needs no new
    // registration.
    return it->second(width_, height_);
}

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    const auto bindings = onClick;  // a binding may change the list
    for (const Binding& b : bindings) CallBinding(b);
}

// The scene's value is bound to the field itself, not through SetValue, so the fill and handle are
// first brought in line here.
void Slider::Awake() { ShowValue(); }

void Slider::ShowValue() {
    // An empty or reversed range shows as 0 instead of dividing by zero. From 0 to 10, a value of
    // 2.5 gives 0.25, a fill over the left quarter.
    const float t =
        maxValue > minValue ? std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f) : 0.0f;
    if (GameObject* fill = fillRect.get())
        if (auto* rt = fill->GetComponent<RectTransform>()) {
            rt->anchorMin.x = 0;
            rt->anchorMax.x = t;
        }
    if (GameObject* handle = handleRect.get())
        if (auto* rt = handle->GetComponent<RectTransform>()) rt->anchorMin.x = rt->anchorMax.x = t;
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = std::clamp(v, minValue, maxValue);
    ShowValue();
}

void Slider::SetValue(float v) {
    v = std::clamp(v, minValue, maxValue);
    // Compared after clamping: at a maximum of 1, asking for 1.5 changes nothing and calls no
    // binding.
    if (v == value_) return;
    value_ = v;
    // The value and its parts are up to date before the bindings run, so one that reads the slider
    // sees the new state.
    ShowValue();
    const Value arg = v;
    const auto bindings = onValueChanged;
    for (const Binding& b : bindings) CallBinding(b, &arg);
}

bool UiSystem::Visible(const GameObject& o) const {
    if (!o.activeInHierarchy()) return false;
    bool any = false;
    // Every canvas on the way up has to be enabled, not just the nearest one.
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) {
            if (!c->enabled()) return false;
            any = true;
        }
    return any;
}

std::vector<UiSystem::Drawn> UiSystem::DrawList() const {
    std::vector<Drawn> out;
    std::vector<std::pair<int, GameObject*>> roots;
    for (auto& o : engine_.objects())
        if (!o->destroyed() && o->activeInHierarchy())
            if (auto* c = o->GetComponent<Canvas>();
                c && c->enabled() && !(o->parent() && CanvasOf(*o->parent())))
                roots.push_back({c->sortingOrder, o.get()});
    // Stable, so canvases with the same sortingOrder keep the order of the engine's object list.
    std::stable_sort(roots.begin(), roots.end(), [](auto& a, auto& b) { return a.first < b.first; });
    int order = 0;
    std::vector<GameObject*> stack;
    for (auto& [_, root] : roots) {
        stack.assign(1, root);
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->activeInHierarchy()) continue;
            if (auto* c = o->GetComponent<Canvas>(); c && !c->enabled()) continue;
            // Listed even when the image or text is disabled; Collect and HitTest check that
            // themselves. An object with neither is left out, but its children are still walked.
            if (o->GetComponent<Image>() || o->GetComponent<Text>()) {
                float scale = 1;
                const UiRect rect = ScreenRectOf(*o, &scale);
                out.push_back({o, rect, order++, scale});
            }
            // Pushed in reverse so that the first child is popped first: a parent is drawn under
            // its children, and a later sibling with all its children over an earlier one.
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
        }
    }
    return out;
}

GameObject* UiSystem::HitTest(glm::vec2 p) const {
    const auto list = DrawList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const Image* img = it->object->GetComponent<Image>();
        // Only images stop a press. Text lets it through, so a button needs a raycast image on
        // itself or below it to be hit.
        if (img && img->enabled() && img->raycastTarget && it->rect.Contains(p)) return it->object;
    }
    return nullptr;
}

std::vector<Button*> UiSystem::PressableButtons() const {
    std::vector<Button*> out;
    // Being covered by something else is not looked at here; Reachable answers that.
    for (const Drawn& d : DrawList())
        if (auto* b = d.object->GetComponent<Button>(); b && b->enabled() && b->interactable)
            out.push_back(b);
    return out;
}

bool UiSystem::Reachable(const Button& b) const {
    const RectTransform* rt = b.gameObject().GetComponent<RectTransform>();
    if (!rt) return true;
    GameObject* hit = HitTest(rt->ScreenRect().Center());
    // A picture inside the button counts as the button, since the search climbs from the hit
    // object to the nearest Button.
    return hit && InParents<Button>(hit) == &b;
}

// Press, hold and release are handled in this order, so a tap that begins and ends within one
// frame still clicks.
void UiSystem::ProcessInput() {
    InputState& in = engine_.input();
    if (in.pointerPressed) {
        GameObject* hit = HitTest(in.pointer);
        // The 3D scene is asked only where no interface image was hit, so panels shield what is
        // behind them.
        if (!hit && worldPicker) hit = worldPicker(in.pointer);
        pressedObject_ = hit;
        if (hit) {
            Button* b = InParents<Button>(hit);
            if (b && b->interactable && b->enabled()) {
                pressedButton_ = b;
                b->pressed_ = true;
                if (b->clickOnPress) b->Click();
            }
            // Looked up through the parents, so pressing the fill or the handle drags the slider
            // too.
            dragSlider_ = InParents<Slider>(hit);
            for (auto& c : hit->components()) engine_.Guard([&] { c->OnMouseDown(); });
        }
    }
    if (in.pointerHeld) {
        if (Slider* s = dragSlider_.get()) {
            if (auto* rt = s->gameObject().GetComponent<RectTransform>()) {
                const UiRect r = rt->ScreenRect();
                // Only x matters, so the drag goes on when the pointer leaves the slider. At x 100
                // and 200 wide, a pointer at 150 gives 0.25; beyond either end the value stays at
                // the limit.
                if (r.w > 0)
                    s->SetValue(s->minValue + (s->maxValue - s->minValue) *
                                                  std::clamp((in.pointer.x - r.x) / r.w, 0.0f, 1.0f));
            }
        }
        if (GameObject* o = pressedObject_.get())
            for (auto& c : o->components()) engine_.Guard([&] { c->OnMouseDrag(); });
    }
    if (in.pointerReleased) {
        if (Button* b = pressedButton_.get()) {
            b->pressed_ = false;
            GameObject* hit = HitTest(in.pointer);
            // Sliding off before letting go cancels the click. A clickOnPress button has already
            // clicked at the press.
            if (hit && InParents<Button>(hit) == b && !b->clickOnPress) b->Click();
        }
        // Goes to the object that was pressed, wherever the pointer is now.
        if (GameObject* o = pressedObject_.get())
            for (auto& c : o->components()) engine_.Guard([&] { c->OnMouseUp(); });
        pressedButton_ = nullptr;
        pressedObject_ = nullptr;
        dragSlider_ = nullptr;
    }
}

namespace {

// High contrast: every text pure white or pure black, whichever its own colour is nearer, and every
// picture and panel opaque, so nothing is told apart by a faint tint.
glm::vec4 ContrastText(glm::vec4 c) {
    // Weighted by how bright each channel looks: pure yellow gives 0.93 and turns white, pure blue
    // gives 0.07 and turns black. The text's own alpha is dropped.
    const float luminance = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    return luminance >= 0.5f ? glm::vec4(1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

glm::vec4 ContrastImage(glm::vec4 c) {
    // A fully transparent image stays invisible, so one that only catches taps doesn't turn into a
    // solid block.
    if (c.a > 0.0f) c.a = 1.0f;
    return c;
}

}  // namespace

void UiSystem::Collect(RenderFrame& frame) const {
    const bool contrast = PlayerSettings::HighContrast();
    const float textScale = PlayerSettings::TextScale();
    for (const Drawn& d : DrawList()) {
        const Button* button = d.object->GetComponent<Button>();
        // The image goes in before the text, so that an object with both has its text on top.
        if (const Image* img = d.object->GetComponent<Image>(); img && img->enabled()) {
            UiDraw u;
            u.kind = img->sprite.empty() ? UiKind::Rect : UiKind::Image;
            u.x = d.rect.x, u.y = d.rect.y, u.w = d.rect.w, u.h = d.rect.h;
            u.color = contrast ? ContrastImage(img->color) : img->color;
            u.image = img->sprite;
            u.cornerRadius = img->cornerRadius;
            if (button) {
                u.pressed = button->pressed();
                u.disabled = !button->interactable;
            }
            frame.ui.push_back(std::move(u));
        }
        if (const Text* t = d.object->GetComponent<Text>(); t && t->enabled() && !t->text.empty()) {
            UiDraw u;
            u.kind = UiKind::Text;
            u.x = d.rect.x, u.y = d.rect.y, u.w = d.rect.w, u.h = d.rect.h;
            u.color = contrast ? ContrastText(t->color) : t->color;
            // Translated for each frame while the component keeps the English key, so a change of
            // language shows in the next frame collected.
            u.text = engine_.strings().Translate(t->text);
            const Canvas* c = CanvasOf(*d.object);
            // Size 36 at an object scale of 1, a canvas scale of 2/3 and a player's text scale of
            // 1.5 is 36 pixels. The player's scale enlarges the letters only, not the rectangle
            // around them.
            u.fontSize = t->fontSize * d.scale * (c ? c->ScaleFactor() : 1.0f) * textScale;
            u.align = static_cast<TextAlign>(std::clamp(t->alignment, 0, 2));
            frame.ui.push_back(std::move(u));
        }
    }
}

int Screen::width() { return Engine::Get().ui().width(); }
int Screen::height() { return Engine::Get().ui().height(); }

}  // namespace rh
