#pragma once
// The tutorial driver: teaches the control buttons one at a time, each with its hint, moving on when
// the player uses the button just taught; reveals the tutorial's checkpoints; stores that the tutorial
// has been played and hands over to the level selection.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/List.h"
#include "platform/engine/RegistryFwd.h"

class DemoLevelManager : public rh::Component {
public:
    rh::List<rh::Ref<rh::GameObject>> ControllerBtns;
    rh::List<rh::Ref<rh::GameObject>> DemoTextAnim;
    rh::List<rh::Ref<rh::GameObject>> CheckPoints;
    static inline rh::Ref<DemoLevelManager> instance;

    void Start() override;
    void ShowDemo();
    void ShowNextBtn(int ab);
    void HideDemo();
    void ShowCheckPoints();
    void DemoEnd();
    int demoShowedCount() const { return DemoShowedCount; }

    static void Bind(rh::Binder<DemoLevelManager>& b);

private:
    int CheckPointCount = 0;
    int DemoShowedCount = 0;
};
