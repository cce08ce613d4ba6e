#pragma once
// A checkpoint: passing it moves the level's respawn point to where the character stands, reveals the
// next checkpoint (or wins), and marks itself collected. The last one of a level is named "FinalPoint".
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"
#include "platform/physics/Collider.h"

class CheckPointCollected : public rh::Component {
public:
    void OnTriggerEnter(rh::Collider& other) override { OnContactEnter(other.gameObject()); }
    void OnContactEnter(rh::GameObject& other);
    static void Bind(rh::Binder<CheckPointCollected>&) {}
};
