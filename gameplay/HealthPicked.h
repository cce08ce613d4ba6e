#pragma once
// A health pickup: after a fall it restores all lives and disappears; with no falls it waits.
#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

class HealthPicked : public rh::Component {
public:
    void OnContactEnter(rh::GameObject& other);
    static void Bind(rh::Binder<HealthPicked>&) {}
};
