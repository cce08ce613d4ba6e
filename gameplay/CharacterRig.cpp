/*
 * Each helper looks up one component on the object it is given and changes it. Where the component
 * is missing the call does nothing, so a simpler character or camera can be passed as it is.
 */
#include "gameplay/CharacterRig.h"

#include "platform/engine/Animator.h"
#include "platform/engine/RiderPose.h"
#include "platform/physics/CharacterCamera.h"
#include "platform/physics/CharacterInput.h"
#include "platform/physics/Rigidbody.h"

namespace rig {

void DisableCamera(rh::GameObject& camera) {
    if (auto* follow = camera.GetComponentInChildren<rh::CharacterCamera>(true)) follow->SetEnabled(false);
}

void MakeBodyKinematic(rh::GameObject& character) {
    if (auto* body = character.GetComponent<rh::Rigidbody>()) body->isKinematic = true;
}

// The animator is looked for among the children too, unlike the body, pose and input, which must
// sit on the character itself.
void PlayIdle(rh::GameObject& character) {
    if (auto* animator = character.GetComponentInChildren<rh::Animator>(true)) animator->Play("Idle", 0);
}

void Celebrate(rh::GameObject& character) {
    if (auto* pose = character.GetComponent<rh::RiderPose>()) pose->Celebrate();
}

void DisableInput(rh::GameObject& character) {
    if (auto* input = character.GetComponent<rh::CharacterInput>()) input->SetEnabled(false);
}

}  // namespace rig
