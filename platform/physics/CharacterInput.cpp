#include "platform/physics/CharacterInput.h"

#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/CharacterBody.h"

namespace rh {

RH_REGISTER(CharacterInput);

void CharacterInput::Bind(Binder<CharacterInput>& b) {
    b.Field("cameraObject", &CharacterInput::cameraObject)
        .Field("runSpeed", &CharacterInput::runSpeed)
        .Field("sprintSpeed", &CharacterInput::sprintSpeed)
        .Field("jumpSpeed", &CharacterInput::jumpSpeed)
        .Field("turnSpeed", &CharacterInput::turnSpeed)
        .Field("sprint", &CharacterInput::sprint)
        .Field("idleState", &CharacterInput::idleState)
        .Field("runState", &CharacterInput::runState)
        .Field("jumpState", &CharacterInput::jumpState)
        .Op("Jump", &CharacterInput::Jump)
        .Op("Sprint", &CharacterInput::Sprint)
        .Op("SprintDown", &CharacterInput::SprintDown)
        .Op("SprintUp", &CharacterInput::SprintUp);
}

void CharacterInput::Jump() { jumpQueued_ = true; }
glm::vec3 CharacterInput::DesiredVelocity() const { return glm::vec3(0.0f); }
void CharacterInput::Start() {}
void CharacterInput::Update() {}
void CharacterInput::FixedUpdate() {}
void CharacterInput::OnDisable() {}
void CharacterInput::PlayState(const std::string&) {}

}  // namespace rh
