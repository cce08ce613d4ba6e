#pragma once
// The boarding trigger of a trolley: the player walking in is attached to the trolley body with the
// camera, and the ride starts 0.2 s of game time later.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RegistryFwd.h"
#include "platform/physics/Collider.h"

class TrollerChildCollider : public rh::Component {
public:
    rh::Ref<rh::GameObject> Player;
    rh::Ref<rh::GameObject> PlayerCamera;

    void OnTriggerEnter(rh::Collider& other) override { OnContactEnter(other.gameObject()); }
    void OnTriggerExit(rh::Collider& other) override;
    void OnContactEnter(rh::GameObject& other);
    void OnContactExit(rh::GameObject& other);
    void StartMove();

    static void Bind(rh::Binder<TrollerChildCollider>& b);
};
