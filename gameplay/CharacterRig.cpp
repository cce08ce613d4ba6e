#include "gameplay/CharacterRig.h"

#include "platform/engine/Animator.h"

namespace rig {

void DisableCamera(rh::GameObject&) {}
void MakeBodyKinematic(rh::GameObject&) {}

void PlayIdle(rh::GameObject& character) {
    if (auto* animator = character.GetComponentInChildren<rh::Animator>(true)) animator->Play("Idle", 0);
}

void DisableInput(rh::GameObject&) {}

}  // namespace rig
