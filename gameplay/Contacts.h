#pragma once
// Trigger contacts of the level objects react to the player only: the other collider's object must be
// tagged "Player"; anything else touching a trigger is ignored.
#include "platform/engine/GameObject.h"

inline bool IsPlayer(const rh::GameObject& other) { return other.tag == "Player"; }
