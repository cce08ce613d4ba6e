#pragma once
// The direction arrow: turns every frame towards the active objects tagged "CheckPoints" (the last one
// found decides). Hidden until the tutorial has been finished.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RegistryFwd.h"

class wayPointArrow : public rh::Component {
public:
    void Start() override;
    void Update() override;
    static void Bind(rh::Binder<wayPointArrow>&) {}

private:
    std::vector<rh::Ref<rh::GameObject>> Destinations;
    void FindDestinations();
};
