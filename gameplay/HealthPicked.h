#pragma once
// A health pickup: after a fall it restores all lives and disappears; with no falls it waits.
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"
#include "platform/physics/Collider.h"

class HealthPicked : public rh::Component {
public:
    void OnTriggerEnter(rh::Collider& other) override { OnContactEnter(other.gameObject()); }
    void OnContactEnter(rh::GameObject& other);
    static void Bind(rh::Binder<HealthPicked>&) {}
};
