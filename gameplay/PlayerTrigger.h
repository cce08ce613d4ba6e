#pragma once
// A trigger zone of the level data that calls bound operations when the player enters it: the
// tutorial's checkpoint reveals and its end are wired this way.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/physics/Collider.h"

class PlayerTrigger : public rh::Component {
public:
    std::vector<rh::Binding> onEnter;
    bool once = true;  // reacts to the first entry only

    void OnTriggerEnter(rh::Collider& other) override { OnContactEnter(other.gameObject()); }
    void OnContactEnter(rh::GameObject& other);
    static void Bind(rh::Binder<PlayerTrigger>& b);

private:
    bool fired_ = false;
};
