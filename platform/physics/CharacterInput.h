#pragma once
// The player's controls for a third-person character: the movement stick relative to the camera's
// facing, sprint, and jump on the action button (or the "space" key; "shift" sprints). It steers the
// CharacterBody on its object, turns the object to face where it runs, and plays the Animator states
// "Idle", "Run" and "Jump". Disabling it stops the running (gravity still acts on the body) and leaves
// the animator to whoever plays the next state.
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace rh {

class CharacterBody;
class Animator;
class GameObject;

class CharacterInput : public Component {
public:
    Ref<GameObject> cameraObject;  // whose facing the stick follows; the main camera when empty
    float runSpeed = 5.0f;         // jumps a one-unit gap at a run
    float sprintSpeed = 8.5f;      // and a wider one sprinting
    float jumpSpeed = 8.0f;
    float turnSpeed = 720.0f;  // degrees per second towards the direction of travel
    bool sprint = false;       // held by the sprint button
    std::string idleState = "Idle";
    std::string runState = "Run";
    std::string jumpState = "Jump";

    void Jump();  // the action button
    void Sprint(bool on) { sprint = on; }
    // Press and release bindings of the sprint button. With sprint as a toggle (the player's setting) a
    // press switches sprinting on or off and the release does nothing.
    void SprintDown();
    void SprintUp();
    // The world velocity the controls ask for this frame (for tests and the camera).
    glm::vec3 DesiredVelocity() const;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    static void Bind(Binder<CharacterInput>& b);

private:
    void PlayState(const std::string& state);
    CharacterBody* body_ = nullptr;
    Animator* animator_ = nullptr;
    glm::vec3 desired_{0.0f};
    std::string playing_;
};

}  // namespace rh
