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
    b.Field("interactable", &Button::interactable).Field("onClick", &Button::onClick).Op("Click", &Button::Click);
}
void Slider::Bind(Binder<Slider>& b) {
    b.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value_)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Op("SetValue", &Slider::SetValue);
}

namespace {

Canvas* CanvasOf(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) return c;
    return nullptr;
}

// The rectangle of an object in canvas units (bottom-left origin), through its parents.
bool CanvasSpaceRect(const GameObject& o, glm::vec2& min, glm::vec2& size, const Canvas*& canvas) {
    if (auto* c = o.GetComponent<Canvas>(); c && !(o.parent() && CanvasOf(*o.parent()))) {
        canvas = c;
        const float s = c->ScaleFactor();
        const UiSystem& ui = o.engine().ui();
        min = {0, 0};
        size = {ui.width() / s, ui.height() / s};
        return true;
    }
    if (!o.parent()) return false;
    glm::vec2 pmin, psize;
    if (!CanvasSpaceRect(*o.parent(), pmin, psize, canvas)) return false;
    const RectTransform* rt = o.GetComponent<RectTransform>();
    if (!rt) {
        min = pmin;
        size = psize;
        return true;
    }
    const glm::vec2 a0 = pmin + rt->anchorMin * psize;
    const glm::vec2 a1 = pmin + rt->anchorMax * psize;
    // The object's scale grows the rectangle about its pivot (a pulsing button), children with it.
    size = ((a1 - a0) + rt->sizeDelta) * glm::vec2(o.transform.localScale);
    const glm::vec2 pivotAt = a0 + (a1 - a0) * rt->pivot + rt->anchoredPosition;
    min = pivotAt - size * rt->pivot;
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
    return referenceResolution.y > 0 ? h / referenceResolution.y : 1.0f;
}

namespace {
// The rectangle of an object on screen; one without a rectangle of its own fills its parent's.
UiRect ScreenRectOf(const GameObject& o) {
    glm::vec2 min, size;
    const Canvas* canvas = nullptr;
    if (!CanvasSpaceRect(o, min, size, canvas)) return {};
    const float s = canvas->ScaleFactor();
    const float screenH = static_cast<float>(o.engine().ui().height());
    return {min.x * s, screenH - (min.y + size.y) * s, size.x * s, size.y * s};
}
}  // namespace

UiRect RectTransform::ScreenRect() const { return ScreenRectOf(gameObject()); }

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    const auto bindings = onClick;  // a binding may change the list
    for (const Binding& b : bindings) CallBinding(b);
}

void Slider::SetValue(float v) {
    v = std::clamp(v, minValue, maxValue);
    if (v == value_) return;
    value_ = v;
    const Value arg = v;
    const auto bindings = onValueChanged;
    for (const Binding& b : bindings) CallBinding(b, &arg);
}

bool UiSystem::Visible(const GameObject& o) const {
    if (!o.activeInHierarchy()) return false;
    bool any = false;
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
            if (auto* c = o->GetComponent<Canvas>(); c && c->enabled() && !(o->parent() && CanvasOf(*o->parent())))
                roots.push_back({c->sortingOrder, o.get()});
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
            if (o->GetComponent<Image>() || o->GetComponent<Text>()) {
                out.push_back({o, ScreenRectOf(*o), order++});
            }
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
        }
    }
    return out;
}

GameObject* UiSystem::HitTest(glm::vec2 p) const {
    const auto list = DrawList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const Image* img = it->object->GetComponent<Image>();
        if (img && img->enabled() && img->raycastTarget && it->rect.Contains(p)) return it->object;
    }
    return nullptr;
}

std::vector<Button*> UiSystem::PressableButtons() const {
    std::vector<Button*> out;
    for (const Drawn& d : DrawList())
        if (auto* b = d.object->GetComponent<Button>(); b && b->enabled() && b->interactable) out.push_back(b);
    return out;
}

bool UiSystem::Reachable(const Button& b) const {
    const RectTransform* rt = b.gameObject().GetComponent<RectTransform>();
    if (!rt) return true;
    GameObject* hit = HitTest(rt->ScreenRect().Center());
    return hit && InParents<Button>(hit) == &b;
}

void UiSystem::ProcessInput() {
    InputState& in = engine_.input();
    if (in.pointerPressed) {
        GameObject* hit = HitTest(in.pointer);
        if (!hit && worldPicker) hit = worldPicker(in.pointer);
        pressedObject_ = hit;
        if (hit) {
            Button* b = InParents<Button>(hit);
            if (b && b->interactable && b->enabled()) {
                pressedButton_ = b;
                b->pressed_ = true;
            }
            dragSlider_ = InParents<Slider>(hit);
            for (auto& c : hit->components()) engine_.Guard([&] { c->OnMouseDown(); });
        }
    }
    if (in.pointerHeld) {
        if (Slider* s = dragSlider_.get()) {
            if (auto* rt = s->gameObject().GetComponent<RectTransform>()) {
                const UiRect r = rt->ScreenRect();
                if (r.w > 0) s->SetValue(s->minValue + (s->maxValue - s->minValue) * std::clamp((in.pointer.x - r.x) / r.w, 0.0f, 1.0f));
            }
        }
        if (GameObject* o = pressedObject_.get())
            for (auto& c : o->components()) engine_.Guard([&] { c->OnMouseDrag(); });
    }
    if (in.pointerReleased) {
        if (Button* b = pressedButton_.get()) {
            b->pressed_ = false;
            GameObject* hit = HitTest(in.pointer);
            if (hit && InParents<Button>(hit) == b) b->Click();
        }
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
    const float luminance = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    return luminance >= 0.5f ? glm::vec4(1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

glm::vec4 ContrastImage(glm::vec4 c) {
    if (c.a > 0.0f) c.a = 1.0f;
    return c;
}

}  // namespace

void UiSystem::Collect(RenderFrame& frame) const {
    const bool contrast = PlayerSettings::HighContrast();
    const float textScale = PlayerSettings::TextScale();
    for (const Drawn& d : DrawList()) {
        const Button* button = d.object->GetComponent<Button>();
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
            u.text = engine_.strings().Translate(t->text);
            const Canvas* c = CanvasOf(*d.object);
            u.fontSize = t->fontSize * (c ? c->ScaleFactor() : 1.0f) * textScale;
            u.align = static_cast<TextAlign>(std::clamp(t->alignment, 0, 2));
            frame.ui.push_back(std::move(u));
        }
    }
}

int Screen::width() { return Engine::Get().ui().width(); }
int Screen::height() { return Engine::Get().ui().height(); }

}  // namespace rh
