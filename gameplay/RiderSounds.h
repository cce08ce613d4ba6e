#pragma once
// The rider's own sounds: a jump as it leaves the ground going up, a landing when it comes down after a
// real fall or jump. Only while sound is on; the players ignore the level's audio pause.
#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

class RiderSounds : public rh::Component {
public:
    rh::Ref<rh::AudioSource> jumpSound;
    rh::Ref<rh::AudioSource> landSound;
    float minAirTime = 0.25f;  // seconds in the air before a touch-down is heard as a landing

    void Update() override;
    static void Bind(rh::Binder<RiderSounds>& b);

private:
    bool wasGrounded_ = true;
    float lastY_ = 0.0f;
    float airTime_ = 0.0f;
    bool started_ = false;
};
