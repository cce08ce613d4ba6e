#pragma once
// The loading screen's progress bar and tip. The bar fills over the wait the screen stands for (the
// menus' and the level's own waits, in game time), and each showing gives the next tip of the list.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

class LoadingProgress : public rh::Component {
public:
    float seconds = 6.0f;         // the wait the bar stands for
    bool realTime = false;        // the wait counts real time (a reload under stopped time)
    rh::Ref<rh::GameObject> bar;  // the fill: its right anchor moves from 0 to 1
    rh::Ref<rh::GameObject> tip;  // a Text
    std::vector<std::string> tips;

    float Progress() const;
    void OnEnable() override;
    void Update() override;
    static void Bind(rh::Binder<LoadingProgress>& b);

private:
    void ShowBar();
    float elapsed_ = 0.0f;
    static inline std::size_t shown_ = 0;  // tips shown this run, so the next showing gives the next tip
};
