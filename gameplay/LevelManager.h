#pragma once
// A level's checkpoints in the order they are to be reached: revealed one at a time, and the level is
// won when the list is used up.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/List.h"
#include "platform/engine/RegistryFwd.h"

class LevelManager : public rh::Component {
public:
    rh::List<rh::Ref<rh::GameObject>> CheckPoints;

    void Start() override;
    void ShowCheckPoints();
    int checkPointCount() const { return CheckPointCount; }

    static void Bind(rh::Binder<LevelManager>& b);

private:
    int CheckPointCount = 0;
};

// Reveals CheckPoints[count] and counts it, or, once the list is used up, wins the level through the
// level controller. Shared by the levels and the tutorial.
void RevealNextCheckPoint(rh::List<rh::Ref<rh::GameObject>>& checkPoints, int& count);
