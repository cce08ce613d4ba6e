/*
 * Drives the list by setting its body's velocity and leaves the movement itself to physics. Start
 * fetches the body that the button operations write to.
 */
#include "frontend/ScrollBtnMove.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "state/GameManager.h"

RH_REGISTER(ScrollBtnMove);

void ScrollBtnMove::Bind(rh::Binder<ScrollBtnMove>& b) {
    b.Field("moveSpeed", &ScrollBtnMove::moveSpeed)
        .Field("Arrowsound", &ScrollBtnMove::Arrowsound)
        .Op("MoveUp", &ScrollBtnMove::MoveUp)
        .Op("MoveDown", &ScrollBtnMove::MoveDown)
        .Op("StopMoving", &ScrollBtnMove::StopMoving);
}

void ScrollBtnMove::Start() { rb = GetComponent<rh::Rigidbody2D>(); }

void ScrollBtnMove::Move(float x) {
    // The velocity is replaced, not added to, so repeated presses do not build up speed; it stays
    // set until StopMoving clears it.
    if (GameManager::Instance().isSound) Arrowsound->Play();
    rb->velocity = {x, 0.0f};
}

void ScrollBtnMove::MoveUp() { Move(-moveSpeed); }

void ScrollBtnMove::MoveDown() { Move(moveSpeed); }

void ScrollBtnMove::StopMoving() { rb->velocity = {0.0f, 0.0f}; }
