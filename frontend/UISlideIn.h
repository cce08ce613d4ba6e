#pragma once
// Slides a panel in from one screen edge each time it is shown: it starts one screen away and closes in
// on its resting place by the smooth-step of `smooth` every frame, whatever the time scale, never snapping.
#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"
#include "platform/engine/Ui.h"

enum class SlideType { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };

class UISlideIn : public rh::Component {
public:
    SlideType slideType = SlideType::FromBottom;
    float smooth = 0.2f;  // blend per frame, used clamped to 0..1

    void Awake() override;
    void OnEnable() override { OpenWindow(); }
    void Update() override;
    void OpenWindow();
    static void Bind(rh::Binder<UISlideIn>& b);

private:
    rh::Ref<rh::RectTransform> rectObject;
    glm::vec2 anchoredPosition{0.0f};  // the designed resting place
    glm::vec2 startingPosition{0.0f};  // where the slide is now
};
