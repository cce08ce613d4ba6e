#pragma once
// On-screen controls a level is played without: switched off when the level starts. The trolley level
// that is ridden from start to end has no use for the action and sprint buttons.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/List.h"
#include "platform/engine/RegistryFwd.h"

class LevelControls : public rh::Component {
public:
    rh::List<rh::Ref<rh::GameObject>> hidden;

    void Start() override;
    static void Bind(rh::Binder<LevelControls>& b);
};
