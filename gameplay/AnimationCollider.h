#pragma once
// The trigger of an animated moving platform: the player standing on it rides along.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RegistryFwd.h"
#include "platform/physics/Collider.h"

class AnimationCollider : public rh::Component {
public:
    rh::Ref<rh::GameObject> Player;

    void OnTriggerEnter(rh::Collider& other) override { OnContactEnter(other.gameObject()); }
    void OnTriggerExit(rh::Collider& other) override { OnContactExit(other.gameObject()); }
    void OnContactEnter(rh::GameObject& other);
    void OnContactExit(rh::GameObject& other);
    static void Bind(rh::Binder<AnimationCollider>& b);
};
