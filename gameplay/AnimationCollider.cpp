/*
 * Makes the player a child of the object above this trigger on entry and detaches it on exit, so
 * that the platform's motion carries the player.
 */
#include "gameplay/AnimationCollider.h"

#include "gameplay/Contacts.h"
#include "gameplay/Need.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"

RH_REGISTER(AnimationCollider);

void AnimationCollider::Bind(rh::Binder<AnimationCollider>& b) {
    b.Field("Player", &AnimationCollider::Player);
}

// The contact is tested on other, but the object reparented is the one in the Player field.
void AnimationCollider::OnContactEnter(rh::GameObject& other) {
    if (!IsPlayer(other)) return;
    rh::Debug::Log("In");
    rh::GameObject* platform = gameObject().parent();
    // A trigger with no parent passes null here, which leaves the player unattached.
    Player->SetParent(platform);
    // The rider and the platform must move in the same steps.
    if (platform)
        Need<rh::Animator>(*platform, "Animator").updateMode = rh::AnimatorUpdateMode::AnimatePhysics;
}

void AnimationCollider::OnContactExit(rh::GameObject& other) {
    if (!IsPlayer(other)) return;
    rh::Debug::Log("Out");
    Player->SetParent(nullptr);
}
