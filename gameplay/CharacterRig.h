#pragma once
// What the victory shot needs of the third-person character package: its camera and input switched
// off, the body taken out of the physics, the animation back to standing.
#include "platform/engine/GameObject.h"

namespace rig {
void DisableCamera(rh::GameObject& camera);
void MakeBodyKinematic(rh::GameObject& character);
void PlayIdle(rh::GameObject& character);
// The victory dance, where the character carries a procedural pose; the animator stays in "Idle".
void Celebrate(rh::GameObject& character);
void DisableInput(rh::GameObject& character);
}  // namespace rig
