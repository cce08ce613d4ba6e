#pragma once
// The trolley ride: the jump over a gap (500 units up and down again in the trolley's own units, 1 s
// each way) and the path's waypoint events. Reaching the start of a gap without a jump that was started
// with its flag set derails the trolley: it leaves its path and falls, and the rider is let go.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RegistryFwd.h"

class TrollyContoller : public rh::Component {
public:
    rh::Ref<rh::GameObject> Player;
    rh::Ref<rh::GameObject> PlayerCamera;
    rh::Ref<rh::GameObject> Trolley;
    rh::Ref<rh::GameObject> HopButton;  // hidden for good once the trolley has derailed

    void Start() override;
    void Jump(bool As);
    void JumpStartWayPoint();
    void JumpEndPoint();
    void lastPoint();

    bool canJumpAgain() const { return CanJumpAgain; }
    static void Bind(rh::Binder<TrollyContoller>& b);

private:
    void Rise();
    void Landing();
    rh::Transform& Body() const;

    bool jumphit = false;
    bool falling = false;
    bool CanJumpAgain = false;
};
