/*
 * Turns the stick, keys and bound operations into movement for the CharacterBody on the same
 * object, and turns and animates that object to match. Start looks up the body and animator, and
 * without a body Update does nothing. Each Update builds a velocity relative to the view, hands it
 * to the body, then uses that same velocity for the facing and, with the grounded flag, for the
 * animation state.
 */
#include "platform/physics/CharacterInput.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/PlayerSettings.h"
#include "platform/engine/Rendering.h"
#include "platform/physics/CharacterBody.h"
#include "platform/physics/CharacterCamera.h"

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

namespace {
// The horizontal facing the stick is relative to: the orbit camera's, else the view's, else world +Z.
glm::vec3 ViewForward(GameObject* cameraObject) {
    glm::vec3 f(0.0f, 0.0f, 1.0f);
    if (cameraObject) {
        // The orbit camera answers from its yaw alone, so its pitch and any swing round an
        // obstacle do not bend the steering.
        if (auto* orbit = cameraObject->GetComponent<CharacterCamera>()) return orbit->Forward();
        f = cameraObject->transform.forward();
    } else if (Camera* cam = Camera::main()) {
        f = cam->transform().forward();
    }
    f.y = 0.0f;
    const float len = glm::length(f);
    // A view straight up or down has no horizontal part left, so +Z stands in rather than a
    // division by nearly zero.
    return len > 1e-4f ? f / len : glm::vec3(0.0f, 0.0f, 1.0f);
}
}  // namespace

void CharacterInput::Start() {
    body_ = GetComponent<CharacterBody>();
    animator_ = gameObject().GetComponentInChildren<Animator>();
    if (!body_)
        gameObject().engine().LogError("CharacterInput on '" + gameObject().name + "' needs a CharacterBody");
}

void CharacterInput::Jump() {
    if (isActiveAndEnabled() && body_) body_->Jump(jumpSpeed);
}

glm::vec3 CharacterInput::DesiredVelocity() const { return desired_; }

void CharacterInput::PlayState(const std::string& state) {
    // Update asks every frame, so a state already playing must not be started again from the
    // beginning.
    if (!animator_ || state == playing_ || !animator_->HasState(state)) return;
    playing_ = state;
    animator_->Play(state, 0);
}

// In toggle mode a press flips the flag and the release is ignored; otherwise sprint lasts from
// press to release.
void CharacterInput::SprintDown() { sprint = PlayerSettings::SprintToggle() ? !sprint : true; }

void CharacterInput::SprintUp() {
    if (!PlayerSettings::SprintToggle()) sprint = false;
}

void CharacterInput::Update() {
    if (!body_) return;
    glm::vec2 stick = Input::Stick();
    // Caps diagonals, so (1, 1) becomes about (0.71, 0.71), while a partial push keeps its slower
    // speed.
    if (glm::length(stick) > 1.0f) stick = glm::normalize(stick);
    const glm::vec3 forward = ViewForward(cameraObject.get());
    const glm::vec3 right(forward.z, 0.0f, -forward.x);
    bool sprinting = sprint || Input::GetKey("shift");
    if (PlayerSettings::SprintToggle()) {
        if (Input::GetKeyDown("shift")) sprint = !sprint;
        sprinting = sprint;
    }
    desired_ = (right * stick.x + forward * stick.y) * (sprinting ? sprintSpeed : runSpeed);
    body_->Move(desired_);
    if (Input::GetKeyDown("space")) Jump();

    // Face the direction of travel, turning at a bounded rate.
    if (glm::length(desired_) > 1e-3f) {
        const float target = glm::degrees(std::atan2(desired_.x, desired_.z));
        const float current = transform().eulerAngles().y;
        // Takes the short way round: from 350 to 10 degrees the raw -340 becomes +20.
        float delta = std::remainder(target - current, 360.0f);
        const float step = turnSpeed * Time::deltaTime();
        delta = std::clamp(delta, -step, step);
        transform().SetRotation(QuatFromEuler(glm::vec3(0.0f, current + delta, 0.0f)));
    }

    if (!body_->isGrounded())
        PlayState(jumpState);
    else if (glm::length(desired_) > 0.1f)
        PlayState(runState);
    else
        PlayState(idleState);
}

void CharacterInput::OnDisable() {
    // The body keeps the last velocity given to it, so it must be zeroed or the character would
    // walk on.
    desired_ = glm::vec3(0.0f);
    if (body_) body_->Move(desired_);
    // Forgetting the state lets the next Update play it afresh, even if it is the same one.
    playing_.clear();
}

}  // namespace rh
