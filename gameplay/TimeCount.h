#pragma once
// The in-level ad countdown: 50 s of game time shown on screen, a notice from the five-second mark,
// and an interstitial request each time it runs out, after which it starts over.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RegistryFwd.h"

class TimeCount : public rh::Component {
public:
    static inline rh::Ref<TimeCount> instance;
    float timeRemaining = 50.0f;
    bool timerIsRunning = false;
    bool LevelCompleteBool = false;
    bool LevelFail = false;
    bool TimeOver = false;
    bool isadshowing = false;
    rh::Ref<rh::GameObject> AdTimerTextBG;
    rh::Ref<rh::GameObject> AdTimerText;
    bool showAdsText = false;

    void Start() override;
    void Update() override;
    void ResetTimer();
    int timerAdPlayedCount() const { return TimerAdPlayedCount; }

    static void Bind(rh::Binder<TimeCount>& b);

private:
    int TimerAdPlayedCount = 0;
};

// The whole seconds the countdown shows: nearest integer, exact halves to the even neighbour.
int CountdownSeconds(float timeRemaining);
// At least two digits: 7 as "07", 0 as "00", 50 as "50", -1 as "-01".
std::string CountdownText(int seconds);
