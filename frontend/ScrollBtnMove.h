#pragma once
// Moves a scrolling list with two arrow buttons through the list's 2D body. Both moves go along X,
// whatever their names say: MoveUp towards negative X, MoveDown towards positive X.
#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"
#include "platform/physics/Rigidbody2D.h"

class ScrollBtnMove : public rh::Component {
public:
    float moveSpeed = 0.0f;
    rh::Ref<rh::AudioSource> Arrowsound;

    void Start() override;
    void MoveUp();
    void MoveDown();
    void StopMoving();
    static void Bind(rh::Binder<ScrollBtnMove>& b);

private:
    void Move(float x);

    rh::Ref<rh::Rigidbody2D> rb;
};
