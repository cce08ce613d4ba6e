#pragma once
// A button that starts the gameplay scene with a given level index.
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

class DemoLevelSelection : public rh::Component {
public:
    void LevelSelectBtn(int ab);
    static void Bind(rh::Binder<DemoLevelSelection>& b);
};
