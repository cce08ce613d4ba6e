/*
 * Keeps two positions: the resting place, read once in Awake, and the current one. OpenWindow
 * throws the current one off by a screen's width or height, and Update blends it back along the
 * axis that slideType names, writing it to the rect each time.
 */
#include "frontend/UISlideIn.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerSettings.h"
#include "platform/engine/Registry.h"

RH_REGISTER(UISlideIn);

void UISlideIn::Bind(rh::Binder<UISlideIn>& b) {
    b.Field("slideType", &UISlideIn::slideType)
        .Field("smooth", &UISlideIn::smooth)
        .Op("OpenWindow", &UISlideIn::OpenWindow);
}

void UISlideIn::Awake() {
    rectObject = GetComponent<rh::RectTransform>();
    // OpenWindow needs both the rect and the resting place, so Awake has to run before the first
    // OnEnable.
    startingPosition = anchoredPosition = rectObject->anchoredPosition;
}

// The offset goes onto where the slide stands now, in screen pixels taken as canvas units: a panel
// shown again before it settled starts one more screen away.
void UISlideIn::OpenWindow() {
    // With reduced motion the panel appears where it rests.
    if (rh::PlayerSettings::ReducedMotion()) {
        // The slide's own position is reset too, because Update writes it to the rect and would
        // otherwise bring back an old offset.
        startingPosition = anchoredPosition;
        rectObject->anchoredPosition = startingPosition;
        return;
    }
    const auto width = static_cast<float>(rh::Screen::width());
    const auto height = static_cast<float>(rh::Screen::height());
    switch (slideType) {
        case SlideType::FromBottom:
            startingPosition.y -= height;
            break;
        case SlideType::FromTop:
            startingPosition.y += height;
            break;
        case SlideType::FromLeft:
            startingPosition.x -= width;
            break;
        case SlideType::FromRight:
            startingPosition.x += width;
            break;
    }
    rectObject->anchoredPosition = startingPosition;
}

void UISlideIn::Update() {
    int axis = -1;
    switch (slideType) {
        case SlideType::FromBottom:
        case SlideType::FromTop:
            axis = 1;
            break;
        case SlideType::FromLeft:
        case SlideType::FromRight:
            axis = 0;
            break;
    }
    if (axis >= 0) {
        const float s = std::clamp(smooth, 0.0f, 1.0f);
        // With the default 0.2, u = 0.12 - 0.016 = 0.104, so a gap of 1000 shrinks to 896 in one
        // frame. At 0 the panel stays where it is, and at 1 it arrives at once.
        const float u = 3.0f * s * s - 2.0f * s * s * s;
        startingPosition[axis] = anchoredPosition[axis] * u + startingPosition[axis] * (1.0f - u);
    }
    rectObject->anchoredPosition = startingPosition;
}
