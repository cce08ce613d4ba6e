#pragma once
// The settings panel's graphics quality: three buttons, Low, Medium and High, the chosen one lit. The
// choice is stored under "RhQuality" (1, 2, 3; 0 until the first run has measured the machine), which
// the desktop renderer follows from the next frame.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

class QualitySetting : public rh::Component {
public:
    static constexpr const char* kKey = "RhQuality";
    std::vector<rh::Ref<rh::GameObject>> buttons;  // Low, Medium, High

    // 1 Low, 2 Medium, 3 High; anything else is ignored.
    void SetQuality(int level);
    // The level shown as chosen: Medium until one is stored.
    static int Current();
    void Update() override;
    static void Bind(rh::Binder<QualitySetting>& b);
};
