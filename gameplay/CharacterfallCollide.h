#pragma once
// A fall zone: costs a life and respawns the character, or fails level 9 at once.
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"
#include "platform/physics/Collider.h"

class CharacterfallCollide : public rh::Component {
public:
    void OnTriggerEnter(rh::Collider& other) override { OnContactEnter(other.gameObject()); }
    void OnContactEnter(rh::GameObject& other);
    static void Bind(rh::Binder<CharacterfallCollide>&) {}
};
